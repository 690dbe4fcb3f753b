-- Velociraptor: prowls round its place; a player who comes into sight is
-- rushed at full speed and clawed once it is close.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

-- Its pounce is refused while it is out of the player's view, so one that
-- came at him from behind, or that he walked up to, would stand in his
-- place for good. It gets in front of him first, to a point ahead of him on
-- its own side: with a leap from near by, else on foot.
local kAheadAngle, kAheadDistance = 20.0, 5.0
local kLeapReach = 10.0
local kLeapAngle = 45.0
local kGravity = 0.012 -- the jump's fall a frame
local function point_ahead()
  local best, bx, by, bz
  for _, side in ipairs({ -kAheadAngle, kAheadAngle }) do
    local x, y, z = get_target_dir_dis_pos_from_player(side, kAheadDistance)
    local d = get_target_distance(x, y, z)
    if best == nil or d < best then
      best, bx, by, bz = d, x, y, z
    end
  end
  return best, bx, by, bz
end
local function come_into_view()
  local d, x, y, z = point_ahead()
  if d < kLeapReach then
    -- At 45 degrees a leap of power p lands p * p / gravity away.
    jump_target_dir(kLeapAngle, math.sqrt(d * kGravity), x, z)
  elseif not face_first(x, y, z, 30.0) then
    full_run_to_target_pos(x, y, z, 2.0)
  end
end

demo_dinosaur({
  notice_distance = 40.0,
  give_up_distance = 80.0,
  -- The pounce's own start turns it to him.
  own_turns = true,
  wander = function() walk_about(15) end,
  attack = function(distance)
    if distance > 15.0 then
      lock_full_run_to_player(8.0, 120)
    elseif not check_in_player_view() then
      come_into_view()
    else
      -- It stops short of its own length from him: a refused pounce (another
      -- holds him) leaves it beside him, not in his place.
      lock_scratch_attack(get_front_length() * 1.5, 240)
    end
  end,
})
