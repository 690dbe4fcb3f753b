-- Stage 101 (bonus_02): enemy placements, one row per enemy.
-- 1 id, 2 spawn type, 3 kind, 4 sub-kind, 5-7 position, 8 heading, 9 AI script,
-- 10 group, 11 member, 12 target number, 13 life, 14 scale, 15 weight,
-- 16 view angle, 17 view range, 18 spare, 19 draw distance, 20 caution near,
-- 21 caution shot factor, 22 spare, 23 caution far, 24 avoidance look-ahead,
-- 25 avoidance radius, 26 spare, 27 appear mode

enemy_param = {
  { 1, SPAWN_NORMAL, PACHYCE, SUB_NORMAL, 60.0, 0.0, 20.0, 180.0, "ai_pachyce", 1, 0, 1, 120, 1.0, 400.0, 120.0, 40.0, 0.0, 160.0, 10.0, 1.0, 0.0, 30.0, 4.0, 1.8, 0.0, APPEAR_SHOW },
  { 2, SPAWN_SPECIAL, PARASAURO, SUB_NORMAL, 100.0, 0.0, 0.0, 0.0, "ai_parasauro", 5, 0, 0, 150, 1.0, 2500.0, 120.0, 45.0, 0.0, 180.0, 12.0, 1.0, 0.0, 35.0, 6.0, 3.0, 0.0, APPEAR_HIDDEN },
  { 3, SPAWN_SPECIAL, PARASAURO, SUB_NORMAL, 70.7, 0.0, 53.0, 40.0, "ai_parasauro", 5, 1, 0, 150, 1.0, 2500.0, 120.0, 45.0, 0.0, 180.0, 12.0, 1.0, 0.0, 35.0, 6.0, 3.0, 0.0, APPEAR_HIDDEN },
  { 4, SPAWN_SPECIAL, PARASAURO, SUB_NORMAL, 0.0, 0.0, 75.0, 80.0, "ai_parasauro", 5, 2, 0, 150, 1.0, 2500.0, 120.0, 45.0, 0.0, 180.0, 12.0, 1.0, 0.0, 35.0, 6.0, 3.0, 0.0, APPEAR_HIDDEN },
  { 5, SPAWN_SPECIAL, PARASAURO, SUB_NORMAL, -70.7, 0.0, 53.0, 120.0, "ai_parasauro", 5, 3, 0, 150, 1.0, 2500.0, 120.0, 45.0, 0.0, 180.0, 12.0, 1.0, 0.0, 35.0, 6.0, 3.0, 0.0, APPEAR_HIDDEN },
  { 6, SPAWN_SPECIAL, PARASAURO, SUB_NORMAL, -100.0, 0.0, 0.0, 160.0, "ai_parasauro", 5, 4, 0, 150, 1.0, 2500.0, 120.0, 45.0, 0.0, 180.0, 12.0, 1.0, 0.0, 35.0, 6.0, 3.0, 0.0, APPEAR_HIDDEN },
  { 7, SPAWN_SPECIAL, PARASAURO, SUB_NORMAL, -70.7, 0.0, -53.0, 200.0, "ai_parasauro", 5, 5, 0, 150, 1.0, 2500.0, 120.0, 45.0, 0.0, 180.0, 12.0, 1.0, 0.0, 35.0, 6.0, 3.0, 0.0, APPEAR_HIDDEN },
  { 8, SPAWN_SPECIAL, PARASAURO, SUB_NORMAL, -0.0, 0.0, -75.0, 240.0, "ai_parasauro", 5, 6, 0, 150, 1.0, 2500.0, 120.0, 45.0, 0.0, 180.0, 12.0, 1.0, 0.0, 35.0, 6.0, 3.0, 0.0, APPEAR_HIDDEN },
  { 9, SPAWN_SPECIAL, PARASAURO, SUB_NORMAL, 70.7, 0.0, -53.0, 280.0, "ai_parasauro", 5, 7, 0, 150, 1.0, 2500.0, 120.0, 45.0, 0.0, 180.0, 12.0, 1.0, 0.0, 35.0, 6.0, 3.0, 0.0, APPEAR_HIDDEN },
  { END_OF_LIST },
}

-- bonus waves: play frame, active placements from then on
bonus_stage_enemy_num_list = {
  { 0, 4 },
  { 900, 8 },
  { -1, 0 },
}
