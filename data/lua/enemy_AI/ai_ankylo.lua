-- Ankylosaurus: lumbers about its place, now and then bathing in dust; a
-- Tyrannosaurus that comes close gets the club tail; a player who comes
-- near makes it close in swinging its club tail, striking with it at close
-- range.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

-- The first live Tyrannosaurus (kind 0) among the stage's first ids within
-- reach of the tail, or nil.
local function trex_in_reach(reach)
  local mx, my, mz = get_my_pos()
  for id = 1, 8 do
    if check_enemy_ID(id) and get_enemy_ID_kind(id) == 0 then
      local x, y, z = get_enemy_ID_pos(id)
      if get_distance_pos_to_pos(mx, my, mz, x, y, z) < reach then
        return id
      end
    end
  end
  return nil
end

demo_dinosaur({
  notice_distance = 25.0,
  give_up_distance = 50.0,
  wander = function()
    local trex = trex_in_reach(get_front_length() * 2.0)
    if trex then
      tail_attack_to_trex(trex)
    elseif get_rand_num(0, 100) < 10 then
      dust_bathing()
    else
      walk_about(8)
    end
  end,
  attack = function(distance)
    local px, py, pz = get_player_pos()
    if distance < get_front_length() then
      tail_strike_attack()
    elseif not face_first(px, py, pz, 20.0) then
      lock_move_tail_attack_S(1.0, 240)
    end
  end,
})
