-- Stage 100 (bonus_01): enemy placements, one row per enemy.
-- 1 id, 2 spawn type, 3 kind, 4 sub-kind, 5-7 position, 8 heading, 9 AI script,
-- 10 group, 11 member, 12 target number, 13 life, 14 scale, 15 weight,
-- 16 view angle, 17 view range, 18 spare, 19 draw distance, 20 caution near,
-- 21 caution shot factor, 22 spare, 23 caution far, 24 avoidance look-ahead,
-- 25 avoidance radius, 26 spare, 27 appear mode

enemy_param = {
  { 1, SPAWN_NORMAL, OVI, SUB_NORMAL, 60.0, 0.0, 20.0, 180.0, "ai_ovi", 1, 0, 1, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 2, SPAWN_SPECIAL, OVI, SUB_NORMAL, 100.0, 0.0, 0.0, 0.0, "ai_ovi", 5, 0, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 3, SPAWN_SPECIAL, OVI, SUB_NORMAL, 70.7, 0.0, 53.0, 40.0, "ai_ovi", 5, 1, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 4, SPAWN_SPECIAL, OVI, SUB_NORMAL, 0.0, 0.0, 75.0, 80.0, "ai_ovi", 5, 2, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 5, SPAWN_SPECIAL, OVI, SUB_NORMAL, -70.7, 0.0, 53.0, 120.0, "ai_ovi", 5, 3, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 6, SPAWN_SPECIAL, OVI, SUB_NORMAL, -100.0, 0.0, 0.0, 160.0, "ai_ovi", 5, 4, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 7, SPAWN_SPECIAL, OVI, SUB_NORMAL, -70.7, 0.0, -53.0, 200.0, "ai_ovi", 5, 5, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 8, SPAWN_SPECIAL, OVI, SUB_NORMAL, -0.0, 0.0, -75.0, 240.0, "ai_ovi", 5, 6, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 9, SPAWN_SPECIAL, OVI, SUB_NORMAL, 70.7, 0.0, -53.0, 280.0, "ai_ovi", 5, 7, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { END_OF_LIST },
}

-- bonus waves: play frame, active placements from then on, walk point x and z
bonus_stage_enemy_num_list = {
  { 0, 3, 0.0, 40.0 },
  { 600, 5, -30.0, 40.0 },
  { 1200, 8, 30.0, 40.0 },
  { -1, 0, 0.0, 0.0 },
}
