-- Default rankings, player titles and grade thresholds.

-- title id, threshold, direction (the first row's threshold in seconds)
title_param = {
  { 1, 30, 0 },
  { 2, 80, 1 },
  { 3, 50, 1 },
  { 4, 20, 1 },
  { -1, 0, 0 },
}

-- grade thresholds, best first
rank_table = { 95, 90, 85, 80, 75, 70, 60, 50, 40, 30, 20, 10, -1 }

-- the 20 rows of a cleared ranking: name, score, grade, title
ranking_param = {
  { "DIN", 200000, 0, 1 },
  { "REX", 191000, 0, 2 },
  { "TRI", 182000, 1, 3 },
  { "STG", 173000, 1, 4 },
  { "OVI", 164000, 2, 1 },
  { "VEL", 155000, 3, 2 },
  { "PAC", 146000, 3, 3 },
  { "ANK", 137000, 4, 4 },
  { "APA", 128000, 5, 1 },
  { "PAR", 119000, 5, 2 },
  { "PTR", 110000, 6, 3 },
  { "KNG", 101000, 6, 4 },
  { "JUN", 92000, 7, 1 },
  { "MEA", 83000, 8, 2 },
  { "RUI", 74000, 8, 3 },
  { "BOW", 65000, 9, 4 },
  { "GUN", 56000, 10, 1 },
  { "RIF", 47000, 10, 2 },
  { "HNT", 38000, 11, 3 },
  { "ZZZ", 29000, 12, 4 },
}
