// Input scripts: the parser, then every entry applied frame by frame
// against the simulated cabinet, the debug pad and the touch panel.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cabinet/touch_panel.h"
#include "platform/input_script.h"
#include "tests/fuzz/src/fuzz_cabinet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The touch entries wait for the panel's reader to see them: it runs
  // for the whole process.
  static bool reader = [] {
    FuzzSimBoard();
    TouchPanelStart();
    return true;
  }();
  (void)reader;
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  InputScriptParse(text.data());
  // Frames as the game counts them, then one far step for what is left.
  for (uint64_t frame = 0; frame < 64 && InputScriptPendingCount() > 0; ++frame) InputScriptApply(frame);
  InputScriptApply(UINT64_MAX);
  InputScriptClear();
  return 0;
}
