// Writer of cue-sheet files (.csf): the top @TBL table and its CUE, SYNTH,
// SOUND_ELEMENT, VOICE_LIMIT_GROUP and ISAAC sub-tables, from a small
// description. Synthesizers are written in the 52-column layout, whose
// filter frequencies (columns 16 and 17) are stored in Hz.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CsfCue {
  std::string name;
  uint32_t id;
  std::string synth;
};

struct CsfSynth {
  std::string name;
  uint8_t type = 0;        // 0 one element, 1 children
  std::string target;      // element name, or children one per line
  std::string curves;      // curve names, one per line
  int16_t pitch_milli = 0; // semitones x 1000
  int16_t pan = 0;         // -100 .. 100
  uint8_t volume = 255;    // level 0
  uint16_t loop_milli = 0; // not 0: loops when its element does
  uint16_t filter_hz[2] = {0, 0};
};

struct CsfElement {
  std::string name;
  uint8_t format = 0;         // 0 in the sheet, 5 streamed
  std::vector<uint8_t> wave;  // the waveform file (header and audio)
  uint8_t loop = 0;
  std::string stream_file;  // format 5: below the sheet's stream directory
};

struct CsfCurve {
  std::string name;     // the parameter it drives: "volume", "pan" or "pitch"
  std::string control;  // the control name the program sets
  std::vector<std::pair<float, float>> points;
};

struct CsfLimit {
  std::string name;
  uint32_t limit;
};

struct CsfSheet {
  std::vector<CsfCue> cues;
  std::vector<CsfSynth> synths;
  std::vector<CsfElement> elements;
  std::vector<CsfLimit> limits;
  std::vector<CsfCurve> curves;
  bool with_curves = true;  // false leaves the "ISAAC" row out
};

std::vector<uint8_t> WriteCueSheet(const CsfSheet& sheet);
