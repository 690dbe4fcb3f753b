-- Stage 100 (bonus_01): stage objects (type 0: an egg with its number, place and
-- model scale).

stage_obj_param = {
  { 0, 0, -20.0, 0.0, 30.0, 1.0 },
  { 0, 1, 0.0, 0.0, 35.0, 1.0 },
  { 0, 2, 20.0, 0.0, 30.0, 1.0 },
  { END_OF_LIST },
}
