-- Pteranodon: glides round its place; a player who comes into sight is
-- dived at in a rush.
dofile(get_current_data_folder_path() .. "lua/enemy_AI/demo_dinosaur.lua")

demo_dinosaur({
  notice_distance = 45.0,
  give_up_distance = 90.0,
  wander = function()
    local hx, hy, hz = get_default_pos()
    fly_to_target_pos(hx + get_rand_num(-20, 20), hy, hz + get_rand_num(-20, 20), 3.0, 1)
    set_wait(get_rand_num(1, 2))
  end,
  attack = function()
    lock_fly_rush_attack(1.0, 240)
  end,
})
