-- Tyrannosaurus: strolls round its place; a player who comes into sight or
-- close is met with a roar, then it turns to him and charges, biting as it
-- comes up to him, bites on the spot once it stands over him, and swings
-- its tail at a player who has got behind it.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

demo_dinosaur({
  notice_distance = 40.0,
  give_up_distance = 80.0,
  wander = function() walk_about(15) end,
  attack = function(distance)
    local px, py, pz = get_player_pos()
    local direction = get_target_direction(px, py, pz)
    if distance < get_front_length() then
      if math.abs(direction) > 120.0 then
        tail_attack()
      else
        spot_bite_attack()
      end
    elseif math.abs(direction) > 20.0 then
      rotate_to_target_pos(px, py, pz)
    else
      -- Near enough it bites straight after the wind-up; farther off it
      -- runs at him first.
      lock_charge_bite_attack(get_front_length() * 2.0, 240)
    end
  end,
})
