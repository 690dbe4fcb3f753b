-- Tyrannosaurus: values shared by every Tyrannosaurus of a stage.

-- walk speed, run speed, full-run speed, reference weight, shake radius factor,
-- body length, attack range, attack angle, player-approach factor
parameter = { 0.1, 0.25, 0.4, 6000.0, 30.0, 6.0, 8.0, 60.0, 10.0 }
