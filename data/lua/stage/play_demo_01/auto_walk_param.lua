-- Stage 400 (play_demo_01, the first play demo): the route graph of the automatic walk.

-- waypoints where a route may end
auto_walk_end_id = { 4, 7, -1 }

-- id, x, y, z, spare, link count, linked ids ...
auto_walk_param_list = {
  { 1, 80.0, 0.0, 0.0, 0.0, 3, 2, 6, 7 },
  { 2, 40.0, 0.0, 52.0, 0.0, 2, 3, 1 },  -- the ruin wall stands between it and the middle
  { 3, -40.0, 0.0, 52.0, 0.0, 3, 4, 2, 7 },
  { 4, -80.0, 0.0, 0.0, 0.0, 3, 5, 3, 7 },
  { 5, -40.0, 0.0, -52.0, 0.0, 3, 6, 4, 7 },
  { 6, 40.0, 0.0, -52.0, 0.0, 3, 1, 5, 7 },
  { 7, 0.0, 0.0, 0.0, 0.0, 3, 1, 3, 5 },
  { -1, 0.0, 0.0, 0.0, 0.0, 0 },
}
