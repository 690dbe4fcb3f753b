-- Oviraptor: scurries about its place; a player who comes near is run at
-- and clawed.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

demo_dinosaur({
  notice_distance = 30.0,
  give_up_distance = 60.0,
  wander = function() walk_about(12) end,
  attack = function(distance)
    local px, py, pz = get_player_pos()
    if math.abs(get_target_direction(px, py, pz)) > 20.0 then
      -- It charges along its facing: it faces him first.
      rotate_to_target_pos(px, py, pz)
    else
      lock_scratch_attack(3.0, 240)
    end
  end,
})
