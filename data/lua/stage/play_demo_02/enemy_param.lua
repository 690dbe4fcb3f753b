-- Stage 401 (play_demo_02): a meadow herd ahead of the players' start.
-- 1 id, 2 spawn type, 3 kind, 4 sub-kind, 5-7 position, 8 heading, 9 AI script,
-- 10 group, 11 member, 12 target number, 13 life, 14 scale, 15 weight,
-- 16 view angle, 17 view range, 18 spare, 19 draw distance, 20 caution near,
-- 21 caution shot factor, 22 spare, 23 caution far, 24 avoidance look-ahead,
-- 25 avoidance radius, 26 spare, 27 appear mode

enemy_param = {
  { 1, SPAWN_NORMAL, OVI, SUB_NORMAL, -8.0, 0.0, -48.0, 180.0, "ai_ovi", 1, 0, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 2, SPAWN_NORMAL, OVI, SUB_NORMAL, 8.0, 0.0, -46.0, 180.0, "ai_ovi", 1, 1, 0, 40, 1.0, 30.0, 140.0, 40.0, 0.0, 150.0, 8.0, 1.0, 0.0, 25.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 3, SPAWN_NORMAL, TRICERA, SUB_NORMAL, 0.0, 0.0, -25.0, 180.0, "ai_tricera", 2, 0, 0, 300, 1.0, 5000.0, 100.0, 50.0, 0.0, 180.0, 12.0, 1.0, 0.0, 35.0, 7.0, 3.5, 0.0, APPEAR_SHOW },
  { END_OF_LIST },
}
