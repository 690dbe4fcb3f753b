-- Stage 21 (ruins_03): scene, textures and rules.

stage_scene = "ruins_03"
stage_texture = "ruins_03"
stage_kind = STAGE_NORMAL
stage_time_limit = 200
stage_appearance_point = 300
stage_clear_main_target_kill_num = 2
stage_difficulty = 3
stage_tree_hunting_clear_kill_num = 0
