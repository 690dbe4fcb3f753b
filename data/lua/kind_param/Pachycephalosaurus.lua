-- Pachycephalosaurus: values shared by every Pachycephalosaurus of a stage.

-- walk speed, run speed, full-run speed, reference weight, shake radius factor,
-- body length, attack range, attack angle, player-approach factor
parameter = { 0.08, 0.22, 0.35, 400.0, 5.0, 1.8, 3.0, 40.0, 4.0 }
