-- Velociraptor on the rope bridge's deck: waits on the deck (it runs along
-- x and is narrow across: any stroll leaves it) until a player comes into
-- sight, then rushes him and claws as every Velociraptor does.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

demo_dinosaur({
  notice_distance = 28.0,
  give_up_distance = 80.0,
  wander = function() set_wait(get_rand_num(1, 3)) end,
  attack = function(distance)
    if distance > 15.0 then
      lock_full_run_to_player(8.0, 120)
    else
      lock_scratch_attack(1.0, 240)
    end
  end,
})
