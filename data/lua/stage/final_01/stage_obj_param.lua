-- Stage 22 (final_01): stage objects (type 0: an egg with its number and place).

stage_obj_param = {
  { 1 },
  { END_OF_LIST },
}
