// Touch-panel frames: the input is what arrives on the serial line. The
// reader thread takes it from a file in place of the port, and once it has
// judged every whole frame the line holds, the game-side update turns the
// sample into touch input through a calibration taken from the input's end.
#include <sched.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include "cabinet/settings.h"
#include "cabinet/touch_panel.h"
#include "tests/fuzz/src/fuzz_support.h"

namespace {
constexpr int kReaderTimeLimit = 120;

// Whole frames on the line as the reader splits it: a frame starts at a
// head byte and takes the nine bytes after it, whatever they are.
uint32_t WholeFrames(const uint8_t* data, size_t size) {
  uint32_t frames = 0;
  size_t i = 0;
  while (i < size) {
    if (data[i] != kTouchFrameHead) {
      ++i;
      continue;
    }
    if (i + kTouchFrameSize > size) break;
    ++frames;
    i += kTouchFrameSize;
  }
  return frames;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string line = FuzzScratchDir() + "/touch_line";
  FuzzWriteFile(line, data, size);
  // The calibration block: the last 12 bytes when there are enough.
  int16_t* cal = GetTouchCalibration();
  memcpy(cal, kFactoryTouchCalibration, sizeof(int16_t) * kCalibValues);
  if (size >= 12) memcpy(cal, data + size - 12, 12);
  const uint32_t frames = WholeFrames(data, size);
  TouchPanelSetDevicePath(line.c_str());
  TouchPanelStart();
  // Only a reader that never answers fails: a loaded machine may starve the
  // thread for seconds.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kReaderTimeLimit);
  for (;;) {
    TouchReaderCounts c = TouchPanelReaderCounts();
    if (c.accepted + c.rejected >= frames) break;
    if (std::chrono::steady_clock::now() > until)
      FuzzFail("TouchPanel: %u of %u frames judged after %d s", c.accepted + c.rejected, frames, kReaderTimeLimit);
    sched_yield();
  }
  TouchPanelStop();
  for (int i = 0; i < kTouchHoldFrames + 2; ++i) TouchPanelUpdate();
  TouchPanelSetDevicePath(nullptr);
  return 0;
}
