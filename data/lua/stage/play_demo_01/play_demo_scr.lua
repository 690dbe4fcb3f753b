-- Play demo 1: player 1 alone with the shot gun walks up to a raptor pack
-- and shoots it down; the full game resolves every shot.

-- player mode (0 player 1 alone, 1 player 2 alone, 2 both), weapon of
-- player 1, weapon of player 2 (0 shot gun, 1 rifle, 2 bow gun)
play_demo_param = { 0, 0, 0 }

start_camera_param = {
  { 0.0, 1.7, -70.0 },
  { 0.0, 1.7, -40.0 },
}

WALK_TO = { 0.0, 1.7, -60.0 }
END_FRAME = 330
-- player index 0: the dinosaurs in the order they are shot at, from frame 40
PLANS = { [0] = { first = 40, targets = { 3, 3, 1, 1, 2, 2, 4, 4, 4, 4 } } }

-- Each player's turn: a shot at a dinosaur by its placement id, the pump or
-- reload a few frames later, the next shot when the gun is ready again.
local SHOT_EVERY = 24
local PUMP_AFTER = 6
local frame = 0

local function act(p, targets, first)
  local t = frame - first
  if t < 0 then return end
  local turn = math.floor(t / SHOT_EVERY) + 1
  local at = t % SHOT_EVERY
  local id = targets[turn]
  if id == nil then return end
  if at == 0 then
    player_weapon_attack_vital_hit(p, id)
  elseif at == PUMP_AFTER then
    player_weapon_reload(p)
  end
end

function demo_camera_script()
  frame = frame + 1
  if frame == 20 then
    move_target_pos(WALK_TO[1], WALK_TO[2], WALK_TO[3], 120)
  end
  for p = 0, 1 do
    local plan = PLANS[p]
    if plan ~= nil then act(p, plan.targets, plan.first) end
  end
  if frame == END_FRAME then
    set_end_camera_script()
  end
end
