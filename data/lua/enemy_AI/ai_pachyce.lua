-- Pachycephalosaurus: wanders about its place; a player who comes near is
-- head-butted in a charge.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

demo_dinosaur({
  notice_distance = 30.0,
  give_up_distance = 60.0,
  wander = function() walk_about(12) end,
  attack = function()
    local px, py, pz = get_player_pos()
    if math.abs(get_target_direction(px, py, pz)) > 20.0 then
      -- The charge turns no faster than its turn-rate limit: off its
      -- heading it would run round him, so it faces him first.
      rotate_to_target_pos(px, py, pz)
    else
      lock_attack_to_target_pos(1.0, 240)
    end
  end,
})
