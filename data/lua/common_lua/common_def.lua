-- Names shared by the stage and enemy parameter files.

-- Dinosaur kinds (column 3 of enemy_param and the kind_param files).
T_REX = 0
STEGO = 1
TRICERA = 2
PTERA = 3
OVI = 4
VELOCI = 5
PACHYCE = 6
ANKYLO = 7
APATO = 8
PARASAURO = 9

-- Sub-kinds (column 4).
SUB_NORMAL = 0
SUB_KING = 1

-- Spawn types (column 2).
SPAWN_NORMAL = 0
SPAWN_DIE_SCRIPT = 1
SPAWN_SPECIAL = 2
SPAWN_BRIEFING = 3
SPAWN_STAGE = 4
SPAWN_RARE_1 = 5
SPAWN_RARE_2 = 6
SPAWN_RARE_3 = 7
SPAWN_RARE_4 = 8

-- Appear modes (column 27).
APPEAR_SHOW = 1
APPEAR_HIDDEN = 0
APPEAR_HIDDEN_THINK = -1

-- Stage kinds.
STAGE_NORMAL = 0
STAGE_BONUS_EGG = 1
STAGE_BONUS_TREE = 2
STAGE_BONUS_BRIDGE = 3

-- First value of the closing row of every list.
END_OF_LIST = -1
