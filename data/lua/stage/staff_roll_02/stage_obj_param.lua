-- Stage 501 (staff_roll_02, behind the staff roll): stage objects (type 0: an egg with its number and place).

stage_obj_param = {
  { 1 },
  { END_OF_LIST },
}
