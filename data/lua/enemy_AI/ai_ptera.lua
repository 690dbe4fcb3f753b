-- Pteranodon.
-- Circles above its own place and swoops at the players when they come near.

swoop_distance = 40.0
flight_height = 12.0

function think()
  if not check_move_think() then
    return
  end
  local px, py, pz = get_player_pos()
  if get_target_distance(px, py, pz) < swoop_distance then
    fly_rush_attack_to_target_pos(px, py + 1.5, pz, 2.0)
  else
    local hx, hy, hz = get_default_pos()
    fly_to_target_pos(hx + get_rand_num(-20, 20), flight_height, hz + get_rand_num(-20, 20), 3.0, 1)
    set_wait(get_rand_num(1, 2))
  end
end

function think_die_script()
  end_die_script()
end
