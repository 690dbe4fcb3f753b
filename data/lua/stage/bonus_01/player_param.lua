-- Stage 100 (bonus_01): walking and view values over the common ones.

vitality = 3
speed_fast = 0.38
view_angle = 60.0
camera_pos = { 0.0, 1.7, 0.0 }
touch_in_limit_distance = 5.0
touch_out_limit_distance = 80.0

-- id, x, y, z, angle: facing the nest of eggs 12 ahead, with the arc the
-- Oviraptors come from beyond it
position_list = {
  { 0, -8.0, 0.0, -40.0, 0.0 },
  { -1, 0.0, 0.0, 0.0, 0.0 },
}
