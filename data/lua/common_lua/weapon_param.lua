-- Weapons of the players.

-- number, attack power, reserve, magazine, rounds per pump, range, spread,
-- cool-down frames, ready frames, alert rate, two-player rate
weapon_param = {
  { 0,  60, 40, 6, 1,  60.0, 8.0, 20, 30, 100,  80 },  -- shot gun
  { 1, 120, 30, 5, 1, 150.0, 1.0, 30, 30,  80,  80 },  -- rifle
  { 2, 200, 20, 3, 1, 100.0, 0.5, 40, 40,  60,  80 },  -- bow gun
  { 3, 500,  3, 1, 1, 200.0, 0.0, 60, 60, 100, 100 },  -- rocket launcher
  { -1 },
}

-- speed, gravity, life frames, straight frames
rocket_param = { 3.0, 0.02, 180, 20 }

-- per difficulty: attack power rate (percent), reserve change of weapons 0 to 3
difficulty_attack_pow_rate = {
  { 120,  10,  10,  5,  1 },  -- easy
  { 100,   0,   0,  0,  0 },  -- normal
  {  90,  -5,  -5, -3,  0 },  -- hard
  {  80, -10, -10, -5, -1 },  -- very hard
}

-- the weapon of bonus stage kinds 1, 2 and 3 (a negative reserve: unlimited)
bonus_stage_weapon_param = {
  { 0,  60, -1, 8, 1,  60.0, 8.0, 15, 20, 100, 100 },
  { 1, 150, -1, 6, 1, 200.0, 0.5, 20, 20, 100, 100 },
  { 2, 200, -1, 4, 1, 120.0, 0.5, 30, 30, 100, 100 },
  { -1 },
}
