-- Pteranodon: values shared by every Pteranodon of a stage.

-- walk speed, run speed, full-run speed, reference weight, shake radius factor,
-- body length, attack range, attack angle, player-approach factor
parameter = { 0.15, 0.3, 0.5, 25.0, 0.0, 2.0, 4.0, 60.0, 5.0 }
