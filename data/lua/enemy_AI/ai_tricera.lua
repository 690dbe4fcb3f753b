-- Triceratops: grazes about its place; a player who comes near is charged
-- with the horns, tossing him up once it is upon him.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

demo_dinosaur({
  notice_distance = 35.0,
  give_up_distance = 70.0,
  wander = function() walk_about(12) end,
  attack = function(distance)
    local px, py, pz = get_player_pos()
    if distance < get_front_length() then
      lock_charge_raise_attack(1.0, 120)
    elseif not face_first(px, py, pz, 20.0) then
      lock_charge_attack(1.0, 240)
    end
  end,
})
