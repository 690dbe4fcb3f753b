-- Stage 401 (play_demo_02, the second play demo): stage objects (type 0: an egg with its number and place).

stage_obj_param = {
  { 1 },
  { END_OF_LIST },
}
