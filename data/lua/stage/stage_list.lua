-- Every stage of the game: stage id and folder below lua/stage/.

stage_list = {
  { 10, "jungle_a_01" },
  { 11, "jungle_a_02" },
  { 12, "jungle_a_03" },
  { 13, "jungle_b_01" },
  { 14, "jungle_b_02" },
  { 15, "jungle_b_03" },
  { 16, "meadow_01" },
  { 17, "meadow_02" },
  { 18, "meadow_03" },
  { 19, "ruins_01" },
  { 20, "ruins_02" },
  { 21, "ruins_03" },
  { 22, "final_01" },
  { 100, "bonus_01" },
  { 101, "bonus_02" },
  { 102, "bonus_03" },
  -- the demos' stages, reached by name or id, never offered to a player
  { 200, "opening_01" },
  { 400, "play_demo_01" },
  { 401, "play_demo_02" },
  { 500, "staff_roll_01" },
  { 501, "staff_roll_02" },
  { -1, "" },
}
