-- Stage 200 (opening_01, the opening demo's stage): shoot points: id, stand point, look point, radius.

shoot_point_list = {
  { 1, 0.0, 0.0, -40.0, 0.0, 1.5, 0.0, 10.0 },
  { 2, 50.0, 0.0, 20.0, 0.0, 1.5, 40.0, 10.0 },
  { -1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 },
}
