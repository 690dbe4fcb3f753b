/*
 * Builds cue sheets in memory with the table writers, opens them with the reader and checks what
 * each lookup gives back. Most tests start from one sample sheet, where a cue leads to a synth, a
 * synth to elements or child synths, and its curves to control names. Two tests lay out tables
 * column by column, to reach a wider synth layout and content that the reader must refuse. The
 * last one goes through files under a scratch data root, since a sound slot loads its sheet by
 * path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/data_root.h"
#include "sound/cue_sheet.h"
#include "sound/sound_slot.h"
#include "tests/scratch_folder.h"
#include "tools/lib/csf_writer.h"
#include "tools/lib/tbl_writer.h"
#include "tools/lib/wave_writer.h"

namespace {
std::vector<uint8_t> Wave() { return WriteKpsd({48000, 1, kWaveLinear16}, std::vector<int16_t>(64, 100)); }

// Cues: "a" plays synth "list" (children "x" and "y", which share the curve
// "pan"), "b" plays "x" alone, "c" plays "z" whose curves hold a long name.
CsfSheet Sample() {
  CsfSheet s;
  // Only "ex" carries the loop flag, so a cue that reaches both elements shows whether one looping
  // element is enough.
  s.elements = {{"ex", 0, Wave(), 1, ""}, {"ey", 0, Wave(), 0, ""}};
  CsfSynth x;
  x.name = "x";
  x.target = "ex";
  x.curves = "pan\nvolume";
  x.loop_milli = 1000;
  // The copy keeps x's loop_milli; z below does the same, and its loop value of 1.0 is checked
  // later.
  CsfSynth y = x;
  y.name = "y";
  y.target = "ey";
  y.curves = "pan\npitch";
  CsfSynth list;
  list.name = "list";
  list.type = 1;
  list.target = "x\ny";
  CsfSynth z = x;
  z.name = "z";
  z.curves = "long";
  z.filter_hz[0] = 240;
  z.filter_hz[1] = 2400;
  s.synths = {x, y, list, z};
  // "3DPan" and "Pan" are different controls for one role, which the slot test needs. The 200
  // letters exceed a name buffer, so the cut can be tested.
  s.curves = {{"pan", "3DPan", {}}, {"volume", "Volume", {}}, {"pitch", "Pan", {}},
              {"long", std::string(200, 'n'), {}}};
  s.cues = {{"a", 7, "list"}, {"b", 9, "x"}, {"c", 11, "z"}};
  s.limits = {{"guns", 4}};
  return s;
}

// Keeps its own copy of the bytes for as long as the sheet is open, so a temporary vector can be
// passed in. The destructor closes only a sheet that opened, and does so before the bytes are
// freed. Don't copy an Open: both copies would close the sheet.
struct Open {
  explicit Open(const std::vector<uint8_t>& b) : bytes(b) { ok = CueSheetOpen(&sheet, bytes.data(), bytes.size()); }
  ~Open() {
    if (ok) CueSheetClose(&sheet);
  }
  std::vector<uint8_t> bytes;
  CueSheet sheet;
  bool ok;
};
}  // namespace

TEST(CueSheet, CuesSynthsElementsAndLimits) {
  Open o(WriteCueSheet(Sample()));
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(CueSheetNumCues(&o.sheet), 3u);
  CueInfo cue;
  ASSERT_TRUE(CueSheetCueById(&o.sheet, 9, &cue));
  EXPECT_STREQ(cue.name, "b");
  EXPECT_STREQ(cue.synth, "x");
  EXPECT_EQ(cue.fourth, nullptr);
  // Id 8 lies between the existing 7 and 9, so a lookup that settles for a neighbour would show
  // here.
  EXPECT_FALSE(CueSheetCueById(&o.sheet, 8, &cue));
  ASSERT_TRUE(CueSheetCueByName(&o.sheet, "c", &cue));
  EXPECT_EQ(cue.id, 11u);
  EXPECT_FALSE(CueSheetCueByRow(&o.sheet, 3, &cue));
  EXPECT_FALSE(CueSheetCueByRow(&o.sheet, -1, &cue));

  EXPECT_EQ(CueSheetVoiceLimit(&o.sheet, "guns"), 4u);
  EXPECT_EQ(CueSheetVoiceLimit(&o.sheet, "none"), 0u);
  EXPECT_EQ(CueSheetVoiceLimit(&o.sheet, ""), 65535u);

  EXPECT_EQ(CueSheetElementLoop(&o.sheet, CueSheetElementRow(&o.sheet, "ex")), 1);
  EXPECT_EQ(CueSheetElementLoop(&o.sheet, CueSheetElementRow(&o.sheet, "ey")), 0);
  EXPECT_EQ(CueSheetElementRow(&o.sheet, "missing"), -1);
  // A cue loops when any element it plays loops and its synth allows it.
  EXPECT_TRUE(CueSheetCueLoops(&o.sheet, 0));
  EXPECT_TRUE(CueSheetCueLoops(&o.sheet, 1));

  // The 52-column layout: filter frequencies in Hz on the log scale.
  CueSynth z;
  ASSERT_TRUE(CueSheetSynth(&o.sheet, "z", &z));
  // Maps 24 Hz to 0 and 24000 Hz to 1. 240 Hz is one of the three decades between them, so it
  // gives 1/3, and 2400 Hz gives 2/3.
  auto n = [](double f) { return float((std::log(f) - std::log(24.0)) / (std::log(24000.0) - std::log(24.0))); };
  EXPECT_NEAR(z.filter[0], n(240), 1e-6);
  EXPECT_NEAR(z.filter[2], n(2400), 1e-6);
  EXPECT_EQ(z.filter[1], 1.0f);
  EXPECT_EQ(z.value19, 2);
  EXPECT_EQ(z.levels3[0], 1.0f);
  EXPECT_EQ(z.loop, 1.0f);
  EXPECT_EQ(z.levels[0], 1.0f);
  CueSynth x;
  ASSERT_TRUE(CueSheetSynth(&o.sheet, "x", &x));
  EXPECT_EQ(x.filter[0], 0.0f);  // equal frequencies: the filter is open
  EXPECT_EQ(x.filter[2], 1.0f);
}

TEST(CueSheet, NewerSynthLayoutDividesItsFrequencies) {
  // 84 columns: 16/17 count in thousandths; 0 and 0 take 80-83.
  TblWriter w("SYNTH");
  // Columns are 8-bit unless a line below overrides the type; the overriding ranges don't overlap,
  // so their order doesn't matter.
  for (int c = 0; c < 84; ++c) {
    uint32_t type = kTblUint8;
    if (c == 0 || c == 3 || c == 4) type = kTblString;
    if (c == 5 || c == 6 || (c >= 52 && c <= 57)) type = kTblSint16;
    if (c == 14 || c == 16 || c == 17 || (c >= 75 && c <= 83)) type = kTblUint16;
    w.AddColumn(nullptr, type);
  }
  for (int r = 0; r < 2; ++r) {
    w.AddRow();
    w.SetString(r, 0, r ? "open" : "band");
    w.SetBits(r, 16, r ? 0 : 24000);  // 24 "Hz" after the division
    w.SetBits(r, 17, r ? 0 : 50000);
    // Both rows fill 80 and 83, but only "open" may use them: it reads 500 and 250 as 0.5 and
    // 0.25, while "band" must still get 0 from its own 24 Hz.
    w.SetBits(r, 80, 500);
    w.SetBits(r, 83, 250);
    w.SetBits(r, 19, 7);
    // Stored as the bit pattern 64036; read back as signed thousandths it is -1.5.
    w.SetBits(r, 53, uint16_t(-1500));
    // A level is a fraction of 255, so 51 reads as 0.2.
    w.SetBits(r, 60, 51);
  }
  TblWriter top("CSF");
  top.AddColumn("name", kTblString);
  top.AddColumn("kind", kTblUint8);
  top.AddColumn("table", kTblVLData);
  top.AddRow();
  top.SetString(0, 0, "SYNTH");
  top.SetData(0, 2, w.Finish());
  Open o(top.Finish());
  ASSERT_TRUE(o.ok);
  CueSynth s;
  ASSERT_TRUE(CueSheetSynth(&o.sheet, "band", &s));
  EXPECT_EQ(s.filter[0], 0.0f);
  EXPECT_NEAR(s.filter[2], std::log(50.0 / 24.0) / std::log(1000.0), 1e-6);
  EXPECT_EQ(s.value19, 7);
  EXPECT_EQ(s.values52[1], -1.5f);
  EXPECT_EQ(s.levels3[2], 0.2f);
  ASSERT_TRUE(CueSheetSynth(&o.sheet, "open", &s));
  EXPECT_EQ(s.filter[0], 0.5f);
  EXPECT_EQ(s.filter[3], 0.25f);
  EXPECT_EQ(s.fixed[3], 5.0f);
}

TEST(CueSheet, ControlNamesAreListedOnceAndTerminated) {
  Open o(WriteCueSheet(Sample()));
  ASSERT_TRUE(o.ok);
  char names[16][kCueNameSize];
  // Filled with a non-zero byte so that a missing terminator can't pass unnoticed.
  memset(names, 'x', sizeof names);
  // Cue 0 reaches "pan" through both x and y. The four references pan, volume, pan, pitch
  // therefore give three names, in order of first use.
  ASSERT_EQ(CueSheetControlNames(&o.sheet, 0, names, 16), 3);
  EXPECT_STREQ(names[0], "3DPan");
  EXPECT_STREQ(names[1], "Volume");
  EXPECT_STREQ(names[2], "Pan");
  EXPECT_EQ(CueSheetControlNames(&o.sheet, 0, names, 2), 2);
  ASSERT_EQ(CueSheetControlNames(&o.sheet, 2, names, 16), 1);
  // The 200-letter name is cut to leave room for its terminator.
  EXPECT_EQ(strlen(names[0]), size_t(kCueNameSize - 1));
}

TEST(CueSheet, MissingAndBrokenTables) {
  CsfSheet s = Sample();
  // Curves are optional: the sheet still opens and simply lists no controls.
  s.with_curves = false;
  Open plain(WriteCueSheet(s));
  ASSERT_TRUE(plain.ok);
  char names[16][kCueNameSize];
  EXPECT_EQ(CueSheetControlNames(&plain.sheet, 0, names, 16), 0);

  std::vector<uint8_t> bytes = WriteCueSheet(Sample());
  bytes[0] = 'X';
  EXPECT_FALSE(Open(bytes).ok);

  // A sub-table that is no @TBL table fails the sheet.
  TblWriter top("CSF");
  top.AddColumn("name", kTblString);
  top.AddColumn("kind", kTblUint8);
  top.AddColumn("table", kTblVLData);
  top.AddRow();
  top.SetString(0, 0, "CUE");
  top.SetData(0, 2, {1, 2, 3, 4});
  EXPECT_FALSE(Open(top.Finish()).ok);

  // A curve type other than 0 fails the sheet.
  TblWriter curves("ISAAC");
  curves.AddColumn("name", kTblString);
  curves.AddColumn("control", kTblString);
  curves.AddColumn("type", kTblUint8);
  curves.AddRow();
  // The only value set in the row, so the curve type is what the reader has to object to.
  curves.SetBits(0, 2, 1);
  TblWriter top2("CSF");
  top2.AddColumn("name", kTblString);
  top2.AddColumn("kind", kTblUint8);
  top2.AddColumn("table", kTblVLData);
  top2.AddRow();
  top2.SetString(0, 0, "ISAAC");
  top2.SetData(0, 2, curves.Finish());
  EXPECT_FALSE(Open(top2.Finish()).ok);
}

TEST(CueSheet, SlotLoadKeepsTheLaterNameOfARole) {
  std::string root = TestScratchDir() + "slot_root/";
  ASSERT_EQ(system(("mkdir -p " + root + "sound").c_str()), 0);
  // Set before any load, because the slot paths below are relative to the data root. The root
  // outlives this test, so the default is put back at the end.
  ASSERT_TRUE(DataRootSet(root.c_str()));
  std::vector<uint8_t> bytes = WriteCueSheet(Sample());
  FILE* f = fopen((root + "sound/test.csf").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  f = fopen((root + "sound/junk.csf").c_str(), "wb");
  fputs("not a table", f);
  fclose(f);

  SoundSheetSlot slot;
  ASSERT_EQ(SoundSlotLoad(&slot, 3, "sound/test.csf", 0), 1);
  EXPECT_EQ(slot.cue_count, 3);
  EXPECT_STREQ(slot.controls[0].names[kControlPan], "Pan");  // after "3DPan"
  EXPECT_STREQ(slot.controls[0].names[kControlVolume], "Volume");
  // The only control of cue "c" is the long run of letters, which matches no role, so the pan
  // entry stays null.
  EXPECT_EQ(slot.controls[2].names[kControlPan], nullptr);
  SoundSlotUnload(&slot);
  EXPECT_EQ(slot.sheet, nullptr);
  // A failed load returns 0 and leaves the sheet pointer null, both for a file that is no table
  // and for one that doesn't exist.
  EXPECT_EQ(SoundSlotLoad(&slot, 4, "sound/junk.csf", 0), 0);
  EXPECT_EQ(slot.sheet, nullptr);
  EXPECT_EQ(SoundSlotLoad(&slot, 4, "sound/none.csf", 1), 0);
  DataRootSet(kDefaultDataRoot);
  ASSERT_EQ(system(("rm -rf " + root).c_str()), 0);
}
