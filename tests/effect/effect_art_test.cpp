/*
 * Checks the effect texture table against the number ranges below. The table is first gathered
 * into a count and a row for each number; then each number in a range must occur once and give an
 * image with enough visible pixels.
 */
#include "tools/lib/effect_art.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Every texture number the effect classes draw with, by run.
TEST(EffectArtTest, EveryTextureTheEffectsDrawIsListedOnceAndNotEmpty) {
  struct Run {
    const char* name;
    uint32_t first, last;
  };
  const Run runs[] = {
      {"dust", 200, 200},          {"hit marks", 201, 238},     {"hit marks row 5", 246, 261},
      {"marks and sparks", 273, 275}, {"marks, streak, halo", 277, 288}, {"surface impacts", 300, 324},
      {"flesh RED and YELLOW", 520, 538}, {"flesh YELLOW", 540, 558}, {"blood RED", 560, 567},
      {"smoke, flame, puff", 600, 602}, {"miss marks", 604, 606},  {"variant and bow marks", 609, 610},
      {"bow misses", 612, 613},     {"blood YELLOW", 620, 627},  {"kill markers", 640, 641},
      {"blood OFF", 650, 657},      {"claws", 660, 665},         {"claws YELLOW", 670, 675},
      {"claws OFF", 680, 685},      {"kill particles", 710, 715}, {"miss overlays", 720, 721},
      {"chips", 805, 805},          {"bites", 900, 906},         {"bites YELLOW", 910, 916},
      {"bites OFF", 920, 926},
  };
  std::map<uint32_t, int> seen;
  std::map<uint32_t, EffectTextureRow> rows;
  for (const EffectTextureRow& r : EffectTextureRows()) {
    seen[r.number] += 1;
    rows[r.number] = r;
  }
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    for (uint32_t n = run.first; n <= run.last; ++n) {
      SCOPED_TRACE(n);
      // A number absent from the table reads as 0 through operator[], so missing and repeated
      // numbers both stop here, before rows[n] could supply an empty row.
      ASSERT_EQ(seen[n], 1);
      const DdsImage img = EffectTextureImage(rows[n]);
      // Counts pixels whose alpha byte, the last of four, is above 16. A 64 by 64 image needs more
      // than 4096 / 200 = 20 of them.
      uint32_t covered = 0;
      for (uint32_t i = 3; i < img.rgba.size(); i += 4) covered += img.rgba[i] > 16;
      EXPECT_GT(covered, img.width * img.height / 200);
    }
  }
  EXPECT_EQ(EffectTextureFile(305), "texture/effect/effect_305.dds");
}

}  // namespace
