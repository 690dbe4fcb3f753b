// Demo capture files: a whole file read and checked by DemoCaptureRead,
// then replayed to its end into a scratch input block.
//
// Input: one flag byte, then the file. Flag bit 0 stamps the header's
// frame count with the whole records that follow (a partial one dropped),
// so that mutated files still pass the size check and reach the replay;
// without it the file is read as it stands.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cabinet/gun_input.h"
#include "cabinet/touch_panel.h"
#include "framework/data_root.h"
#include "framework/stage_table.h"
#include "screen/demo_capture.h"
#include "tests/fuzz/src/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool stages = false;
  if (!stages) {
    DataRootSet(FuzzDemoRoot());
    StageDataInit();
    DataRootSet(FuzzScratchDir().c_str());
    stages = true;
  }
  if (size < 1) return 0;
  std::vector<uint8_t> file(data + 1, data + size);
  if ((data[0] & 1) && file.size() >= kDemoHeaderSize) {
    const uint32_t records = uint32_t((file.size() - kDemoHeaderSize) / kDemoRecordSize);
    file.resize(kDemoHeaderSize + size_t(records) * kDemoRecordSize);
    for (int i = 0; i < 4; ++i) file[12 + i] = uint8_t(records >> (8 * i));  // little-endian word 3
  }
  DemoSetFileNo(1);
  FuzzWriteFile(FuzzScratchDir() + "/demo_capture/demo_01.bin", file.data(), file.size());
  DemoCaptureReset();
  if (!DemoCaptureRead()) return 0;
  if (DemoHeader()->frame_count > kDemoMaxRecords) FuzzFail("a read file holds %u records", DemoHeader()->frame_count);
  TouchInput touch, previous;
  GunInput gun[2];
  memset(&touch, 0, sizeof touch);
  memset(&previous, 0, sizeof previous);
  memset(gun, 0, sizeof gun);
  DemoInputBlock block = {&touch, &previous, {&gun[0], &gun[1]}};
  DemoReplayArm();
  const uint32_t frames = DemoHeader()->frame_count;
  uint32_t played = 0;
  for (; played <= kDemoMaxRecords && DemoReplayState() == kDemoRunning; ++played) DemoReplayFrame(block);
  if (DemoReplayState() != kDemoFinished) FuzzFail("the replay did not finish");
  if (played != frames) FuzzFail("the replay played %u of %u frames", played, frames);
  return 0;
}
