/*
 * Turns a sound sheet into nested binary tables. Each section becomes a table of its own, and its
 * finished bytes are stored as one data cell in a row of the top table; a sound element is nested
 * one level deeper, with its wave in a small table inside its row. Cells are mostly addressed by
 * column number, so the order of the AddColumn calls must match the numbers in the Set calls.
 */
#include "tools/lib/csf_writer.h"

#include <cmath>

#include "sound/tbl_reader.h"
#include "tools/lib/tbl_writer.h"

namespace {
const int kSynthColumns = 52;

// Column types of the 52-column synthesizer layout.
uint32_t SynthColumnType(int c) {
  // The synth columns have no names, so position alone ties a type here to the cells that Synths
  // fills; change both together.
  if (c == 0 || c == 3 || c == 4 || c == 20 || c == 21 || c == 30 || (c >= 39 && c <= 47)) return kTblString;
  if (c == 5 || c == 6) return kTblSint16;
  if (c == 7 || (c >= 9 && c <= 14) || c == 16 || c == 17 || c == 50) return kTblUint16;
  if (c == 51) return kTblSint8;
  return kTblUint8;
}

std::vector<uint8_t> Synths(const CsfSheet& s) {
  TblWriter w("SYNTH");
  for (int c = 0; c < kSynthColumns; ++c) w.AddColumn(nullptr, SynthColumnType(c));
  for (const CsfSynth& y : s.synths) {
    uint32_t r = w.AddRow();
    w.SetString(r, 0, y.name.c_str());
    w.SetBits(r, 1, y.type);
    w.SetString(r, 3, y.target.c_str());
    w.SetString(r, 4, y.curves.c_str());
    // The cast keeps the low 16 bits of a signed value: -100 is passed as 65436, which the signed
    // 16-bit column holds as -100.
    w.SetBits(r, 5, uint16_t(y.pitch_milli));
    w.SetBits(r, 6, uint16_t(y.pan));
    w.SetBits(r, 14, y.loop_milli);
    w.SetBits(r, 16, y.filter_hz[0]);
    w.SetBits(r, 17, y.filter_hz[1]);
    w.SetBits(r, 22, y.volume);
    // Fills columns 23 to 29, after the volume in 22, and then 31 to 38; column 30 between them is
    // a string and must not get a number.
    for (int i = 1; i < 8; ++i) w.SetBits(r, 22 + i, 255);
    for (int i = 0; i < 8; ++i) w.SetBits(r, 31 + i, 255);
  }
  return w.Finish();
}

std::vector<uint8_t> Element(const CsfElement& e) {
  TblWriter w("WAVE");
  uint32_t wave = w.AddColumn("wave", kTblVLData);
  uint32_t loop = w.AddColumn("loop", kTblUint8);
  uint32_t file = w.AddColumn("file", kTblString);
  uint32_t r = w.AddRow();
  w.SetData(r, wave, e.wave);
  w.SetBits(r, loop, e.loop);
  w.SetString(r, file, e.stream_file.empty() ? nullptr : e.stream_file.c_str());
  return w.Finish();
}
}  // namespace

std::vector<uint8_t> WriteCueSheet(const CsfSheet& s) {
  TblWriter cue("CUE");
  cue.AddColumn("name", kTblString);
  cue.AddColumn("id", kTblUint32);
  cue.AddColumn("synth", kTblString);
  for (const CsfCue& c : s.cues) {
    uint32_t r = cue.AddRow();
    cue.SetString(r, 0, c.name.c_str());
    cue.SetBits(r, 1, c.id);
    cue.SetString(r, 2, c.synth.c_str());
  }
  TblWriter el("SOUND_ELEMENT");
  el.AddColumn("name", kTblString);
  el.AddColumn("data", kTblVLData);
  el.AddColumn("format", kTblUint8);
  el.AddColumn(nullptr, kTblUint8);
  el.AddColumn(nullptr, kTblUint8);
  el.AddColumn(nullptr, kTblUint32);
  for (const CsfElement& e : s.elements) {
    uint32_t r = el.AddRow();
    el.SetString(r, 0, e.name.c_str());
    el.SetData(r, 1, Element(e));
    el.SetBits(r, 2, e.format);
  }
  TblWriter vl("VOICE_LIMIT_GROUP");
  vl.AddColumn("name", kTblString);
  vl.AddColumn("limit", kTblUint32);
  for (const CsfLimit& l : s.limits) {
    uint32_t r = vl.AddRow();
    vl.SetString(r, 0, l.name.c_str());
    vl.SetBits(r, 1, l.limit);
  }
  TblWriter cv("ISAAC");
  cv.AddColumn("name", kTblString);
  cv.AddColumn("control", kTblString);
  cv.AddColumn("type", kTblUint8);
  cv.AddColumn("graph", kTblVLData);
  cv.AddColumn("default", kTblUint8);
  for (const CsfCurve& c : s.curves) {
    uint32_t r = cv.AddRow();
    cv.SetString(r, 0, c.name.c_str());
    cv.SetString(r, 1, c.control.c_str());
    std::vector<uint8_t> graph;
    for (const auto& p : c.points) {
      // Scales 0..1 to 16 bits and stores x, then y, high byte first, four bytes a point: 0.5
      // gives 32768, bytes 80 00 in hex. Points must stay within 0..1, as higher bits are dropped.
      uint32_t x = uint32_t(std::lround(p.first * 65535.0f));
      uint32_t y = uint32_t(std::lround(p.second * 65535.0f));
      graph.insert(graph.end(), {uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8), uint8_t(y)});
    }
    cv.SetData(r, 3, graph);
  }

  TblWriter top("CSF");
  top.AddColumn("name", kTblString);
  top.AddColumn("kind", kTblUint8);
  top.AddColumn("table", kTblVLData);
  auto add = [&](const char* name, const std::vector<uint8_t>& table) {
    uint32_t r = top.AddRow();
    top.SetString(r, 0, name);
    top.SetData(r, 2, table);
  };
  add("CUE", cue.Finish());
  add("SYNTH", Synths(s));
  add("SOUND_ELEMENT", el.Finish());
  add("VOICE_LIMIT_GROUP", vl.Finish());
  // The curve table is built either way, but its row is added only when the sheet asks for it.
  if (s.with_curves) add("ISAAC", cv.Finish());
  return top.Finish();
}
