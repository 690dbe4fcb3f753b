-- Stage 18 (meadow_03): scene, textures and rules.

stage_scene = "meadow_03"
stage_texture = "meadow_03"
stage_kind = STAGE_NORMAL
stage_time_limit = 200
stage_appearance_point = 200
stage_clear_main_target_kill_num = 1
stage_difficulty = 2
stage_tree_hunting_clear_kill_num = 0
