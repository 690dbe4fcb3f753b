-- Stage 200 (opening_01): the opening demo's stage, a meadow the camera
-- flies over while its dinosaurs go about their day.

stage_scene = "meadow_01"
stage_texture = "meadow_01"
stage_kind = STAGE_NORMAL
stage_time_limit = 0
stage_appearance_point = 0
stage_clear_main_target_kill_num = 0
stage_difficulty = 1
stage_tree_hunting_clear_kill_num = 0
