-- Default rankings, player titles and grade thresholds.

-- title id, threshold, direction (1: at least, 0: at most). Row k tests
-- criterion k and gives title k, so the ranking sheet's title k names what
-- was earned; title 8 is for more than four at once. The first row's
-- threshold is in seconds; the rows on the whole course (0, 5, 6) are not
-- met by a game that ended early.
title_param = {
  { 0, 30, 0 },    -- mean clear time per stage: SWIFT HUNTER
  { 1, 60, 1 },    -- kills: BIG GAME HUNTER
  { 2, 30, 1 },    -- vital kills: DEAD EYE
  { 3, 20, 1 },    -- hit ratio, per cent: SHARPSHOOTER
  { 4, 50, 1 },    -- enemies sighted of those in the stages, per cent: TRACKER
  { 5, 40, 0 },    -- enemies defeated on the whole course: PEACEKEEPER
  { 6, 800, 0 },   -- shots fired on the whole course: STEADY HAND
  { 7, 3000, 1 },  -- the walker's count (distance walked): RANGER
  { -1, 0, 0 },
}

-- grade thresholds, best first
rank_table = { 95, 90, 85, 80, 75, 70, 60, 50, 40, 30, 20, 10, -1 }

-- the 20 rows of a cleared ranking: name, score, grade, title
ranking_param = {
  { "DIN", 200000, 0, 8 },
  { "REX", 191000, 0, 1 },
  { "TRI", 182000, 1, 3 },
  { "STG", 173000, 1, 0 },
  { "OVI", 164000, 2, 4 },
  { "VEL", 155000, 3, 2 },
  { "PAC", 146000, 3, 7 },
  { "ANK", 137000, 4, 3 },
  { "APA", 128000, 5, 1 },
  { "PAR", 119000, 5, 4 },
  { "PTR", 110000, 6, 7 },
  { "KNG", 101000, 6, 2 },
  { "JUN", 92000, 7, 4 },
  { "MEA", 83000, 8, 3 },
  { "RUI", 74000, 8, 1 },
  { "BOW", 65000, 9, 7 },
  { "GUN", 56000, 10, 3 },
  { "RIF", 47000, 10, 6 },
  { "HNT", 38000, 11, 2 },
  { "ZZZ", 29000, 12, 4 },
}
