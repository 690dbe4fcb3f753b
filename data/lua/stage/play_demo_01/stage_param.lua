-- Stage 400 (play_demo_01): the stage of play demo 1, no time limit
-- and no main target (the demo's camera script decides when it ends).

stage_scene = "jungle_a_01"
stage_texture = "jungle_a_01"
stage_kind = STAGE_NORMAL
stage_time_limit = 0
stage_appearance_point = 0
stage_clear_main_target_kill_num = 0
stage_difficulty = 1
stage_tree_hunting_clear_kill_num = 0
