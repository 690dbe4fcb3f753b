-- Stegosaurus: values shared by every Stegosaurus of a stage.

-- walk speed, run speed, full-run speed, reference weight, shake radius factor,
-- body length, attack range, attack angle, player-approach factor
parameter = { 0.06, 0.15, 0.25, 4000.0, 20.0, 5.0, 6.0, 90.0, 8.0 }
