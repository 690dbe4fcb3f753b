-- Stage 13 (jungle_b_01): enemy placements, one row per enemy.
-- 1 id, 2 spawn type, 3 kind, 4 sub-kind, 5-7 position, 8 heading, 9 AI script,
-- 10 group, 11 member, 12 target number, 13 life, 14 scale, 15 weight,
-- 16 view angle, 17 view range, 18 spare, 19 draw distance, 20 caution near,
-- 21 caution shot factor, 22 spare, 23 caution far, 24 avoidance look-ahead,
-- 25 avoidance radius, 26 spare, 27 appear mode

enemy_param = {
  { 1, SPAWN_NORMAL, OVI, SUB_NORMAL, 60.0, 0.0, 20.0, 180.0, "ai_ovi", 1, 0, 2, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 2, SPAWN_NORMAL, OVI, SUB_NORMAL, 0.0, 0.0, 65.0, 270.0, "ai_ovi", 1, 1, 2, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 3, SPAWN_NORMAL, OVI, SUB_NORMAL, -60.0, 0.0, 20.0, 0.0, "ai_ovi", 1, 2, 2, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 4, SPAWN_NORMAL, OVI, SUB_NORMAL, -0.0, 0.0, -25.0, 90.0, "ai_ovi", 1, 3, 2, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 5, SPAWN_NORMAL, PTERA, SUB_NORMAL, 90.0, 8.0, -10.0, 0.0, "ai_ptera", 2, 0, 0, 60, 1.0, 25.0, 140.0, 60.0, 0.0, 200.0, 12.0, 1.0, 0.0, 40.0, 4.0, 2.0, 0.0, APPEAR_SHOW },
  { 6, SPAWN_NORMAL, PARASAURO, SUB_NORMAL, -90.0, 0.0, -10.0, 45.0, "ai_parasauro", 2, 1, 0, 150, 1.0, 2500.0, 120.0, 45.0, 0.0, 180.0, 12.0, 1.0, 0.0, 35.0, 6.0, 3.0, 0.0, APPEAR_SHOW },
  { 7, SPAWN_RARE_1, OVI, SUB_NORMAL, 0.0, 0.0, 70.0, 90.0, "ai_ovi", 3, 0, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_HIDDEN },
  { 8, SPAWN_DIE_SCRIPT, OVI, SUB_NORMAL, 0.0, 0.0, -60.0, 0.0, "ai_ovi", 4, 0, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_HIDDEN },
  -- Two Pteranodons over the pond (centre -70, -20): a shot one falls into the water.
  { 9, SPAWN_NORMAL, PTERA, SUB_NORMAL, -70.0, 9.0, -20.0, 90.0, "ai_ptera", 5, 0, 0, 60, 1.0, 25.0, 140.0, 60.0, 0.0, 200.0, 12.0, 1.0, 0.0, 40.0, 4.0, 2.0, 0.0, APPEAR_SHOW },
  { 10, SPAWN_NORMAL, PTERA, SUB_NORMAL, -62.0, 12.0, -28.0, 270.0, "ai_ptera", 5, 1, 0, 60, 1.0, 25.0, 140.0, 60.0, 0.0, 200.0, 12.0, 1.0, 0.0, 40.0, 4.0, 2.0, 0.0, APPEAR_SHOW },
  { END_OF_LIST },
}
