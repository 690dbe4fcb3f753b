-- Stage 400 (play_demo_01): a pack of raptors ahead of the players' start.
-- 1 id, 2 spawn type, 3 kind, 4 sub-kind, 5-7 position, 8 heading, 9 AI script,
-- 10 group, 11 member, 12 target number, 13 life, 14 scale, 15 weight,
-- 16 view angle, 17 view range, 18 spare, 19 draw distance, 20 caution near,
-- 21 caution shot factor, 22 spare, 23 caution far, 24 avoidance look-ahead,
-- 25 avoidance radius, 26 spare, 27 appear mode

enemy_param = {
  { 1, SPAWN_NORMAL, VELOCI, SUB_NORMAL, -5.0, 0.0, -50.0, 180.0, "ai_veloci", 1, 0, 0, 50, 1.0, 50.0, 140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 2, SPAWN_NORMAL, VELOCI, SUB_NORMAL, 5.0, 0.0, -49.0, 180.0, "ai_veloci", 1, 1, 0, 50, 1.0, 50.0, 140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 3, SPAWN_NORMAL, VELOCI, SUB_NORMAL, 0.0, 0.0, -46.0, 180.0, "ai_veloci", 1, 2, 0, 50, 1.0, 50.0, 140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 4, SPAWN_NORMAL, PACHYCE, SUB_NORMAL, -10.0, 0.0, -40.0, 200.0, "ai_pachyce", 2, 0, 0, 120, 1.0, 400.0, 120.0, 40.0, 0.0, 160.0, 10.0, 1.0, 0.0, 30.0, 4.0, 1.8, 0.0, APPEAR_SHOW },
  { END_OF_LIST },
}
