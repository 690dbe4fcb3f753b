-- Staff roll stage 02: the scene the credits scroll over.

stage_scene = "ruins_01"
stage_texture = "ruins_01"
stage_kind = STAGE_NORMAL
stage_time_limit = 0
stage_appearance_point = 0
stage_clear_main_target_kill_num = 0
stage_difficulty = 1
stage_tree_hunting_clear_kill_num = 0
