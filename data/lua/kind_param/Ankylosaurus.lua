-- Ankylosaurus: values shared by every Ankylosaurus of a stage.

-- walk speed, run speed, full-run speed, reference weight, shake radius factor,
-- body length, attack range, attack angle, player-approach factor
parameter = { 0.05, 0.12, 0.2, 4500.0, 20.0, 5.0, 6.0, 120.0, 8.0 }
