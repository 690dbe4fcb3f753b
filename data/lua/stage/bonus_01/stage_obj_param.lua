-- Stage 100 (bonus_01): stage objects (type 0: an egg with its number, place and
-- model scale). The nest lies 12 ahead of the players' start, in plain view.

stage_obj_param = {
  { 0, 0, -10.5, 0.0, -27.0, 2.0 },
  { 0, 1, -8.0, 0.0, -29.5, 2.0 },
  { 0, 2, -5.5, 0.0, -27.0, 2.0 },
  { END_OF_LIST },
}
