-- Apatosaurus: values shared by every Apatosaurus of a stage.

-- walk speed, run speed, full-run speed, reference weight, shake radius factor,
-- body length, attack range, attack angle, player-approach factor
parameter = { 0.05, 0.1, 0.15, 20000.0, 60.0, 10.0, 12.0, 60.0, 14.0 }
