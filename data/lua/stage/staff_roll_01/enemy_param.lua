-- Stage 500 (staff_roll_01): the dinosaurs the staff roll's camera
-- passes (spawn type 3, the presentation placements).
-- 1 id, 2 spawn type, 3 kind, 4 sub-kind, 5-7 position, 8 heading, 9 AI script,
-- 10 group, 11 member, 12 target number, 13 life, 14 scale, 15 weight,
-- 16 view angle, 17 view range, 18 spare, 19 draw distance, 20 caution near,
-- 21 caution shot factor, 22 spare, 23 caution far, 24 avoidance look-ahead,
-- 25 avoidance radius, 26 spare, 27 appear mode

enemy_param = {
  { 1, SPAWN_BRIEFING, TRICERA, SUB_NORMAL, 30.0, 0.0, 20.0, 90.0, "ai_tricera", 1, 0, 0, 300, 1.0, 5000.0, 100.0, 50.0, 0.0, 180.0, 12.0, 1.0, 0.0, 35.0, 7.0, 3.5, 0.0, APPEAR_SHOW },
  { 2, SPAWN_BRIEFING, PARASAURO, SUB_NORMAL, -30.0, 0.0, -20.0, 0.0, "ai_parasauro", 2, 0, 0, 150, 1.0, 2500.0, 120.0, 45.0, 0.0, 180.0, 12.0, 1.0, 0.0, 35.0, 6.0, 3.0, 0.0, APPEAR_SHOW },
  { 3, SPAWN_BRIEFING, STEGO, SUB_NORMAL, 0.0, 0.0, 40.0, 270.0, "ai_stego", 3, 0, 0, 300, 1.0, 4000.0, 100.0, 40.0, 0.0, 180.0, 10.0, 1.0, 0.0, 30.0, 7.0, 3.5, 0.0, APPEAR_SHOW },
  { END_OF_LIST },
}
