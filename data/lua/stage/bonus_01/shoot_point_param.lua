-- Stage 100 (bonus_01): shoot points: id, stand point, look point, radius.

shoot_point_list = {
  { 1, -8.0, 0.0, -40.0, -8.0, 1.5, -28.0, 10.0 },
  { 2, 50.0, 0.0, 20.0, 0.0, 1.5, 40.0, 10.0 },
  { -1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 },
}
