// Demo capture files: recording, writing, reading with its checks, replay.
#include "screen/demo_capture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cabinet/gun_input.h"
#include "cabinet/touch_panel.h"
#include "framework/data_root.h"
#include "framework/datafile.h"
#include "framework/stage_table.h"

namespace {

const char kDemoFolder[] = "demo_capture";
enum : uint32_t { kStartButton = 8 };  // GunInput button bit kept live in a replay

// Capture and replay have separate states but share one buffer and one index, so only one of them
// can use the records at a time. While a buffer is in use, header.frame_count is its length.
struct DemoModule {
  DemoCaptureHeader header;
  int32_t file_no;
  uint32_t capture_state;
  uint32_t replay_state;
  uint32_t index;
  DemoInputRecord* records;  // header.frame_count entries
};
DemoModule g_demo = {{}, kDemoFileNoMin, kDemoIdle, kDemoIdle, 0, nullptr};

// Clearing the pointer makes a second call harmless, and both arm functions test it to see whether
// records exist.
void FreeRecords() {
  free(g_demo.records);
  g_demo.records = nullptr;
}

// The old buffer goes first, so a failed allocation leaves no records at all.
bool AllocRecords(uint32_t n) {
  FreeRecords();
  // One record even for an empty file, so a buffer always exists while armed.
  g_demo.records = static_cast<DemoInputRecord*>(calloc(n ? n : 1, sizeof(DemoInputRecord)));
  return g_demo.records != nullptr;
}

// Shifting bytes out keeps the file little-endian on any host: 3600 (0x0E10) is stored as 10 0E 00
// 00.
void PutWord(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16), p[3] = static_cast<uint8_t>(v >> 24);
}
// Each byte is widened to unsigned before the shift, since a top byte of 0x80 or more shifted by
// 24 as a signed int would overflow.
uint32_t GetWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void PackWords(uint8_t* out, const uint32_t* words, int count) {
  for (int i = 0; i < count; ++i) PutWord(out + 4 * i, words[i]);
}
void UnpackWords(uint32_t* words, const uint8_t* in, int count) {
  for (int i = 0; i < count; ++i) words[i] = GetWord(in + 4 * i);
}

// The twelve words of the block's input, and back.
void BlockToRecord(const DemoInputBlock& b, DemoInputRecord* r) {
  // The fixed offsets rely on the touch record and each gun record filling four words;
  // DemoReplayFrame copies back with the same offsets.
  memcpy(&r->word[0], b.touch, sizeof(TouchInput));
  memcpy(&r->word[4], b.gun[0], sizeof(GunInput));
  memcpy(&r->word[8], b.gun[1], sizeof(GunInput));
}

// Any nonzero player, even -1, selects the second slot, so the index stays within the two-entry
// arrays. DemoGetWeaponNum does not use this and returns 0 instead.
int Player(int p) { return p ? 1 : 0; }

// The reason a header is refused, or null when it is fine.
const char* HeaderFault(const DemoCaptureHeader& h, long file_size) {
  // Tested first so that the size computed next stays small: at most 32 + 3600 x 48 = 172832
  // bytes.
  if (h.frame_count > kDemoMaxRecords) return "more than 3600 records";
  long want = kDemoHeaderSize + static_cast<long>(h.frame_count) * kDemoRecordSize;
  // The match must be exact, so trailing bytes are refused as well as missing ones. Ten records
  // need 32 + 480 = 512 bytes.
  if (file_size != want) return "size does not match the frame count";
  if (h.stage_index >= StageCount()) return "no such stage row";
  if (h.player_count < 1 || h.player_count > 2) return "player count not 1 or 2";
  // Both weapon slots must be in range even when the player count is 1.
  for (int p = 0; p < 2; ++p) {
    if (h.weapon_kind[p] >= kDemoWeaponKinds) return "weapon kind out of range";
    if (h.weapon_num[p] > kDemoWeaponNumMax) return "weapon_num out of range";
  }
  return nullptr;
}

}  // namespace

void DemoHeaderClear() { memset(&g_demo.header, 0, sizeof g_demo.header); }
const DemoCaptureHeader* DemoHeader() { return &g_demo.header; }
void DemoSetFileNo(int32_t file_no) { g_demo.file_no = file_no; }
int32_t DemoGetFileNo() { return g_demo.file_no; }
void DemoSetPlayerCount(uint32_t n) { g_demo.header.player_count = n; }
uint32_t DemoGetPlayerCount() { return g_demo.header.player_count; }
void DemoSetStageIndex(uint32_t index) { g_demo.header.stage_index = index; }
uint32_t DemoGetStageIndex() { return g_demo.header.stage_index; }
void DemoSetSeed(uint32_t seed) { g_demo.header.seed = seed; }
uint32_t DemoGetSeed() { return g_demo.header.seed; }
// Set this before DemoCaptureBegin, which sizes the buffer from it. DemoCaptureFrame bounds its
// writes by the same field, so it must not grow while a capture is armed.
void DemoSetFrameCount(uint32_t n) { g_demo.header.frame_count = n; }
void DemoSetWeaponKind(int player, uint32_t kind) { g_demo.header.weapon_kind[Player(player)] = kind; }
uint32_t DemoGetWeaponKind(int player) { return g_demo.header.weapon_kind[Player(player)]; }
void DemoSetWeaponNum(int player, uint32_t n) { g_demo.header.weapon_num[Player(player)] = n; }
uint32_t DemoGetWeaponNum(int player) {
  if (player < 0 || player > 1) return 0;
  return g_demo.header.weapon_num[player];
}

bool DemoCapturePath(char* out, size_t size) {
  char relative[64];
  snprintf(relative, sizeof relative, "%s/demo_%02d.bin", kDemoFolder, g_demo.file_no);
  return DataPath(out, size, relative);
}

bool DemoCaptureBegin() {
  g_demo.capture_state = kDemoIdle;
  g_demo.index = 0;
  if (g_demo.header.frame_count > kDemoMaxRecords) {
    printf("DemoCaptureBegin: %u frames, at most %d\n", g_demo.header.frame_count, kDemoMaxRecords);
    return false;
  }
  if (!AllocRecords(g_demo.header.frame_count)) {
    printf("DemoCaptureBegin: no memory for %u records\n", g_demo.header.frame_count);
    return false;
  }
  return true;
}

// A finished capture cannot be armed again until DemoCaptureBegin has returned it to idle with a
// new buffer.
void DemoCaptureArm() {
  if (g_demo.capture_state == kDemoIdle && g_demo.records) g_demo.capture_state = kDemoRunning;
}

void DemoCaptureFrame(const DemoInputBlock& block) {
  if (g_demo.capture_state != kDemoRunning) return;
  if (g_demo.index < g_demo.header.frame_count) BlockToRecord(block, &g_demo.records[g_demo.index++]);
  // Tested after storing, so the call that takes the last record also writes the file. With a
  // frame count of 0 the first call stores nothing and writes just the header.
  if (g_demo.index >= g_demo.header.frame_count) {
    DemoCaptureWrite();
    FreeRecords();
    g_demo.capture_state = kDemoFinished;
  }
}

void DemoCaptureStop() {
  if (g_demo.capture_state == kDemoRunning) {
    // The count is cut before writing because the reader demands an exact size: stopped after 100
    // of 3600 frames, the file is 32 + 4800 = 4832 bytes.
    g_demo.header.frame_count = g_demo.index;
    DemoCaptureWrite();
    FreeRecords();
  }
  g_demo.capture_state = kDemoFinished;
}

bool DemoCaptureWrite() {
  char dir[512], path[512];
  if (!DataPath(dir, sizeof dir, kDemoFolder) || !DemoCapturePath(path, sizeof path)) {
    printf("DemoCaptureWrite: the path below %s does not fit\n", DataRoot());
    return false;
  }
  struct stat st;
  if (stat(dir, &st) != 0) {
    // EEXIST is accepted because the folder may have appeared since the stat call.
    if (mkdir(dir, 0755) != 0 && errno != EEXIST) {
      printf("DemoCaptureWrite: cannot create %s: %s\n", dir, strerror(errno));
      return false;
    }
  } else if (!S_ISDIR(st.st_mode)) {
    printf("DemoCaptureWrite: %s is not a folder\n", dir);
    return false;
  }
  FILE* f = fopen(path, "wb");
  if (!f) {
    printf("DemoCaptureWrite: cannot open %s: %s\n", path, strerror(errno));
    return false;
  }
  // Sized for a record, the buffer also holds the shorter 32-byte header.
  uint8_t bytes[kDemoRecordSize];
  uint32_t words[8];
  memcpy(words, &g_demo.header, sizeof words);
  PackWords(bytes, words, 8);
  bool ok = fwrite(bytes, 1, kDemoHeaderSize, f) == kDemoHeaderSize;
  uint32_t n = g_demo.records ? g_demo.header.frame_count : 0;
  for (uint32_t i = 0; ok && i < n; ++i) {
    PackWords(bytes, g_demo.records[i].word, kDemoRecordWords);
    ok = fwrite(bytes, 1, kDemoRecordSize, f) == kDemoRecordSize;
  }
  // Buffered data may reach the disk only at the close, so a failure here counts as a failed
  // write.
  if (fclose(f) != 0) ok = false;
  if (!ok) printf("DemoCaptureWrite: %s: write failed\n", path);
  return ok;
}

uint32_t DemoCaptureState() { return g_demo.capture_state; }

// Opening the file is the whole test here; DemoCaptureRead may still refuse its header or size.
bool DemoCaptureExists() {
  char path[512];
  if (!DemoCapturePath(path, sizeof path)) return false;
  uint64_t size = 0;
  DataFileFault fault;
  int fd = DataFileOpen(path, kDemoFileMaxBytes, &size, &fault);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool DemoCaptureRead() {
  char path[512];
  if (!DemoCapturePath(path, sizeof path)) {
    printf("DemoCaptureRead: the path below %s does not fit\n", DataRoot());
    return false;
  }
  uint64_t found = 0;
  DataFileFault open_fault = kDataFileOk;
  int fd = DataFileOpen(path, kDemoFileMaxBytes, &found, &open_fault);
  // On success the stream owns the descriptor and fclose closes both. If fdopen fails, the
  // descriptor is still open and has to be closed by hand.
  FILE* f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
  if (!f) {
    if (fd >= 0) close(fd);
    char reason[96];
    printf("DemoCaptureRead: %s: %s\n", path,
           DataFileReason(reason, sizeof reason, fd >= 0 ? kDataFileNoMemory : open_fault, found, kDemoFileMaxBytes));
    return false;
  }
  // A failed seek leaves -1, which is refused below like a file that is too short.
  long size = -1;
  if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
  uint8_t bytes[kDemoRecordSize];
  DemoCaptureHeader h;
  const char* fault = nullptr;
  if (size < kDemoHeaderSize || fseek(f, 0, SEEK_SET) != 0 || fread(bytes, 1, kDemoHeaderSize, f) != kDemoHeaderSize) {
    fault = "shorter than its header";
  } else {
    uint32_t words[8];
    UnpackWords(words, bytes, 8);
    memcpy(&h, words, sizeof h);
    fault = HeaderFault(h, size);
  }
  DemoInputRecord* records = nullptr;
  if (!fault) {
    records = static_cast<DemoInputRecord*>(calloc(h.frame_count ? h.frame_count : 1, sizeof(DemoInputRecord)));
    if (!records) fault = "no memory for the records";
  }
  for (uint32_t i = 0; !fault && i < h.frame_count; ++i) {
    if (fread(bytes, 1, kDemoRecordSize, f) != kDemoRecordSize) fault = "records cut short";
    else UnpackWords(records[i].word, bytes, kDemoRecordWords);
  }
  fclose(f);
  if (fault) {
    // Still null when the fault came before the allocation, which free accepts.
    free(records);
    printf("DemoCaptureRead: %s: %s\n", path, fault);
    return false;
  }
  // The local buffer passes to g_demo only here, after every check. Replay goes back to idle so
  // that DemoReplayArm will accept the new records.
  FreeRecords();
  g_demo.header = h;
  g_demo.records = records;
  g_demo.index = 0;
  g_demo.replay_state = kDemoIdle;
  return true;
}

void DemoReplayArm() {
  if (g_demo.replay_state != kDemoIdle || !g_demo.records) return;
  g_demo.replay_state = kDemoRunning;
  // An empty file still has a one-record buffer, and without this stop the first DemoReplayFrame
  // would play that blank record as input.
  if (g_demo.header.frame_count == 0) DemoReplayStop();
}

void DemoReplayFrame(const DemoInputBlock& block) {
  if (g_demo.replay_state != kDemoRunning) return;
  // Working on a copy keeps the live start bits out of the stored record.
  DemoInputRecord r = g_demo.records[g_demo.index];
  const uint32_t* live[2] = {&block.gun[0]->held, &block.gun[1]->held};
  for (int p = 0; p < 2; ++p) {
    // The start bits are merged into words 6 and 7 for player 1 and 10 and 11 for player 2. This
    // has to come before the copies below, which overwrite the live gun records.
    r.word[6 + 4 * p] |= live[p][0] & kStartButton;
    r.word[7 + 4 * p] |= live[p][1] & kStartButton;
  }
  memcpy(block.touch, &r.word[0], sizeof(TouchInput));
  memcpy(block.touch_previous, &r.word[0], sizeof(TouchInput));
  memcpy(block.gun[0], &r.word[4], sizeof(GunInput));
  memcpy(block.gun[1], &r.word[8], sizeof(GunInput));
  if (++g_demo.index >= g_demo.header.frame_count) DemoReplayStop();
}

void DemoReplayStop() {
  // Records that were read but never armed are kept, though a finished replay can be armed again
  // only after another DemoCaptureRead.
  if (g_demo.replay_state == kDemoRunning) FreeRecords();
  g_demo.index = 0;
  g_demo.replay_state = kDemoFinished;
}

uint32_t DemoReplayState() { return g_demo.replay_state; }
uint32_t DemoRecordIndex() { return g_demo.index; }

// A running capture is dropped without being written; the header and the file number stay as they
// are.
void DemoCaptureReset() {
  FreeRecords();
  g_demo.capture_state = kDemoIdle;
  g_demo.replay_state = kDemoIdle;
  g_demo.index = 0;
}
