-- Stage 102 (bonus_03): enemy placements, one row per enemy.
-- 1 id, 2 spawn type, 3 kind, 4 sub-kind, 5-7 position, 8 heading, 9 AI script,
-- 10 group, 11 member, 12 target number, 13 life, 14 scale, 15 weight,
-- 16 view angle, 17 view range, 18 spare, 19 draw distance, 20 caution near,
-- 21 caution shot factor, 22 spare, 23 caution far, 24 avoidance look-ahead,
-- 25 avoidance radius, 26 spare, 27 appear mode

-- Rows 2 to 5 stand on the rope bridge's deck (x -9 to 9 at z 20, height 4) and
-- wait there,
-- the rest around the clearing.
enemy_param = {
  { 1, SPAWN_NORMAL, VELOCI, SUB_NORMAL, 60.0, 0.0, 20.0, 180.0, "ai_veloci", 1, 0, 1, 50, 1.0, 50.0, 140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 2, SPAWN_SPECIAL, VELOCI, SUB_NORMAL, -7.5, 4.0, 20.0, 180.0, "ai_veloci_bridge", 5, 0, 0, 50, 1.0, 50.0, 140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 3, SPAWN_SPECIAL, VELOCI, SUB_NORMAL, -2.5, 4.0, 20.0, 180.0, "ai_veloci_bridge", 5, 1, 0, 50, 1.0, 50.0, 140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 4, SPAWN_SPECIAL, VELOCI, SUB_NORMAL, 2.5, 4.0, 20.0, 180.0, "ai_veloci_bridge", 5, 2, 0, 50, 1.0, 50.0, 140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 5, SPAWN_SPECIAL, VELOCI, SUB_NORMAL, 7.5, 4.0, 20.0, 180.0, "ai_veloci_bridge", 5, 3, 0, 50, 1.0, 50.0, 140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 6, SPAWN_SPECIAL, VELOCI, SUB_NORMAL, -80.9, 0.0, 44.1, 160.0, "ai_veloci", 5, 4, 0, 50, 1.0, 50.0, 140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 7, SPAWN_SPECIAL, VELOCI, SUB_NORMAL, -100.0, 0.0, 0.0, 200.0, "ai_veloci", 5, 5, 0, 50, 1.0, 50.0, 140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 8, SPAWN_SPECIAL, VELOCI, SUB_NORMAL, -80.9, 0.0, -44.1, 240.0, "ai_veloci", 5, 6, 0, 50, 1.0, 50.0, 140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 9, SPAWN_SPECIAL, VELOCI, SUB_NORMAL, -30.9, 0.0, -71.3, 280.0, "ai_veloci", 5, 7, 0, 50, 1.0, 50.0, 140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 10, SPAWN_SPECIAL, VELOCI, SUB_NORMAL, 30.9, 0.0, -71.3, 320.0, "ai_veloci", 5, 8, 0, 50, 1.0, 50.0, 140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { 11, SPAWN_SPECIAL, VELOCI, SUB_NORMAL, 80.9, 0.0, -44.1, 0.0, "ai_veloci", 5, 9, 0, 50, 1.0, 50.0, 140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },
  { END_OF_LIST },
}

-- bonus waves: play frame, active placements from then on
bonus_stage_enemy_num_list = {
  { 0, 4 },
  { 900, 10 },
  { -1, 0 },
}
