-- Oviraptor: values shared by every Oviraptor of a stage.

-- walk speed, run speed, full-run speed, reference weight, shake radius factor,
-- body length, attack range, attack angle, player-approach factor
parameter = { 0.08, 0.2, 0.3, 30.0, 0.0, 1.0, 2.0, 60.0, 3.0 }
