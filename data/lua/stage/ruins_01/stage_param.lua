-- Stage 19 (ruins_01): scene, textures and rules.

stage_scene = "ruins_01"
stage_texture = "ruins_01"
stage_kind = STAGE_NORMAL
stage_time_limit = 180
stage_appearance_point = 300
stage_clear_main_target_kill_num = 3
stage_difficulty = 2
stage_tree_hunting_clear_kill_num = 0
