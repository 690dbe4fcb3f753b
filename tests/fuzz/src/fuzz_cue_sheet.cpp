// Cue sheets: the input opened as a sheet, every cue read by row, id and
// name, its synthesizer, elements, voice-limit group, curves and control
// names; every curve's graph evaluated across its range. The input's first
// bytes also go to the curve evaluator as a graph of their own.
#include <cstdint>
#include <cstring>

#include "sound/cue_sheet.h"
#include "tests/fuzz/src/fuzz_support.h"

namespace {
volatile uint64_t g_sink;
const float kXs[] = {-1.0f, 0.0f, 0.25f, 0.5f, 0.999f, 1.0f, 2.0f};

uint64_t Text(const char* s) { return s ? strlen(s) : 0; }

uint64_t Graph(const uint8_t* graph, uint32_t length) {
  uint64_t sum = 0;
  for (float x : kXs) {
    float v = CueCurveValue(graph, length, x);
    // A graph's values are its points' (0 to 1); without a point, x itself.
    bool ok = length < 4 ? v == x : v >= 0.0f && v <= 1.0f + 1e-6f;
    if (!ok) FuzzFail("CueCurveValue at %g of a %u-byte graph gave %g", x, length, v);
    sum += uint64_t(int64_t(v * 1000.0f));
  }
  return sum;
}

uint64_t Element(const CueSheet& sheet, const char* name) {
  int32_t row = CueSheetElementRow(&sheet, name);
  uint32_t length = 0;
  const uint8_t* data = CueSheetElementData(&sheet, row, &length);
  return uint64_t(row) + CueSheetElementFormat(&sheet, row) + uint64_t(CueSheetElementLoop(&sheet, row)) +
         (data && length > 0 ? data[0] + data[length - 1] : 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t sum = Graph(data, uint32_t(size < 64 ? size : 64));
  CueSheet sheet;
  memset(&sheet, 0xA5, sizeof sheet);
  if (!CueSheetOpen(&sheet, data, size)) {
    g_sink = sum;
    return 0;
  }
  uint32_t cues = CueSheetNumCues(&sheet);
  for (int32_t row = -1; row <= int32_t(cues < 64 ? cues : 64); ++row) {
    CueInfo info;
    if (!CueSheetCueByRow(&sheet, row, &info)) continue;
    CueInfo again;
    sum += CueSheetCueById(&sheet, info.id, &again) + Text(info.fourth);
    if (info.name) sum += CueSheetCueByName(&sheet, info.name, &again);
    sum += CueSheetVoiceLimit(&sheet, info.fourth ? info.fourth : "");
    CueSynth synth;
    if (info.synth && CueSheetSynth(&sheet, info.synth, &synth)) {
      sum += Text(synth.name) + Text(synth.kit_string) + Text(synth.string30) + Text(synth.string47);
      if (synth.target) sum += Element(sheet, synth.target);
      uint32_t rows[16];
      int32_t n = CueSheetSynthCurves(&sheet, synth, rows, 16);
      for (int32_t i = 0; i < n; ++i) sum += rows[i];
    }
    char names[8][kCueNameSize];
    int32_t n = CueSheetControlNames(&sheet, row, names, 8);
    for (int32_t i = 0; i < n; ++i) sum += strnlen(names[i], kCueNameSize);
    sum += CueSheetCueLoops(&sheet, row);
  }
  sum += CueSheetVoiceLimit(&sheet, "") + Element(sheet, "");
  uint32_t curves = CueSheetNumCurves(&sheet);
  for (uint32_t row = 0; row <= (curves < 64 ? curves : 64); ++row) {
    sum += Text(CueSheetCurveName(&sheet, row)) + Text(CueSheetCurveControl(&sheet, row));
    uint32_t length = 0;
    const uint8_t* graph = CueSheetCurveGraph(&sheet, row, &length);
    if (graph) sum += Graph(graph, length);
  }
  CueSheetClose(&sheet);
  g_sink = sum;
  return 0;
}
