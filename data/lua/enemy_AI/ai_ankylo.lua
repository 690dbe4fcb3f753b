-- Ankylosaurus: lumbers about its place; a player who comes near makes it
-- close in swinging its club tail, striking with it at close range.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

demo_dinosaur({
  notice_distance = 25.0,
  give_up_distance = 50.0,
  wander = function() walk_about(8) end,
  attack = function(distance)
    if distance < get_front_length() then
      tail_strike_attack()
    else
      lock_move_tail_attack_S(1.0, 240)
    end
  end,
})
