-- Game rules: chances, vitality and score bonuses.

chance_num = 3
vitality = 5
distance_score_rate = 1.5
vital_bonus_point = 500
rare_bonus_point = 3000
king_t_rex_bonus_point = 10000
