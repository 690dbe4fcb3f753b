-- Stage 200 (opening_01): the herds the opening camera flies past.
-- 1 id, 2 spawn type, 3 kind, 4 sub-kind, 5-7 position, 8 heading, 9 AI script,
-- 10 group, 11 member, 12 target number, 13 life, 14 scale, 15 weight,
-- 16 view angle, 17 view range, 18 spare, 19 draw distance, 20 caution near,
-- 21 caution shot factor, 22 spare, 23 caution far, 24 avoidance look-ahead,
-- 25 avoidance radius, 26 spare, 27 appear mode

enemy_param = {
  { 1, SPAWN_NORMAL, T_REX, SUB_NORMAL, 40.0, 0.0, 10.0, 200.0, "ai_t_rex", 1, 0, 0, 400, 1.0, 6000.0, 120.0, 60.0, 0.0, 200.0, 15.0, 1.0, 0.0, 40.0, 8.0, 4.0, 0.0, APPEAR_SHOW },
  { 2, SPAWN_NORMAL, TRICERA, SUB_NORMAL, -30.0, 0.0, -30.0, 90.0, "ai_tricera", 2, 0, 0, 300, 1.0, 5000.0, 100.0, 50.0, 0.0, 180.0, 12.0, 1.0, 0.0, 35.0, 7.0, 3.5, 0.0, APPEAR_SHOW },
  { 3, SPAWN_NORMAL, PARASAURO, SUB_NORMAL, 70.0, 0.0, -20.0, 0.0, "ai_parasauro", 3, 0, 0, 150, 1.0, 2500.0, 120.0, 45.0, 0.0, 180.0, 12.0, 1.0, 0.0, 35.0, 6.0, 3.0, 0.0, APPEAR_SHOW },
  { 4, SPAWN_NORMAL, PARASAURO, SUB_NORMAL, 60.0, 0.0, -35.0, 20.0, "ai_parasauro", 3, 1, 0, 150, 1.0, 2500.0, 120.0, 45.0, 0.0, 180.0, 12.0, 1.0, 0.0, 35.0, 6.0, 3.0, 0.0, APPEAR_SHOW },
  { 5, SPAWN_STAGE, STEGO, SUB_NORMAL, -20.0, 0.0, 50.0, 270.0, "ai_stego", 4, 0, 0, 300, 1.0, 4000.0, 100.0, 40.0, 0.0, 180.0, 10.0, 1.0, 0.0, 30.0, 7.0, 3.5, 0.0, APPEAR_SHOW },
  { 6, SPAWN_RARE_1, OVI, SUB_NORMAL, -60.0, 0.0, 0.0, 45.0, "ai_ovi", 5, 0, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { END_OF_LIST },
}
