// The kit's mixer against real time: 33 players, each a looped tone at its
// own pitch and pan, mixed for 10 s of 48 kHz audio per iteration. The ratio
// is CPU time over the 10 s the audio lasts; the output thread needs it far
// below 1.
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_ratio.h"
#include "platform/sound_kit.h"
#include "tools/lib/csf_writer.h"
#include "tools/lib/wave_writer.h"

namespace {
const double kSeconds = 10.0;

std::vector<uint8_t> Sheet() {
  CsfSheet s;
  std::vector<int16_t> tone(2400);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(8000 * std::sin(2 * 3.14159265 * 440.0 * i / 24000));
  s.elements.push_back({"tone", 0, WriteKpsd({24000, 1, kWaveLinear16}, tone), 1, ""});
  CsfSynth y;
  y.name = y.target = "tone";
  y.loop_milli = 1000;
  y.curves = "volume";
  s.synths.push_back(y);
  s.curves.push_back({"volume", "Volume", {{0.0f, 0.0f}, {1.0f, 1.0f}}});
  s.cues.push_back({"tone", 0, "tone"});
  return WriteCueSheet(s);
}

void BM_Mix33Voices(benchmark::State& state) {
  KitReset();
  std::vector<uint8_t> bytes = Sheet();
  KitCueSheet* sheet = KitCueSheet_Create();
  KitCueSheet_SetMemory(sheet, bytes.data(), bytes.size());
  KitSoundObject* object = KitSoundObject_Create("sound_manager");
  KitSoundObject_Attach(object, sheet);
  for (int i = 0; i < kKitPlayers; ++i) {
    KitPlayer* p = KitPlayer_Create(object);
    KitPlayer_SetCueById(p, sheet, 0);
    KitPlayer_SetPitch(p, float(i % 12));
    KitPlayer_SetPan(p, float(i) / kKitPlayers * 2 - 1);
    KitPlayer_SetControl(p, "Volume", 0.5f);
    KitPlayer_Start(p);
  }
  std::vector<int16_t> out(2 * kKitPeriod);
  const uint32_t periods = uint32_t(kSeconds * kKitRate / kKitPeriod);
  for (auto _ : state) {
    for (uint32_t i = 0; i < periods; ++i) KitMix(out.data(), kKitPeriod);
    benchmark::DoNotOptimize(out.data());
  }
  KitSoundObject_Destroy(object);
  KitCueSheet_Destroy(sheet);
}
BENCHMARK(BM_Mix33Voices)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  RatioReporter rep;
  if (!RunBenchmarks(argc, argv, &rep)) return 1;
  auto it = rep.cpu.find("BM_Mix33Voices");
  if (it != rep.cpu.end()) {
    std::printf("\nRatio, CPU time / audio time (below 1 is faster than real time):\n");
    std::printf("  %-46s %6.4f\n", "mixer, 33 voices, 10 s at 48 kHz", it->second / (kSeconds * 1000.0));
  }
  return 0;
}
