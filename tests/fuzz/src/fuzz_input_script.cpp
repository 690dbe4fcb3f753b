// Input scripts: the file read, the parser, then every entry applied frame
// by frame against the simulated cabinet, the debug pad and the touch
// panel.
#include <cstdint>
#include <cstring>
#include <string>

#include "cabinet/touch_panel.h"
#include "platform/input_script.h"
#include "tests/fuzz/src/fuzz_cabinet.h"
#include "tests/fuzz/src/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The touch entries wait for the panel's reader to see them: it runs
  // for the whole process.
  static bool reader = [] {
    FuzzSimBoard();
    TouchPanelStart();
    return true;
  }();
  (void)reader;
  static const std::string path = FuzzScratchDir() + "/input_script.txt";
  FuzzWriteFile(path, data, size);
  // A NUL byte, or more bytes than a script may have, is refused whole;
  // anything else loads.
  bool refusable = memchr(data, 0, size) != nullptr || size > kInputScriptMaxBytes;
  if (!InputScriptLoad(path.c_str())) {
    if (!refusable) FuzzFail("InputScriptLoad refused a file of %zu bytes", size);
    return 0;
  }
  if (refusable) FuzzFail("InputScriptLoad took a file with a NUL byte or of %zu bytes", size);
  // Frames as the game counts them, then one far step for what is left.
  for (uint64_t frame = 0; frame < 64 && InputScriptPendingCount() > 0; ++frame) InputScriptApply(frame);
  InputScriptApply(UINT64_MAX);
  InputScriptClear();
  return 0;
}
