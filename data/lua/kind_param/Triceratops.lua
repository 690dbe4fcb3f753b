-- Triceratops: values shared by every Triceratops of a stage.

-- walk speed, run speed, full-run speed, reference weight, shake radius factor,
-- body length, attack range, attack angle, player-approach factor
parameter = { 0.07, 0.2, 0.35, 5000.0, 25.0, 5.0, 6.0, 50.0, 8.0 }
