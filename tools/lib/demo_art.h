// The demo art and list files: the ten font sheets, the credit sheet, the
// labelled textures of the texture lists, and the scene, motion, lighting,
// fog and texture list files that name them. Paths are relative to the
// data root.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/dds_writer.h"

// One font sheet: 8 columns x 16 rows of cells, character c in column
// c / 16 and row c % 16.
struct FontSheetRow {
  const char* file;  // below texture/font/
  uint32_t cellW, cellH;  // texels of one cell
  uint32_t glyph, outline;  // 0xRRGGBBAA; outline alpha 0: none
  bool compact;  // compact cells (FontCompactRow): the 8- and 16-pixel text grids stack rows a cell apart
};
extern const FontSheetRow kFontSheets[10];
DdsImage FontSheetImage(const FontSheetRow& row);

// The 512x256 credit sheet with its 32 sprites at their rectangles.
struct CreditSprite {
  float x, y, w, h;
};
CreditSprite CreditSpriteRect(int n);
// The text sprites of the sheet (0 to 7) and what each says.
struct CreditCaption {
  int sprite;
  const char* text;
  uint32_t colour, back;  // 0xRRGGBBAA; back alpha 0: no plate
  int margin;             // texels kept clear at each side
};
constexpr int kCreditCaptionCount = 8;
extern const CreditCaption kCreditCaptions[kCreditCaptionCount];
// The text sprite n says; null for the figures and cursors.
const char* CreditSpriteCaption(int n);
DdsImage CreditSheetImage();

// The scenes of the demo stages (their stage_scene names).
extern const char* const kDemoScenes[];
extern const int kDemoSceneCount;
// What a player reads for a demo scene ("JUNGLE A-1"); empty for another.
const char* DemoSceneName(const std::string& scene);

// Writes the font sheets, the credit sheet, every list and the textures the
// lists name below root (with a trailing '/'); false when a file cannot be
// written.
bool WriteDemoArt(const char* root);
