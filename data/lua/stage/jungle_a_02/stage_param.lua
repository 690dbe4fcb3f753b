-- Stage 11 (jungle_a_02): scene, textures and rules.

stage_scene = "jungle_a_02"
stage_texture = "jungle_a_02"
stage_kind = STAGE_NORMAL
stage_time_limit = 180
stage_appearance_point = 0
stage_clear_main_target_kill_num = 2
stage_difficulty = 1
stage_tree_hunting_clear_kill_num = 0
