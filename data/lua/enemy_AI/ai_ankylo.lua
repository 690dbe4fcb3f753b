-- Ankylosaurus.
-- Walks toward the players while they are in reach and swings its tail when close;
-- otherwise it strolls around its own place.

near_distance = 8.0
reach_distance = 40.0

function think()
  if not check_move_think() then
    return
  end
  local px, py, pz = get_player_pos()
  local distance = get_target_distance(px, py, pz)
  if distance < near_distance then
    tail_attack_S()
  elseif distance < reach_distance then
    walk_to_target_pos(px, py, pz, near_distance)
  else
    local hx, hy, hz = get_default_pos()
    walk_to_target_pos(hx + get_rand_num(-10, 10), hy, hz + get_rand_num(-10, 10), 2.0)
    set_wait(get_rand_num(1, 3))
  end
end

function think_die_script()
  end_die_script()
end
