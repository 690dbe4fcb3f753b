-- The players' walking and view values; every stage starts from these.

chance_num = 3
vitality = 5
position = { 0.0, 0.0, 0.0 }
drag_move_range = 30.0
shake_time = 20.0
speed_fast = 0.35
speed_slow = 0.15
danger_speed_rate = 0.5
change_speed_distance = 10.0
auto_move_time = 300
touch_off_auto_walk_range = 20.0
touch_off_auto_time_range = 5.0
touch_off_auto_walk_time = 180
camera_pos = { 0.0, 1.6, 0.0 }
first_angle = 0.0
view_angle = 60.0
fan_range = 45.0
lookat_range = 50.0
angle_of_depression = 10.0
