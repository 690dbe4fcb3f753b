-- Velociraptor: values shared by every Velociraptor of a stage.

-- walk speed, run speed, full-run speed, reference weight, shake radius factor,
-- body length, attack range, attack angle, player-approach factor
parameter = { 0.1, 0.3, 0.45, 50.0, 0.0, 1.2, 2.5, 60.0, 3.0 }
