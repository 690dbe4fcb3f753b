-- Oviraptor: values shared by every Oviraptor of a stage.

-- walk speed, run speed, full-run speed, reference weight, shake radius factor,
-- body length, attack range, attack angle, player-approach factor
-- The body length reaches past the model's head, so that a charge that stops
-- at the player stops with the head clear of his eye; the claw reaches further.
parameter = { 0.08, 0.2, 0.3, 30.0, 0.0, 1.8, 2.5, 60.0, 3.0 }
