-- Stage 22 (final_01): scene, textures and rules.

stage_scene = "final_01"
stage_texture = "final_01"
stage_kind = STAGE_NORMAL
stage_time_limit = 240
stage_appearance_point = 0
stage_clear_main_target_kill_num = 1
stage_difficulty = 3
stage_tree_hunting_clear_kill_num = 0
