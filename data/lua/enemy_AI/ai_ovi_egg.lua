-- Oviraptor of the egg stage: comes for the nest where it appears, creeping
-- up in strolls with a halt between them, runs in for the nearest egg and
-- makes off with it to where it came from. Only a player who comes right up
-- to it is faced, run at and clawed.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

local stroll = 13.0  -- the longest stroll towards the egg
local run_in = 7.5   -- from this near it runs for the egg and picks it up
local halt = 6.5     -- where the last stroll makes for, short of the egg

local off_line = 12.0  -- the turn's least step: a point further off is faced first

demo_dinosaur({
  notice_distance = 6.0,
  give_up_distance = 12.0,
  wander = function()
    local hx, hy, hz = get_default_pos()
    if check_my_egg_catch() then
      -- Off with it, back the way it came.
      if not face_first(hx, hy, hz, off_line) then
        run_to_target_pos(hx, hy, hz, 2.0)
      end
      return
    end
    local mx, my, mz = get_my_pos()
    local egg = get_near_egg_id(mx, my, mz)
    if egg < 0 then
      walk_about(8)
      return
    end
    local ex, ey, ez = get_egg_pos(egg)
    local distance = get_target_distance(ex, ey, ez)
    if face_first(ex, ey, ez, off_line) then
      return
    end
    if distance <= run_in then
      catch_egg(egg)
      return
    end
    -- One stroll of at most `stroll` straight at the egg.
    local t = math.min(stroll, distance - halt) / distance
    walk_to_target_pos(mx + (ex - mx) * t, ey, mz + (ez - mz) * t, 1.5)
    set_wait(get_rand_num(3, 8) / 10)
  end,
  attack = function(distance)
    local px, py, pz = get_player_pos()
    if not face_first(px, py, pz, 20.0) then
      lock_scratch_attack(3.0, 240)
    end
  end,
})
