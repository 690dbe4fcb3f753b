// Waveforms as the sound kit plays them: the input is the waveform of the
// one element of a sheet made in memory (or its stream file), played by
// the sheet's one cue and mixed for a few periods.
//
// Input: one flag byte (bit 0: the element loops, bit 1: the synthesizer
// loops, bit 2: the element is streamed from a file), then the waveform.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound_kit.h"
#include "tests/fuzz/src/fuzz_support.h"
#include "tools/lib/csf_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const std::vector<uint8_t> wave(data + 1, data + size);
  const bool stream = flags & 4;
  CsfSheet s;
  CsfElement e;
  e.name = "wave";
  e.format = stream ? 5 : 0;
  e.loop = flags & 1;
  if (stream) {
    e.stream_file = "wave.bin";
    FuzzWriteFile(FuzzScratchDir() + "/stream/wave.bin", wave.data(), wave.size());
  } else {
    e.wave = wave;
  }
  s.elements.push_back(e);
  CsfSynth synth;
  synth.name = synth.target = "wave";
  synth.loop_milli = (flags & 2) ? 1000 : 0;
  s.synths.push_back(synth);
  s.cues.push_back({"wave", 1, "wave"});
  const std::vector<uint8_t> bytes = WriteCueSheet(s);

  KitReset();
  KitCueSheet* sheet = KitCueSheet_Create();
  if (stream) KitCueSheet_SetStreamDir(sheet, (FuzzScratchDir() + "/stream").c_str());
  if (!KitCueSheet_SetMemory(sheet, bytes.data(), bytes.size())) FuzzFail("the made sheet does not open");
  KitSoundObject* object = KitSoundObject_Create("fuzz");
  KitSoundObject_Attach(object, sheet);
  KitPlayer* player = KitPlayer_Create(object);
  if (KitPlayer_SetCueByRow(player, sheet, 0)) {
    KitPlayer_Start(player);
    int16_t out[2 * kKitPeriod];
    for (int i = 0; i < 4; ++i) KitMix(out, kKitPeriod);
  }
  KitPlayer_Destroy(player);
  KitSoundObject_Destroy(object);
  KitCueSheet_Destroy(sheet);
  return 0;
}
