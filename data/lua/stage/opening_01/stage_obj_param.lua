-- Stage 200 (opening_01, the opening demo's stage): stage objects (type 0: an egg with its number and place).

stage_obj_param = {
  { 1 },
  { END_OF_LIST },
}
