-- Stage 102 (bonus_03): walking and view values over the common ones.

vitality = 3
speed_fast = 0.35
view_angle = 60.0
camera_pos = { 0.0, 1.7, 0.0 }
touch_in_limit_distance = 5.0
touch_out_limit_distance = 80.0
bridge_camera_pos = { 0.0, 2.0, -20.0 }
bridge_lookat_pos = { 0.0, 1.0, 20.0 }

-- id, x, y, z, angle: facing the bridge 34 away, near enough to see the
-- Velociraptors on its deck clearly and beyond their notice distance
position_list = {
  { 0, 0.0, 0.0, -14.0, 0.0 },
  { -1, 0.0, 0.0, 0.0, 0.0 },
}
