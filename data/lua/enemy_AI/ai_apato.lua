-- Apatosaurus: ambles about its place; a player who comes near is walked
-- up to and stamped on with the forefeet.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

demo_dinosaur({
  notice_distance = 30.0,
  give_up_distance = 60.0,
  wander = function() walk_about(10) end,
  attack = function(distance)
    if distance < get_front_length() * 1.5 then
      feet_attack()
    else
      lock_run_to_player(get_front_length(), 240)
    end
  end,
})
