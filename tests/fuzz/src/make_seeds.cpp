// Writes the seed inputs of every fuzz target: files of the demo data set
// as they are, and record images, frames and scripts made with the
// program's own code. Usage: fuzz_make_seeds DEMO_ROOT OUT_DIR
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cabinet/bookkeeping.h"
#include "cabinet/ranking.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "cabinet/settings.h"
#include "cabinet/touch_panel.h"
#include "framework/data_root.h"
#include "platform/sim_eeprom.h"
#include "platform/sim_inputs.h"
#include "platform/sim_jvs_board.h"
#include "screen/demo_capture.h"
#include "tools/lib/csf_writer.h"
#include "tools/lib/wave_writer.h"

namespace fs = std::filesystem;

namespace {
// Set by main before the first Put; each target gets a subdirectory of it.
std::string g_out;

// Writes OUT_DIR/target/name and makes the directory when needed. A second seed with the same
// target and name replaces the first, so names must differ within a target. A failed write ends
// the program with status 1.
void Put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::path dir = fs::path(g_out) / target;
  fs::create_directories(dir);
  FILE* f = fopen((dir / name).c_str(), "wb");
  if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    fprintf(stderr, "fuzz_make_seeds: can't write %s\n", (dir / name).c_str());
    exit(1);
  }
  fclose(f);
}

// The buffer is sized from the file system first, so a file that yields fewer bytes than that
// counts as a failure.
std::vector<uint8_t> Read(const fs::path& p) {
  std::vector<uint8_t> bytes(fs::file_size(p));
  FILE* f = fopen(p.c_str(), "rb");
  if (f == nullptr || fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    fprintf(stderr, "fuzz_make_seeds: can't read %s\n", p.c_str());
    exit(1);
  }
  fclose(f);
  return bytes;
}

bool EndsWith(const std::string& s, const char* tail) {
  size_t n = strlen(tail);
  // The length test comes first, because the subtraction would wrap for a name shorter than the
  // tail.
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Every demo file under dir whose name ends with tail, named by its path.
void CopyFiles(const std::string& target, const fs::path& dir, const char* tail) {
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (!e.is_regular_file() || !EndsWith(name, tail)) continue;
    std::string flat = fs::relative(e.path(), dir).string();
    // Seeds lie flat in one directory, so the path becomes the name: a/b_model.bin is stored as
    // a_b_model.bin, which keeps equal file names from different directories apart.
    for (char& c : flat)
      if (c == '/') c = '_';
    Put(target, flat, Read(e.path()));
  }
}

// Appends the first size bytes of the object as they lie in memory; size must not exceed the
// object's own.
template <typename T>
void Append(std::vector<uint8_t>* v, const T& image, size_t size) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&image);
  v->insert(v->end(), p, p + size);
}

// The factory settings and a cleared bookkeeping record, each with its
// record header and CRC words set up (the rankings at their defaults too).
void DefaultRecords(SettingsRecord* settings, BookkeepingRecord* book) {
  RankingLoadDefaults();
  SettingsFactory(0);
  *settings = *SettingsImage();
  // Done on the caller's copy after it is filled, so the CRC words cover its final bytes. Changing
  // the copy afterwards would leave them stale.
  tqBackupRecordSetup(&kSettingsRecordPair[0], settings);
  BookkeepingClearImage(1700000000, 0);
  *book = *BookkeepingImage();
  tqBackupRecordSetup(&kBookkeepingRecordPair[0], book);
}

void RecordSeeds() {
  SettingsRecord settings;
  BookkeepingRecord book;
  DefaultRecords(&settings, &book);
  // flag 0: the reader stamps the CRC words; 0x0F keeps them as written.
  for (uint8_t flags : {0x00, 0x0F, 0x10}) {
    std::vector<uint8_t> v = {flags};
    // Each record goes in twice with the same bytes, the settings pair before the bookkeeping
    // pair.
    Append(&v, settings, sizeof settings);
    Append(&v, settings, sizeof settings);
    Append(&v, book, sizeof book);
    Append(&v, book, sizeof book);
    char name[32];
    snprintf(name, sizeof name, "factory_%02x", flags);
    Put("fuzz_backup_records", name, v);
  }

  std::vector<uint8_t> sys = {0};
  // One buffer serves all seven fills, so it has to be as large as the largest of them.
  uint8_t image[TQ_SYSDATA_BACKUP_SIZE];
  // The fills and the sizes below run in step, in the order in which fuzz_sysdata takes its
  // images. The input has no tags, so a swap in one table would shift every image after it.
  void (*fills[])(void*) = {tqSysDataDefaultStatic, tqSysDataDefaultNetworkType, tqSysDataDefaultEth0,
                            tqSysDataDefaultEth1,   tqSysDataDefaultBootId,      tqSysDataDefaultCredit,
                            tqSysDataDefaultBackup};
  const uint32_t sizes[] = {TQ_SYSDATA_STATIC_SIZE, TQ_SYSDATA_NETWORK_TYPE_SIZE, TQ_SYSDATA_NETWORK_SIZE,
                            TQ_SYSDATA_NETWORK_SIZE, TQ_SYSDATA_BOOTID_SIZE, TQ_SYSDATA_CREDIT_SIZE,
                            TQ_SYSDATA_BACKUP_SIZE};
  for (int i = 0; i < 7; ++i) {
    fills[i](image);
    sys.insert(sys.end(), image, image + sizes[i]);
  }
  Put("fuzz_sysdata", "defaults", sys);
  // Only the flag byte changes: bit 1 makes the target write 0xFF over each mirror, while the
  // primaries keep the default images.
  sys[0] = 2;  // blank mirrors
  Put("fuzz_sysdata", "defaults_no_mirror", sys);
}

// Replies as the simulated board puts them on a serial line: the address
// assignment's, then an input poll's with framing bytes in its analog words.
void JvsLineSeeds() {
  // A JVS request is sync, node, length, data and checksum. The length counts the checksum, and
  // the checksum is the low byte of the sum from the node on: FF + 03 + F1 + 01 = 1F4, so F4. The
  // second request adds up to 76 in the same way.
  const uint8_t set_address[] = {0xE0, 0xFF, 0x03, 0xF1, 0x01, 0xF4};
  const uint8_t poll[] = {0xE0, 0x01, 0x08, 0x20, 0x02, 0x02, 0x21, 0x02, 0x22, 0x04, 0x76};
  SimJvsReset();
  // Both values are made of E0, the sync byte, and D0, the escape mark. On a JVS line such a data
  // byte goes as D0 and the value less one, so E0 becomes D0 DF.
  SimInputSetGun(0, 0xE0D0, 0xD0E0);
  std::vector<uint8_t> line = {0x55, 0xD0};  // noise before the first sync
  uint8_t reply[512];
  // The address assignment has to go first, since the poll is sent to node 1. Both arrays decay to
  // pointers in this list, so the length is taken from the array that the pointer matches.
  for (const auto* request : {set_address, poll}) {
    size_t n = request == poll ? sizeof poll : sizeof set_address;
    int got = SimJvsTransfer(request, n, reply, sizeof reply, nullptr);
    if (got > 0) line.insert(line.end(), reply, reply + got);
  }
  Put("fuzz_jvs_line", "replies", line);
  // The two noise bytes keep this subtraction from wrapping even when no request was answered.
  line.resize(line.size() - 2);  // the poll's reply cut short
  Put("fuzz_jvs_line", "cut_short", line);
}

void JvsSeeds() {
  // Each seed below copies this head and changes only the bytes it is about. Byte 0 selects the
  // boards or when faults begin, and bytes 1 to 3 select the checksum, cut-short and overlong
  // faults.
  const std::vector<uint8_t> head = {0, 0, 0, 0, 0x80, 0x00, 0x00, 0x01, 2, 0x00, 0x20, 0x00};
  Put("fuzz_jvs", "standard", head);
  std::vector<uint8_t> two = head;
  two[0] = 1;  // two boards
  Put("fuzz_jvs", "two_boards", two);
  // Switches 2 x 13, 2 coin slots, 4 analog channels of 16 bits, 8 outputs.
  std::vector<uint8_t> listed = head;
  // JVS feature entries are four bytes each, a code and three parameters, and a single 00 ends the
  // list. The first one, 01 02 0D 00, gives switches for 2 players with 13 each.
  for (uint8_t b : {0x01, 0x02, 0x0D, 0x00, 0x02, 0x02, 0x00, 0x00, 0x03, 0x04, 0x10, 0x00, 0x12, 0x08, 0x00,
                    0x00, 0x00})
    listed.push_back(b);
  Put("fuzz_jvs", "feature_list", listed);
  std::vector<uint8_t> checksum = head;
  checksum[0] = 4;  // faults from the start
  checksum[1] = 2;  // bad checksum
  Put("fuzz_jvs", "bad_checksum", checksum);
  std::vector<uint8_t> cut = head;
  cut[0] = 8;  // faults from the input poll
  cut[2] = 3;
  Put("fuzz_jvs", "poll_cut_short", cut);
  std::vector<uint8_t> longer = head;
  longer[0] = 8;
  longer[3] = 40;
  Put("fuzz_jvs", "poll_overlong", longer);
}

void TouchSeeds() {
  std::vector<uint8_t> line;
  uint8_t f[kTouchFrameSize];
  // Four frames of ten bytes make 40. As fuzz_touch takes the last 12 bytes for its calibration,
  // this seed is calibrated from the end of the third frame and the whole fourth.
  const uint16_t points[][3] = {{1, 2048, 2048}, {1, 100, 4000}, {3, 4095, 0}, {0, 0, 0}};
  for (const auto& p : points) {
    TouchFrameBuild(f, static_cast<uint8_t>(p[0]), p[1], p[2]);
    line.insert(line.end(), f, f + sizeof f);
  }
  Put("fuzz_touch", "touches", line);
  std::vector<uint8_t> broken = {0x00, 0x55, 0x13, 0x55};  // noise before a frame
  TouchFrameBuild(f, 1, 1000, 1000);
  // Flipping one bit makes the byte differ from the right checksum whatever that was.
  f[9] ^= 1;  // bad checksum
  broken.insert(broken.end(), f, f + sizeof f);
  TouchFrameBuild(f, 1, 1200, 800);
  f[1] = 0x00;  // bad tag
  broken.insert(broken.end(), f, f + sizeof f);
  TouchFrameBuild(f, 1, 3000, 3000);
  // The target does not count a frame that runs past the end, so it waits for no verdict on such a
  // tail.
  broken.insert(broken.end(), f, f + 6);  // cut off
  Put("fuzz_touch", "broken", broken);
  std::vector<uint8_t> calibrated = line;
  // Six 16-bit values are exactly the 12 bytes that fuzz_touch copies over the factory
  // calibration. They have to come last, and they also reach the reader as bytes on the line.
  const int16_t cal[6] = {3800, 200, 2048, 2048, 3900, 300};
  Append(&calibrated, cal, sizeof cal);
  Put("fuzz_touch", "calibrated", calibrated);
  const int16_t flat[6] = {2048, 2048, 2048, 2048, 2048, 2048};  // no span
  std::vector<uint8_t> degenerate = line;
  Append(&degenerate, flat, sizeof flat);
  Put("fuzz_touch", "degenerate_calibration", degenerate);
}

void ScriptSeeds() {
  // A script line is a number, a verb and its arguments. The guns and touches include the
  // outermost points of a 640x480 picture, such as 639 479. The last script has a frame that is no
  // number, a negative one and 2^64 - 1, besides an unknown button, a third gun, an x of 700 and a
  // touch without a position.
  const char* scripts[][2] = {
      {"cabinet", "# coins and a start\n10 press coin1\n12 release coin1\n20 tap start1\n30 tap test\n"},
      {"guns", "5 aim 1 320 240\n6 press trigger1\n7 release trigger1\n8 aim 2 0 479\n9 aim 1 off\n"
               "10 tap pump2\n11 aim 2 639 0\n"},
      {"pad", "1 tap z\n2 press up\n3 release up\n4 tap f1\n5 tap space\n6 tap f2\n"},
      {"touch_jvs", "3 touch 100 200\n4 touch 639 479\n5 untouch\n6 unplug jvs\n40 plug jvs\n41 restart jvs\n"},
      {"bad_lines", "x press coin1\n10 press nothing\n-1 tap test\n10 aim 3 0 0\n10 aim 1 700 0\n"
                    "18446744073709551615 tap test\n10 touch\n\n   \n# only a comment\n"},
  };
  // strlen leaves out the closing zero, so the seed is the bare text.
  for (const auto& s : scripts)
    Put("fuzz_input_script", s[0], std::vector<uint8_t>(s[1], s[1] + strlen(s[1])));
}
// Capture files as the capture writes them: a header, then one record a
// frame (x86 memory order is the file's little-endian order).
void DemoSeeds() {
  struct Case {
    const char* name;
    // The last case is a header with no records behind it.
    uint32_t players, frames;
  } cases[] = {{"one_player", 1, 3}, {"two_players", 2, 4}, {"no_frames", 1, 0}};
  for (const Case& c : cases) {
    DemoCaptureHeader h = {};
    h.stage_index = 1;
    h.player_count = c.players;
    h.seed = 444444;
    h.frame_count = c.frames;
    h.weapon_kind[0] = 1;
    h.weapon_kind[1] = 2;
    h.weapon_num[0] = 10;
    std::vector<uint8_t> file = {0};  // the flag byte: the file as it stands
    Append(&file, h, sizeof h);
    for (uint32_t f = 0; f < c.frames; ++f) {
      DemoInputRecord r = {};
      // A fixed pattern that changes with frame and word, so a record read from the wrong place
      // shows: word 3 of frame 2 is 2 * 97 + 3 * 13 = 233.
      for (uint32_t w = 0; w < kDemoRecordWords; ++w) r.word[w] = f * 97 + w * 13;
      Append(&file, r, sizeof r);
    }
    Put("fuzz_demo_capture", c.name, file);
    file[0] = 1;  // the frame count stamped
    Put("fuzz_demo_capture", std::string(c.name) + "_stamped", file);
  }
}

// Waveforms of every kind and coding the writers make, behind a flag byte.
void WaveSeeds() {
  std::vector<int16_t> tone(96);
  // A sawtooth of four periods of 24 samples, from -12 * 2000 = -24000 to 11 * 2000 = 22000, which
  // fits 16 bits. The inner cast matters: in size_t, 0 - 12 would wrap.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t((int(i % 24) - 12) * 2000);
  struct Kind {
    const char* name;
    std::vector<uint8_t> (*write)(const WaveDesc&, const std::vector<int16_t>&);
    uint8_t coding;
    uint8_t channels;
  } kinds[] = {
      {"kpsd_16", WriteKpsd, kWaveLinear16, 1}, {"kpsd_16_stereo", WriteKpsd, kWaveLinear16, 2},
      {"wav_16", WriteWav, kWaveLinear16, 1},   {"wav_8_stereo", WriteWav, kWaveLinear8, 2},
      {"aiff_16", WriteAiff, kWaveLinear16, 1}, {"aiff_8", WriteAiff, kWaveLinear8, 1},
      {"au_16", WriteAu, kWaveLinear16, 2},     {"au_mulaw", WriteAu, kWaveMuLaw, 1},
  };
  for (const Kind& k : kinds) {
    // WaveDesc takes the channels before the coding, the reverse of their order in Kind.
    std::vector<uint8_t> wave = k.write({24000, k.channels, k.coding}, tone);
    // Eight kinds with two flag values each, put under two targets, make 32 files.
    for (uint8_t flags : {0x00, 0x07}) {
      std::vector<uint8_t> v = {flags};
      v.insert(v.end(), wave.begin(), wave.end());
      char name[64];
      snprintf(name, sizeof name, "%s_%02x", k.name, flags);
      Put("fuzz_sound_header", name, v);
      Put("fuzz_sound_kit", name, v);
    }
  }
  // A sheet with a curve, a child list and a voice-limit group.
  CsfSheet s;
  s.elements.push_back({"one", 0, WriteWav({24000, 1, kWaveLinear16}, tone), 1, ""});
  // This element has no wave bytes and names a file instead, so the sheet has both an embedded
  // sound and an outside one.
  s.elements.push_back({"far", 5, {}, 0, "far.bin"});
  CsfSynth one;
  one.name = one.target = "one";
  one.curves = "volume\npitch";
  one.loop_milli = 1000;
  // Copied after the curves and the loop are set, so both synths share them and only name and
  // target differ.
  CsfSynth far = one;
  far.name = far.target = "far";
  CsfSynth both;
  both.name = "both";
  both.type = 1;
  // Lists are one string split by newlines, and these names have to match the two synths above.
  both.target = "one\nfar";
  s.synths = {one, far, both};
  s.curves.push_back({"volume", "Volume", {{0.0f, 0.0f}, {0.5f, 0.25f}, {1.0f, 1.0f}}});
  s.curves.push_back({"pitch", "Speed", {{0.0f, 1.0f}, {1.0f, 0.0f}}});
  s.limits.push_back({"group", 2});
  s.cues = {{"one", 1, "one"}, {"both", 2, "both"}};
  Put("fuzz_cue_sheet", "made_sheet", WriteCueSheet(s));
}

// The simulated state files with the factory records in place.
void StateSeeds() {
  std::vector<uint8_t> eeprom(kSimEepromSize, 0xFF);
  std::vector<uint8_t> sram(0xE000, 0x00);
  auto place = [&](const TQ_BACKUP_RECORD* r, const void* image) {
    // The device is told by its address in the table; a record on any device but the EEPROM lands
    // in the SRAM image.
    std::vector<uint8_t>& file = r->device == &tqBackupDeviceTable[TQ_BACKUP_DEVICE_EEPROM] ? eeprom : sram;
    // The sum is taken in size_t so it can't wrap in a narrower type, and a record that would pass
    // the end of its image is left out.
    if (size_t(r->StartAdr) + r->Size <= file.size())
      memcpy(file.data() + r->StartAdr, image, r->Size);
  };
  SettingsRecord settings;
  BookkeepingRecord book;
  DefaultRecords(&settings, &book);
  // These seeds are the memory contents themselves, so both copies of each pair have to be placed
  // here, whereas the fuzz_sysdata seeds hold one image for the target to store twice.
  for (int i = 0; i < 2; ++i) {
    place(&kSettingsRecordPair[i], &settings);
    place(&kBookkeepingRecordPair[i], &book);
  }
  const TQ_BACKUP_RECORD* pairs[] = {TQ_SYSDATA_STATIC, TQ_SYSDATA_NETWORK_TYPE, TQ_SYSDATA_NETWORK_ETH0,
                                     TQ_SYSDATA_NETWORK_ETH1, TQ_SYSDATA_BOOTID, TQ_SYSDATA_CREDIT,
                                     TQ_SYSDATA_BACKUP};
  void (*fills[])(void*) = {tqSysDataDefaultStatic, tqSysDataDefaultNetworkType, tqSysDataDefaultEth0,
                            tqSysDataDefaultEth1,   tqSysDataDefaultBootId,      tqSysDataDefaultCredit,
                            tqSysDataDefaultBackup};
  std::vector<uint8_t> image(TQ_SYSDATA_BACKUP_SIZE > 4096 ? TQ_SYSDATA_BACKUP_SIZE : 4096);
  for (int i = 0; i < 7; ++i) {
    fills[i](image.data());
    for (int m = 0; m < 2; ++m) place(&pairs[i][m], image.data());
  }
  // The flag byte, the whole EEPROM image and then the SRAM image follow each other without
  // lengths, so the two sizes fix where the second one starts.
  for (uint8_t flags : {0x00, 0x04}) {
    std::vector<uint8_t> v = {flags};
    v.insert(v.end(), eeprom.begin(), eeprom.end());
    v.insert(v.end(), sram.begin(), sram.end());
    char name[32];
    snprintf(name, sizeof name, "factory_%02x", flags);
    Put("fuzz_sim_state", name, v);
  }
  Put("fuzz_sim_state", "no_files", {0x03});
  std::vector<uint8_t> short_eeprom = {0x02};
  // Takes the first 0x1100 = 4352 bytes, so kSimEepromSize must not be smaller than that.
  short_eeprom.insert(short_eeprom.end(), eeprom.begin(), eeprom.begin() + 0x1100);
  Put("fuzz_sim_state", "short_eeprom", short_eeprom);
}

// Selector byte and text, each demo list file for its reader.
void ListFiles(uint8_t reader, const fs::path& dir, const char* tail) {
  // A directory that the data set lacks gives no seeds here, while in CopyFiles the iterator would
  // throw.
  if (!fs::exists(dir)) return;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (!e.is_regular_file() || !EndsWith(name, tail)) continue;
    // Taken relative to the parent, so the name keeps the directory's own:
    // bonus_01/enemy_param.lua for reader 7 becomes 7_bonus_01_enemy_param.lua.
    std::string flat = fs::relative(e.path(), dir.parent_path()).string();
    for (char& c : flat)
      if (c == '/') c = '_';
    std::vector<uint8_t> v = {reader};
    std::vector<uint8_t> text = Read(e.path());
    v.insert(v.end(), text.begin(), text.end());
    char prefix[8];
    snprintf(prefix, sizeof prefix, "%d_", reader);
    Put("fuzz_lua_lists", prefix + flat, v);
  }
}

void ListSeeds(const fs::path& root) {
  const fs::path scene = root / "lua" / "scene";
  ListFiles(0, scene, "model_list.lua");
  ListFiles(1, scene, "motion_list.lua");
  ListFiles(2, scene, "mate_motion_list.lua");
  ListFiles(3, scene, "colision_file.lua");
  ListFiles(4, scene, "scene_list.lua");
  ListFiles(5, root / "lua" / "texture", ".lua");
  ListFiles(6, root / "lua" / "stage", "sound_area_param.lua");
  ListFiles(8, root / "lua" / "stage", "staff_roll.lua");
  // Character 7 is the last digit of the name: bonus_01 gets selector 7, and bonus_02 gets 0x87,
  // the same 7 with the top bit set, which appears as 135 in the file name.
  for (const char* bonus : {"bonus_01", "bonus_02"})
    ListFiles(bonus[7] == '1' ? 7 : 0x87, root / "lua" / "stage" / bonus, "enemy_param.lua");
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: fuzz_make_seeds DEMO_ROOT OUT_DIR\n");
    return 2;
  }
  const fs::path root = argv[1];
  g_out = argv[2];
  // Everything under OUT_DIR goes first, so no seed of an earlier run stays behind. OUT_DIR must
  // therefore not be the demo root or a directory above it.
  fs::remove_all(g_out);
  DataRootSet(argv[1]);

  CopyFiles("fuzz_chunk_file", root / "model", ".bin");
  CopyFiles("fuzz_object", root / "model", "_model.bin");
  CopyFiles("fuzz_skin", root / "model", "_model.bin");
  CopyFiles("fuzz_node_names", root / "model", "_node_name.bin");
  for (const auto& e : fs::recursive_directory_iterator(root / "model")) {
    std::string name = e.path().filename().string();
    if (!EndsWith(name, "_motion.bin")) continue;
    // A name ending in _mate_motion.bin also passes the test above, so the longer tail decides
    // here. These seeds are named by file name alone, and of two equal names the later one stays.
    Put(EndsWith(name, "_mate_motion.bin") ? "fuzz_material_motion" : "fuzz_motion", name, Read(e.path()));
  }
  CopyFiles("fuzz_game_param", root / "lua" / "common_lua", ".lua");
  CopyFiles("fuzz_stage_data", root / "lua" / "stage", ".lua");
  CopyFiles("fuzz_stage_data", root / "lua" / "kind_param", ".lua");
  CopyFiles("fuzz_tbl", root / "sound", ".csf");
  RecordSeeds();
  JvsSeeds();
  JvsLineSeeds();
  TouchSeeds();
  ScriptSeeds();
  DemoSeeds();
  WaveSeeds();
  StateSeeds();
  ListSeeds(root);
  CopyFiles("fuzz_cue_sheet", root / "sound", ".csf");
  CopyFiles("fuzz_collision", root / "model", "_col.bin");
  // The small textures: the uploader's work is the same at any size.
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string name = e.path().filename().string();
    // Only files of at most 8192 bytes, header included, are taken.
    if (!e.is_regular_file() || !EndsWith(name, ".dds") || fs::file_size(e.path()) > 8192) continue;
    std::string flat = fs::relative(e.path(), root).string();
    for (char& c : flat)
      if (c == '/') c = '_';
    Put("fuzz_dds", flat, Read(e.path()));
  }
  return 0;
}
