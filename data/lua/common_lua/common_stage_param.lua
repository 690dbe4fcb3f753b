-- The stage map on the touch-panel monitor and the stage area it shows.

disp_stage_x = 100.0
disp_stage_y = 40.0
disp_stage_width = 440.0
disp_stage_height = 330.0
-- the stage area is centred on the origin
stage_map_width = 240.0
stage_map_height = 180.0
default_score_point = 100
