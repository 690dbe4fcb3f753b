/*
 * Takes the sheets one by one, loads each into a slot, and gives every cue row its own player,
 * which is started, mixed once and judged by its loudest sample.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/data_root.h"
#include "platform/sound_kit.h"
#include "sound/sound_slot.h"

// Every sheet the game loads is in the demo data, and every cue of it plays
// audibly through the kit, the streamed sheets from their stream files.
TEST(DemoSounds, EverySheetLoadsAndEveryCuePlays) {
  const char* sheets[] = {"bgm", "jin", "env", "mno", "vce", "com", "atr", "stc", "stg", "end", "tyl",
                          "ste", "trk", "ptl", "ovi", "vlk", "pcc", "ank", "apt", "prs", "kng"};
  // Parallel to sheets: the first five, bgm to vce, are streamed. A name added above needs its
  // flag here at the same index.
  const int32_t streamed[] = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(DataRootSet(DINO_DEMO_ROOT));
  KitReset();
  for (size_t i = 0; i < sizeof sheets / sizeof sheets[0]; ++i) {
    SCOPED_TRACE(sheets[i]);
    std::string file = std::string("sound/") + sheets[i] + ".csf";
    SoundSheetSlot slot;
    ASSERT_EQ(SoundSlotLoad(&slot, int32_t(i), file.c_str(), streamed[i]), 1);
    ASSERT_GT(slot.cue_count, 0);
    EXPECT_STREQ(slot.controls[0].names[kControlVolume], "VolRev");
    EXPECT_STREQ(slot.controls[0].names[kControlPan], "Pan");
    for (int32_t row = 0; row < slot.cue_count; ++row) {
      SCOPED_TRACE(row);
      KitPlayer* p = KitPlayer_Create(slot.object);
      ASSERT_NE(p, nullptr);
      ASSERT_TRUE(KitPlayer_SetCueByRow(p, slot.sheet, row));
      KitPlayer_Start(p);
      ASSERT_EQ(KitPlayer_GetStatus(p), kKitPreparing);
      // Two samples per frame, so 4800 frames fill 9600 values.
      std::vector<int16_t> out(2 * 4800);
      KitMix(out.data(), 4800);
      int peak = 0;
      // Widened to int because the magnitude of -32768 does not fit int16_t.
      for (int16_t s : out) peak = std::max(peak, std::abs(int(s)));
      EXPECT_GT(peak, 1000);
      KitPlayer_Destroy(p);
    }
    SoundSlotUnload(&slot);
  }
  // Otherwise the demo root would stay set for later tests in this process.
  DataRootSet(kDefaultDataRoot);
}
