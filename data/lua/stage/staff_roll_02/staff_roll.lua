-- Staff roll after all thirteen stages: rows {kind, text, font or scale, colour}.
-- Picture rows are centred at scale 1.
-- kind -2 a text row (font 0 small, 1 large), 0 an empty row of the given
-- scale, k > 0 picture row k of the roll's sprite sheet; -1 ends the roll.

local WHITE = 0xFFFFFF
local SAND = 0xF0D890
local LEAF = 0xA0E0A0

staff_tbl = {
  { 1, "", 1, WHITE },
  { 0, "", 2, WHITE },
  { -2, "AN ARCADE GUN GAME", 1, SAND },
  { -2, "FOR TWO PLAYERS AND A TOUCH PANEL", 0, WHITE },
  { 0, "", 3, WHITE },
  { 2, "", 1, LEAF },
  { 0, "", 1, WHITE },
  { -2, "THE DINO PROJECT", 1, WHITE },
  { -2, "FRAME LOOP, TASKS AND PHASES", 0, WHITE },
  { -2, "SCRIPTS, CAMERAS AND THE WALKER", 0, WHITE },
  { 0, "", 2, WHITE },
  { 3, "", 1, LEAF },
  { 0, "", 1, WHITE },
  { -2, "STAGES, ROUTES AND TARGETS", 0, WHITE },
  { -2, "BY THE DINO PROJECT", 1, WHITE },
  { 0, "", 2, WHITE },
  { 4, "", 1, LEAF },
  { 0, "", 1, WHITE },
  { -2, "MADE BY OUR OWN TOOLS", 1, WHITE },
  { -2, "MODELS, SHEETS AND FONTS", 0, WHITE },
  { 0, "", 2, WHITE },
  { 5, "", 1, LEAF },
  { 0, "", 1, WHITE },
  { -2, "SYNTHESISED BY THE DINO TOOLS", 0, WHITE },
  { 0, "", 2, WHITE },
  { 6, "", 1, LEAF },
  { 0, "", 1, WHITE },
  { -2, "TEN KINDS AND A KING", 1, WHITE },
  { -2, "EACH WITH ITS OWN LUA SCRIPT", 0, WHITE },
  { 0, "", 2, WHITE },
  { 8, "", 1, LEAF },
  { 0, "", 1, WHITE },
  { -2, "EVERY FRAME BY NUMBER", 0, WHITE },
  { 0, "", 2, WHITE },
  { 9, "", 1, LEAF },
  { 0, "", 1, WHITE },
  { -2, "EVERYONE WHO PLAYED", 1, SAND },
  { -2, "AND CLEARED THE FINAL STAGE", 0, SAND },
  { 0, "", 4, WHITE },
  { 11, "", 1, WHITE },
  { -1, "", 0, 0 },
}

scroll_frame = 3600
scroll_pos = 0
