-- Stegosaurus: grazes about its place; a player who comes near is turned
-- the spiked tail: it turns to face him and runs up to him when he stands
-- off, then turns its rear to him and swings, or strikes with the tail when
-- he is right at it.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

demo_dinosaur({
  notice_distance = 30.0,
  give_up_distance = 60.0,
  own_turns = true,  -- its tail attacks turn its rear to him
  wander = function() walk_about(10) end,
  attack = function(distance)
    local px, py, pz = get_player_pos()
    if distance < get_front_length() * 0.6 then
      tail_strike_attack()
    elseif distance < get_front_length() * 1.2 then
      tail_attack_L()
    elseif not face_first(px, py, pz, 30.0) then
      lock_move_tail_attack_L(get_front_length() * 0.8, 240)
    end
  end,
})
