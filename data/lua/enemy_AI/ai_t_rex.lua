-- Tyrannosaurus: strolls round its place; a player who comes into sight or
-- close is met with a roar, then it charges and bites, biting on the spot
-- once it stands over him.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

demo_dinosaur({
  notice_distance = 40.0,
  give_up_distance = 80.0,
  wander = function() walk_about(15) end,
  attack = function(distance)
    if distance < get_front_length() then
      spot_bite_attack()
    else
      lock_charge_bite_attack(1.0, 240)
    end
  end,
})
