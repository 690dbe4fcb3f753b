-- Pachycephalosaurus: wanders about its place; a player who comes near is
-- head-butted in a charge.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

demo_dinosaur({
  notice_distance = 30.0,
  give_up_distance = 60.0,
  wander = function() walk_about(12) end,
  attack = function()
    local px, py, pz = get_player_pos()
    if not face_first(px, py, pz, 20.0) then
      lock_attack_to_target_pos(1.0, 240)
    end
  end,
})
