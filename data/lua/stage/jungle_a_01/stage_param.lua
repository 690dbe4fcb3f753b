-- Stage 10 (jungle_a_01): scene, textures and rules.

stage_scene = "jungle_a_01"
stage_texture = "jungle_a_01"
stage_kind = STAGE_NORMAL
stage_time_limit = 180
stage_appearance_point = 0
stage_clear_main_target_kill_num = 3
stage_difficulty = 1
stage_tree_hunting_clear_kill_num = 0
