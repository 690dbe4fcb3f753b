// Demo capture files: a game's input recorded frame by frame into
// "demo_capture/demo_NN.bin" below the data root and played back into the
// same stage with the same seed. The header and the records keep their
// byte layout: 32 bytes of eight little-endian words, then 48 bytes a frame.
#pragma once
#include <cstddef>
#include <cstdint>

struct TouchInput;
struct GunInput;

enum {
  kDemoHeaderSize = 32,
  kDemoRecordSize = 48,
  kDemoRecordWords = 12,
  kDemoMaxRecords = 3600,  // 60 seconds
  kDemoFileNoMin = 1,
  kDemoFileNoMax = 5,
  kDemoWeaponKinds = 3,   // 0 shot gun, 1 rifle, 2 bow gun
  kDemoWeaponNumMax = 59,
};

// The file's first 32 bytes, in file order.
struct DemoCaptureHeader {
  uint32_t stage_index;  // row of the stage table, not the stage id
  uint32_t player_count; // 1 or 2
  uint32_t seed;
  uint32_t frame_count;  // records that follow
  uint32_t weapon_kind[2];
  uint32_t weapon_num[2];
};
static_assert(sizeof(DemoCaptureHeader) == kDemoHeaderSize, "demo header layout");

// One frame: words 0-3 the touch record, 4-7 player 1's gun, 8-11 player 2's.
struct DemoInputRecord {
  uint32_t word[kDemoRecordWords];
};
static_assert(sizeof(DemoInputRecord) == kDemoRecordSize, "demo record layout");
// The largest demo file: the header and its most records.
constexpr uint64_t kDemoFileMaxBytes = kDemoHeaderSize + uint64_t{kDemoMaxRecords} * kDemoRecordSize;

// Where a frame's live input sits: the touch record, its previous-frame
// history entry and both players' gun records.
struct DemoInputBlock {
  TouchInput* touch;
  TouchInput* touch_previous;
  GunInput* gun[2];
};

// 0 idle, 1 running (armed), 2 finished.
enum DemoState : uint32_t { kDemoIdle = 0, kDemoRunning = 1, kDemoFinished = 2 };

// Header accessors; the File_No is kept beside the header, not in the file.
void DemoHeaderClear();
const DemoCaptureHeader* DemoHeader();
void DemoSetFileNo(int32_t file_no);
int32_t DemoGetFileNo();
void DemoSetPlayerCount(uint32_t n);
uint32_t DemoGetPlayerCount();
void DemoSetStageIndex(uint32_t index);
uint32_t DemoGetStageIndex();
void DemoSetSeed(uint32_t seed);
uint32_t DemoGetSeed();
void DemoSetFrameCount(uint32_t n);
void DemoSetWeaponKind(int player, uint32_t kind);
uint32_t DemoGetWeaponKind(int player);
void DemoSetWeaponNum(int player, uint32_t n);
// The player's weapon reserve of the demo (0 for a player out of range).
uint32_t DemoGetWeaponNum(int player);

// "demo_capture/demo_NN.bin" of the current File_No below the data root;
// false when the path does not fit.
bool DemoCapturePath(char* out, size_t size);

// Capture: a zeroed buffer of frame count records (at most 3600), index 0,
// state idle. False when the count is too large or nothing is allocated.
bool DemoCaptureBegin();
// Idle -> running.
void DemoCaptureArm();
// While running, the block's twelve words become the next record; a full
// buffer is written, freed and the capture finished.
void DemoCaptureFrame(const DemoInputBlock& block);
// A running capture keeps the records taken so far (the frame count becomes
// their number), is written and freed; in every case the state is finished.
void DemoCaptureStop();
// Writes the header and the records, creating "demo_capture/" when it is
// missing. False, with a log line, when the folder or file cannot be made
// or written.
bool DemoCaptureWrite();
uint32_t DemoCaptureState();

// True when the current File_No's file opens for reading.
bool DemoCaptureExists();
// Reads and checks the file: the header is taken only when the whole file
// passes (size 32 + 48 n, n at most 3600, a stage row of the table, player
// count 1 or 2, weapon kinds 0 to 2, weapon_num 0 to 59); then the records,
// index 0, replay state idle. False, with one log line naming the file and
// the reason, leaves the header as it was and no records.
bool DemoCaptureRead();
// Idle -> running; a file of 0 records finishes at once.
void DemoReplayArm();
// While running: record i replaces the block's input (the live start button
// of each gun is kept, the touch's previous entry equals the new one); after
// the last record the buffer is freed and the replay finished.
void DemoReplayFrame(const DemoInputBlock& block);
void DemoReplayStop();
uint32_t DemoReplayState();
// The record index of the running capture or replay.
uint32_t DemoRecordIndex();

// Frees both buffers and returns every state to idle (tests, phase exits).
void DemoCaptureReset();
