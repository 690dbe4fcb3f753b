// Cue-sheet files (.csf): one @TBL table whose rows hold the sub-tables of a
// sound bank (cues, synthesizers, sound elements, voice-limit groups and the
// control curves), each opened in place as its own table reader.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sound/tbl_reader.h"

enum { kCueNameSize = 128 };  // a control-name entry, terminated

enum CueSubTable : uint8_t {
  kCueTableCue,
  kCueTableSynth,
  kCueTableElement,
  kCueTableVoiceLimit,
  kCueTableCurve,  // "ISAAC"
  kCueTableCount,
};

enum CueSynthType : uint8_t {
  kSynthElement = 0,   // plays one sound element
  kSynthChildren = 1,  // a list of child synthesizers
};

enum CueElementFormat : uint8_t {
  kElementWave = 0,    // a table whose row 0 holds the waveform
  kElementLayers = 3,  // a table of layer rows
  kElementStream = 5,  // as 0, the audio in a stream file
};

struct CueInfo {
  const char* name;
  uint32_t id;
  const char* synth;
  const char* fourth;
};

// The synthesizer record as the reader fills it, column by column.
struct CueSynth {
  const char* name;
  uint8_t type;
  uint8_t type2;
  const char* target;  // the element's name, or the children one per line
  const char* kit_string;
  float pitch;         // column 5 / 1000: semitones
  int16_t pan;         // column 6: -100 left .. 100 right
  uint16_t values[6];  // columns 7, 9..13
  uint8_t value8;
  float loop;  // column 14 / 1000: 0 never loops
  const char* strings2[2];
  float levels[8];  // columns 22-29; level 0 is the volume
  const char* string30;
  float levels2[8];
  const char* strings8[8];
  const char* string47;
  uint8_t values48[2];
  uint16_t value50;
  int8_t value51;
  float levels3[8];
  float levels4[8];
  uint8_t value74;
  float values75[4];
  float filter[4];
  uint8_t value19;
  float values52[6];
  float fixed[4];
};

struct CueSheet {
  TblRtv* tables[kCueTableCount];
};

// Opens the tables of a sheet in data (which must outlive the sheet); false
// with a line when the top table or a present sub-table is no @TBL table or
// a curve is of an unsupported type.
bool CueSheetOpen(CueSheet* sheet, const void* data, size_t length);
void CueSheetClose(CueSheet* sheet);

uint32_t CueSheetNumCues(const CueSheet* sheet);
bool CueSheetCueByRow(const CueSheet* sheet, int32_t row, CueInfo* out);
bool CueSheetCueById(const CueSheet* sheet, uint32_t id, CueInfo* out);
bool CueSheetCueByName(const CueSheet* sheet, const char* name, CueInfo* out);

bool CueSheetSynth(const CueSheet* sheet, const char* name, CueSynth* out);
// The element's row, or -1.
int32_t CueSheetElementRow(const CueSheet* sheet, const char* name);
uint8_t CueSheetElementFormat(const CueSheet* sheet, int32_t row);
const uint8_t* CueSheetElementData(const CueSheet* sheet, int32_t row, uint32_t* length);
// The element's loop flag: 0 or 1, -1 for a format without one.
int32_t CueSheetElementLoop(const CueSheet* sheet, int32_t row);
// 65535 for an empty name, 0 for an unknown one or without the table.
uint32_t CueSheetVoiceLimit(const CueSheet* sheet, const char* group);

// Curves: row count; a curve's name, control name, graph data.
uint32_t CueSheetNumCurves(const CueSheet* sheet);
const char* CueSheetCurveName(const CueSheet* sheet, uint32_t row);
const char* CueSheetCurveControl(const CueSheet* sheet, uint32_t row);
const uint8_t* CueSheetCurveGraph(const CueSheet* sheet, uint32_t row, uint32_t* length);
// The curve's value at x (0..1): its graph of big-endian u16 {x, y} points
// (65535 = 1), linear between points; x outside the graph takes its ends.
float CueCurveValue(const uint8_t* graph, uint32_t length, float x);

// Control names of the cue of a row, each once in first-seen order, into
// entries of kCueNameSize; the count (at most capacity).
int32_t CueSheetControlNames(const CueSheet* sheet, int32_t row, char (*names)[kCueNameSize], int32_t capacity);
// Does the cue of a row loop (its synthesizer's loop value and its
// elements' loop flags)?
bool CueSheetCueLoops(const CueSheet* sheet, int32_t row);

// The curves a synthesizer uses: the curve table's rows named in its kit
// string (column 4), one per line.
int32_t CueSheetSynthCurves(const CueSheet* sheet, const CueSynth& synth, uint32_t* rows, int32_t capacity);
