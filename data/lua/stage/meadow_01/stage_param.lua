-- Stage 16 (meadow_01): scene, textures and rules.

stage_scene = "meadow_01"
stage_texture = "meadow_01"
stage_kind = STAGE_NORMAL
stage_time_limit = 180
stage_appearance_point = 200
stage_clear_main_target_kill_num = 2
stage_difficulty = 1
stage_tree_hunting_clear_kill_num = 0
