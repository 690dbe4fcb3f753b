-- Stage 400 (play_demo_01, the first play demo): walking and view values over the common ones.

vitality = 5
speed_fast = 0.35
view_angle = 60.0
camera_pos = { 0.0, 1.7, 0.0 }
touch_in_limit_distance = 5.0
touch_out_limit_distance = 80.0

-- id, x, y, z, angle
position_list = {
  { 0, 0.0, 0.0, -70.0, 0.0 },
  { 1, -40.0, 0.0, -70.0, 20.0 },
  { 2, 40.0, 0.0, -70.0, -20.0 },
  { -1, 0.0, 0.0, 0.0, 0.0 },
}
