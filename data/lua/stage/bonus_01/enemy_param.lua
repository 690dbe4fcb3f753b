-- Stage 100 (bonus_01): enemy placements, one row per enemy.
-- 1 id, 2 spawn type, 3 kind, 4 sub-kind, 5-7 position, 8 heading, 9 AI script,
-- 10 group, 11 member, 12 target number, 13 life, 14 scale, 15 weight,
-- 16 view angle, 17 view range, 18 spare, 19 draw distance, 20 caution near,
-- 21 caution shot factor, 22 spare, 23 caution far, 24 avoidance look-ahead,
-- 25 avoidance radius, 26 spare, 27 appear mode

-- The special rows, the bonus waves' Oviraptors, stand on an arc 28 beyond
-- the nest of eggs (round (-8, -28)) facing it: the middle ones in the
-- players' view, the end ones just outside it.
enemy_param = {
  { 1, SPAWN_NORMAL, OVI, SUB_NORMAL, 60.0, 0.0, 20.0, 180.0, "ai_ovi", 1, 0, 1, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 2, SPAWN_SPECIAL, OVI, SUB_NORMAL, -30.2, 0.0, -11.0, 127.5, "ai_ovi_egg", 5, 0, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 3, SPAWN_SPECIAL, OVI, SUB_NORMAL, -25.0, 0.0, -5.8, 142.5, "ai_ovi_egg", 5, 1, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 4, SPAWN_SPECIAL, OVI, SUB_NORMAL, -18.7, 0.0, -2.1, 157.5, "ai_ovi_egg", 5, 2, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 5, SPAWN_SPECIAL, OVI, SUB_NORMAL, -11.7, 0.0, -0.2, 172.5, "ai_ovi_egg", 5, 3, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 6, SPAWN_SPECIAL, OVI, SUB_NORMAL, -4.3, 0.0, -0.2, 187.5, "ai_ovi_egg", 5, 4, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 7, SPAWN_SPECIAL, OVI, SUB_NORMAL, 2.7, 0.0, -2.1, 202.5, "ai_ovi_egg", 5, 5, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 8, SPAWN_SPECIAL, OVI, SUB_NORMAL, 9.0, 0.0, -5.8, 217.5, "ai_ovi_egg", 5, 6, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 9, SPAWN_SPECIAL, OVI, SUB_NORMAL, 14.2, 0.0, -11.0, 232.5, "ai_ovi_egg", 5, 7, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { END_OF_LIST },
}

-- bonus waves: play frame, active placements from then on, walk point x and z
-- (the nest)
bonus_stage_enemy_num_list = {
  { 0, 3, -8.0, -28.0 },
  { 600, 5, -8.0, -28.0 },
  { 1200, 8, -8.0, -28.0 },
  { -1, 0, 0.0, 0.0 },
}
