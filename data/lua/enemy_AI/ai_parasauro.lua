-- Parasaurolophus: grazes about its place; a player who comes near makes
-- it shout a warning to the herd and run off.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

demo_dinosaur({
  notice_distance = 30.0,
  give_up_distance = 60.0,
  wander = function() walk_about(12) end,
  attack = function()
    if not shouted then
      shouted = true
      shout()
    else
      escape()
    end
  end,
})
