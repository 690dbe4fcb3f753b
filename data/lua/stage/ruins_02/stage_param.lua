-- Stage 20 (ruins_02): scene, textures and rules.

stage_scene = "ruins_02"
stage_texture = "ruins_02"
stage_kind = STAGE_NORMAL
stage_time_limit = 180
stage_appearance_point = 300
stage_clear_main_target_kill_num = 4
stage_difficulty = 3
stage_tree_hunting_clear_kill_num = 0
