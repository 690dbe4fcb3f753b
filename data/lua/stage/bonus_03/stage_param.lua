-- Stage 102 (bonus_03): scene, textures and rules.

stage_scene = "bonus_03"
stage_texture = "bonus_03"
stage_kind = STAGE_BONUS_BRIDGE
stage_time_limit = 60
stage_appearance_point = 0
stage_clear_main_target_kill_num = 1
stage_difficulty = 1
stage_tree_hunting_clear_kill_num = 0
