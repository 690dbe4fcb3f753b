// The result screens' art: the atlases of the stage result, bonus result
// and game end (digits, labels, panels, grades, notices, stage plates and
// stars, species icons, player titles), painted at the cells the screens
// read (screen/result_art_cells.h), and the texture lists that name them.
#pragma once
#include <string>

#include "tools/lib/dds_writer.h"

// The image of atlas n (0 .. kResultAtlasCount, the last the title cells);
// an empty image for another n.
DdsImage ResultAtlasImage(int atlas);
// Writes every atlas under root, the result and game end texture lists and
// the result scene with the species models of the kill tally.
bool WriteResultArt(const std::string& root);
