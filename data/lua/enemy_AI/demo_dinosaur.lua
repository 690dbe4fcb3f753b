-- What every demo dinosaur does, run by each kind's script with its own
-- distances and its own way of wandering and attacking: it wanders about
-- its place until it sees the player, greets him with the notice cry, then
-- attacks him its kind's way until he has gone far enough away.

-- In sight, close by, hit or shot at within reach of the weapon.
local function sees_player(kind, px, py, pz, distance)
  if distance >= kind.notice_distance then
    return false
  end
  return check_target_in_view_range(px, py, pz) or distance < kind.notice_distance * 0.5
    or check_caution_condition(2) or check_caution_condition(3)
end

-- A stroll on foot to a point near its place.
function walk_about(range)
  local hx, hy, hz = get_default_pos()
  walk_to_target_pos(hx + get_rand_num(-range, range), hy, hz + get_rand_num(-range, range), 2.0)
  set_wait(get_rand_num(1, 3))
end

-- Its walks, runs and charges go along its facing and turn no faster than
-- its turn-rate limit: a point far off its line is reached only by slowing
-- into a tight arc. A point more than `within` degrees off its facing is
-- faced first; true when it turns.
function face_first(x, y, z, within)
  if math.abs(get_target_direction(x, y, z)) > within then
    rotate_to_target_pos(x, y, z)
    return true
  end
  return false
end

-- kind: notice_distance, give_up_distance, wander(), attack(distance), and
-- own_turns when attack() turns the dinosaur its own way.
function demo_dinosaur(kind)
  local noticed = false
  function think()
    local px, py, pz = get_player_pos()
    local distance = get_target_distance(px, py, pz)
    if not noticed then
      if sees_player(kind, px, py, pz, distance) then
        noticed = true
        set_effective_caution(1)
        play_notice_se()
        notice()
        return
      end
    elseif distance > kind.give_up_distance then
      noticed = false
      set_invalid_caution()
    end
    if not check_move_think() then
      return
    end
    if noticed and rotate_to_target_pos and not kind.own_turns and distance < get_front_length() * 2.0
        and math.abs(get_target_direction(px, py, pz)) > 30.0 then
      -- Close by but not facing him: turn first, or the attack goes past him.
      rotate_to_target_pos(px, py, pz)
    elseif noticed then
      kind.attack(distance)
    else
      kind.wander()
    end
  end
end

function think_die_script()
  end_die_script()
end
