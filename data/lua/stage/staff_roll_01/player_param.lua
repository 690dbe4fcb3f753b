-- Stage 500 (staff_roll_01, behind the staff roll): walking and view values over the common ones.

vitality = 5
speed_fast = 0.36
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
