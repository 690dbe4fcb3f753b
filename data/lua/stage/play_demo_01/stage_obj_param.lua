-- Stage 400 (play_demo_01, the first play demo): stage objects (type 0: an egg with its number and place).

stage_obj_param = {
  { 1 },
  { END_OF_LIST },
}
