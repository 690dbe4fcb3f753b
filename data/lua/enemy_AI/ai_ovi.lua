-- Oviraptor: fetches an egg lying near its place, else scurries about it;
-- a player who comes near is faced, run at and clawed.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

demo_dinosaur({
  notice_distance = 30.0,
  give_up_distance = 60.0,
  wander = function()
    -- An egg lying near its place is fetched first.
    local hx, hy, hz = get_default_pos()
    local egg = get_near_egg_id(hx, hy, hz)
    if egg >= 0 and not check_my_egg_catch() and not check_egg_catch(egg) then
      catch_egg(egg)
    else
      walk_about(12)
    end
  end,
  attack = function(distance)
    local px, py, pz = get_player_pos()
    if not face_first(px, py, pz, 20.0) then
      lock_scratch_attack(3.0, 240)
    end
  end,
})
