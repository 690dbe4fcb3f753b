-- Velociraptor: prowls round its place; a player who comes into sight is
-- rushed at full speed and clawed once it is close.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

demo_dinosaur({
  notice_distance = 40.0,
  give_up_distance = 80.0,
  wander = function() walk_about(15) end,
  attack = function(distance)
    if distance > 15.0 then
      lock_full_run_to_player(8.0, 120)
    else
      lock_scratch_attack(1.0, 240)
    end
  end,
})
