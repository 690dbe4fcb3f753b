-- Stage 12 (jungle_a_03): enemy placements, one row per enemy.
-- 1 id, 2 spawn type, 3 kind, 4 sub-kind, 5-7 position, 8 heading, 9 AI script,
-- 10 group, 11 member, 12 target number, 13 life, 14 scale, 15 weight,
-- 16 view angle, 17 view range, 18 spare, 19 draw distance, 20 caution near,
-- 21 caution shot factor, 22 spare, 23 caution far, 24 avoidance look-ahead,
-- 25 avoidance radius, 26 spare, 27 appear mode
-- The Tyrannosaurus, the stage's one main target, waits a few steps ahead
-- of the only start place, facing it: two shot-gun hits bring it down.

enemy_param = {
  { 1, SPAWN_NORMAL, T_REX, SUB_NORMAL, 0.0, 0.0, -45.0, 180.0, "ai_t_rex", 1, 0, 1, 120, 1.0, 6000.0, 120.0, 60.0, 0.0, 200.0, 15.0, 1.0, 0.0, 40.0, 8.0, 4.0, 0.0, APPEAR_SHOW },
  { 2, SPAWN_NORMAL, VELOCI, SUB_NORMAL, 90.0, 0.0, -10.0, 0.0, "ai_veloci", 2, 0, 0, 50, 1.0, 50.0, 140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 3, SPAWN_NORMAL, VELOCI, SUB_NORMAL, -45.0, 0.0, 42.0, 45.0, "ai_veloci", 2, 1, 0, 50, 1.0, 50.0, 140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 4, SPAWN_NORMAL, PTERA, SUB_NORMAL, -45.0, 8.0, -62.0, 90.0, "ai_ptera", 2, 2, 0, 60, 1.0, 25.0, 140.0, 60.0, 0.0, 200.0, 12.0, 1.0, 0.0, 40.0, 4.0, 2.0, 0.0, APPEAR_SHOW },
  { 5, SPAWN_RARE_1, T_REX, SUB_NORMAL, 0.0, 0.0, 70.0, 90.0, "ai_t_rex", 3, 0, 0, 400, 1.0, 6000.0, 120.0, 60.0, 0.0, 200.0, 15.0, 1.0, 0.0, 40.0, 8.0, 4.0, 0.0, APPEAR_HIDDEN },
  { 6, SPAWN_DIE_SCRIPT, T_REX, SUB_NORMAL, 0.0, 0.0, -60.0, 0.0, "ai_t_rex", 4, 0, 0, 400, 1.0, 6000.0, 120.0, 60.0, 0.0, 200.0, 15.0, 1.0, 0.0, 40.0, 8.0, 4.0, 0.0, APPEAR_HIDDEN },
  { END_OF_LIST },
}
