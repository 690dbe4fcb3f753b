// Demo capture files: the input is a whole file read and checked by
// DemoCaptureRead, then replayed to its end into a scratch input block.
#include <cstdint>
#include <cstring>
#include <string>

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
  DemoSetFileNo(1);
  FuzzWriteFile(FuzzScratchDir() + "/demo_capture/demo_01.bin", data, size);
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
  for (uint32_t i = 0; i <= kDemoMaxRecords && DemoReplayState() == kDemoRunning; ++i) DemoReplayFrame(block);
  if (DemoReplayState() != kDemoFinished) FuzzFail("the replay did not finish");
  return 0;
}
