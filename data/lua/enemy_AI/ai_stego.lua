-- Stegosaurus: grazes about its place; a player who comes near makes it
-- turn on him, walk up and swing its tail, striking with it at close range.
notice_distance = 30.0
give_up_distance = 60.0
noticed = false

-- In sight, close by, hit or shot at within reach of the weapon.
local function sees_player(px, py, pz, distance)
  if distance >= notice_distance then
    return false
  end
  return check_target_in_view_range(px, py, pz) or distance < notice_distance * 0.5
    or check_caution_condition(2) or check_caution_condition(3)
end

local function wander()
  local hx, hy, hz = get_default_pos()
  walk_to_target_pos(hx + get_rand_num(-10, 10), hy, hz + get_rand_num(-10, 10), 2.0)
  set_wait(get_rand_num(1, 3))
end

local function attack(distance, px, py, pz)
  if distance < get_front_length() then
    if math.abs(get_target_direction(px, py, pz)) > 30.0 then
      rotate_to_target_pos(px, py, pz)
    else
      tail_strike_attack()
    end
  else
    lock_move_tail_attack_L(1.0, 240)
  end
end

function think()
  local px, py, pz = get_player_pos()
  local distance = get_target_distance(px, py, pz)
  if not noticed then
    if sees_player(px, py, pz, distance) then
      noticed = true
      set_effective_caution(1)
      play_notice_se()
      notice()
      return
    end
  elseif distance > give_up_distance then
    noticed = false
    set_invalid_caution()
  end
  if not check_move_think() then
    return
  end
  if noticed then
    attack(distance, px, py, pz)
  else
    wander()
  end
end

function think_die_script()
  end_die_script()
end
