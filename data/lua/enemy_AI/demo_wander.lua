-- Demo dinosaur: keeps an eye on the players, picks a new place to stroll
-- to now and then, and tells the others through the blackboard how close
-- the nearest of them came.

-- The enemy's functions are registered before this file runs; think calls
-- them through locals, which are read without a search of the globals.
local get_player_pos = get_player_pos
local get_my_pos = get_my_pos
local get_default_pos = get_default_pos
local get_rand_num = get_rand_num
local get_target_distance = get_target_distance
local get_enemy_reference_info = get_enemy_reference_info
local set_enemy_reference_info = set_enemy_reference_info
local get_damage_lv = get_damage_lv
local notice = notice
local walk_to_target_pos = walk_to_target_pos
local get_distance_pos_to_pos = get_distance_pos_to_pos
local end_die_script = end_die_script

notice_distance = 40.0
stroll_range = 12
state = { mode = "idle", wait = 0, goal_x = 0, goal_z = 0, seen = 0 }
local state = state  -- the same table, kept global for whoever reads it

local function pick_goal()
  local hx, hy, hz = get_default_pos()
  state.goal_x = hx + get_rand_num(-stroll_range, stroll_range)
  state.goal_z = hz + get_rand_num(-stroll_range, stroll_range)
  state.wait = get_rand_num(30, 120)
end

function think()
  local px, py, pz = get_player_pos()
  local mx, my, mz = get_my_pos()
  local distance = get_target_distance(px, py, pz)
  local closest = get_enemy_reference_info(0)
  if closest == 0 or distance < closest then
    set_enemy_reference_info(0, distance)
  end
  if distance < notice_distance and get_damage_lv() < 3 then
    state.seen = state.seen + 1
    if state.mode ~= "watch" then
      state.mode = "watch"
      notice()
    end
    return
  end
  state.wait = state.wait - 1
  if state.mode ~= "stroll" or state.wait <= 0 then
    state.mode = "stroll"
    pick_goal()
    walk_to_target_pos(state.goal_x, my, state.goal_z, 2.0)
  elseif get_distance_pos_to_pos(mx, my, mz, state.goal_x, my, state.goal_z) < 2.0 then
    state.wait = 0
  end
end

function think_die_script()
  end_die_script()
end
