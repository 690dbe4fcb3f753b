-- Stage 17 (meadow_02): scene, textures and rules.

stage_scene = "meadow_02"
stage_texture = "meadow_02"
stage_kind = STAGE_NORMAL
stage_time_limit = 180
stage_appearance_point = 200
stage_clear_main_target_kill_num = 5
stage_difficulty = 2
stage_tree_hunting_clear_kill_num = 0
