-- Parasaurolophus: values shared by every Parasaurolophus of a stage.

-- walk speed, run speed, full-run speed, reference weight, shake radius factor,
-- body length, attack range, attack angle, player-approach factor
parameter = { 0.07, 0.2, 0.3, 2500.0, 15.0, 4.0, 4.0, 60.0, 7.0 }
