-- Stage 14 (jungle_b_02): scene, textures and rules.

stage_scene = "jungle_b_02"
stage_texture = "jungle_b_02"
stage_kind = STAGE_NORMAL
stage_time_limit = 180
stage_appearance_point = 100
stage_clear_main_target_kill_num = 3
stage_difficulty = 2
stage_tree_hunting_clear_kill_num = 0
