-- Stage 12 (jungle_a_03): scene, textures and rules.

stage_scene = "jungle_a_03"
stage_texture = "jungle_a_03"
stage_kind = STAGE_NORMAL
stage_time_limit = 200
stage_appearance_point = 0
stage_clear_main_target_kill_num = 1
stage_difficulty = 2
stage_tree_hunting_clear_kill_num = 0
