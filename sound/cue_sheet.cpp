// The cue-sheet reader. Sub-tables are found by name in the top table and
// opened in place; lookups decode cells on each call.
#include "sound/cue_sheet.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// The order matches CueSubTable: index i picks the name searched for, the error text printed and
// the slot in CueSheet::tables, so all of them must change together.
const char* const kSubTableNames[kCueTableCount] = {"CUE", "SYNTH", "SOUND_ELEMENT", "VOICE_LIMIT_GROUP", "ISAAC"};
const char* const kSubTableErrors[kCueTableCount] = {
    "E2006060202A:Failed to create KitAuTblCue.", "E2006060203A:Failed to create KitAuTblSyn.",
    "E2006060204A:Failed to create KitAuTblSdl.", "E2006070301A:Failed to create KitAuTblVoiceLimitGroup.",
    "E2006060205A:Failed to create KitAuTblCurve."};
// The cue's own synthesizer is depth 0, so depths 0 to 8, nine levels, are looked up before a
// branch is dropped.
const int kMaxSynthDepth = 8;  // child lists nest no deeper; a cycle ends here

// Scales a byte to 0..1, so 255 gives 1.0 and 51 gives 0.2.
float Level(const TblRtv* t, uint32_t row, uint32_t column) { return TblRtv_GetUint8(t, row, column) / 255.0f; }
float Milli(const TblRtv* t, uint32_t row, uint32_t column) { return TblRtv_GetUint16(t, row, column) / 1000.0f; }
// Thousandths with a sign, for cells that may go below zero: -500 gives -0.5.
float SMilli(const TblRtv* t, uint32_t row, uint32_t column) { return TblRtv_GetSint16(t, row, column) / 1000.0f; }

// Position of a filter frequency on the log scale of 24 Hz .. 24 kHz.
float FilterPosition(float f) {
  // Clamping first keeps the logarithm defined for 0 and holds the result within 0..1. 240 Hz
  // gives log(10) / log(1000), about 0.333; 2400 Hz gives about 0.667.
  if (f < 24.0f) f = 24.0f;
  if (f > 24000.0f) f = 24000.0f;
  float n = float((std::log(double(f)) - std::log(24.0)) / (std::log(24000.0) - std::log(24.0)));
  // Results within a hair of either end snap to exactly 0 or 1, so rounding in the logarithms
  // leaves no tiny remainder at the limits.
  if (n <= 1.5258789e-5f) return 0.0f;
  if (n >= 0.99998474f) return 1.0f;
  return n;
}

// Copies one row into the record by fixed column numbers. The row must already be in range;
// CueSheetSynth checks it before calling.
void FillSynth(const TblRtv* t, uint32_t r, CueSynth* s) {
  // Clearing first matters for the older layout, whose branch below never sets value74, values75
  // or values52; they stay 0 there.
  memset(s, 0, sizeof *s);
  s->name = TblRtv_GetString(t, r, 0);
  s->type = TblRtv_GetUint8(t, r, 1);
  s->type2 = TblRtv_GetUint8(t, r, 2);
  s->target = TblRtv_GetString(t, r, 3);
  s->kit_string = TblRtv_GetString(t, r, 4);
  s->pitch = SMilli(t, r, 5);
  s->pan = TblRtv_GetSint16(t, r, 6);
  // Column 8 is missing here because it is a single byte, read on its own below.
  const uint32_t six[6] = {7, 9, 10, 11, 12, 13};
  for (int i = 0; i < 6; ++i) s->values[i] = TblRtv_GetUint16(t, r, six[i]);
  s->value8 = TblRtv_GetUint8(t, r, 8);
  s->loop = Milli(t, r, 14);
  s->strings2[0] = TblRtv_GetString(t, r, 20);
  s->strings2[1] = TblRtv_GetString(t, r, 21);
  for (int i = 0; i < 8; ++i) {
    // The two level groups are columns 22-29 and 31-38, with the string of column 30 between them;
    // the eight strings follow in columns 39-46.
    s->levels[i] = Level(t, r, 22 + i);
    s->levels2[i] = Level(t, r, 31 + i);
    s->strings8[i] = TblRtv_GetString(t, r, 39 + i);
  }
  s->string30 = TblRtv_GetString(t, r, 30);
  s->string47 = TblRtv_GetString(t, r, 47);
  s->values48[0] = TblRtv_GetUint8(t, r, 48);
  s->values48[1] = TblRtv_GetUint8(t, r, 49);
  s->value50 = TblRtv_GetUint16(t, r, 50);
  s->value51 = TblRtv_GetSint8(t, r, 51);
  // The column count alone tells the layouts apart. A table with 53 or more columns is read up to
  // column 83 in this branch.
  if (TblRtv_GetNumColumns(t) > 52) {
    for (int i = 0; i < 8; ++i) {
      s->levels3[i] = Level(t, r, 58 + i);
      s->levels4[i] = Level(t, r, 66 + i);
    }
    s->value74 = TblRtv_GetUint8(t, r, 74);
    for (int i = 0; i < 4; ++i) s->values75[i] = Milli(t, r, 75 + i);
    float f1 = Milli(t, r, 16);
    float f2 = Milli(t, r, 17);
    // One nonzero frequency is enough to choose the pair in columns 16 and 17; columns 80-83 are
    // used only when both are zero.
    if (f1 != 0.0f || f2 != 0.0f) {
      s->filter[0] = FilterPosition(f1);
      s->filter[1] = 1.0f;
      s->filter[2] = FilterPosition(f2);
      s->filter[3] = 1.0f;
    } else {
      for (int i = 0; i < 4; ++i) s->filter[i] = Milli(t, r, 80 + i);
    }
    s->value19 = TblRtv_GetUint8(t, r, 19);
    s->values52[0] = SMilli(t, r, 52);
    s->values52[1] = SMilli(t, r, 53);
    s->values52[2] = TblRtv_GetSint16(t, r, 54);
    for (int i = 0; i < 3; ++i) s->values52[3 + i] = SMilli(t, r, 55 + i);
  } else {
    // The older layout keeps its filter frequencies in Hz.
    for (int i = 0; i < 8; ++i) s->levels3[i] = s->levels4[i] = 1.0f;
    s->value19 = 2;
    uint16_t f1 = TblRtv_GetUint16(t, r, 16);
    uint16_t f2 = TblRtv_GetUint16(t, r, 17);
    // Equal frequencies, two zeros included, give the same positions as 24 Hz and 24 kHz would.
    // Otherwise both are converted: 240 and 2400 give about 0.333 and 0.667, each followed by 1.
    if (f1 == f2) {
      s->filter[0] = 0.0f;
      s->filter[1] = s->filter[2] = s->filter[3] = 1.0f;
    } else {
      s->filter[0] = FilterPosition(f1);
      s->filter[1] = 1.0f;
      s->filter[2] = FilterPosition(f2);
      s->filter[3] = 1.0f;
    }
  }
  // These four are constants in either layout; no column feeds them.
  s->fixed[0] = 1.0f;
  s->fixed[1] = 0.0f;
  s->fixed[2] = 2.0f;
  s->fixed[3] = 5.0f;
}

// The caller must have checked the row. A table of only three columns leaves fourth null, so users
// of CueInfo have to allow for that.
bool FillCue(const TblRtv* t, uint32_t row, CueInfo* out) {
  out->name = TblRtv_GetString(t, row, 0);
  out->id = TblRtv_GetUint32(t, row, 1);
  out->synth = TblRtv_GetString(t, row, 2);
  out->fourth = TblRtv_GetNumColumns(t) > 3 ? TblRtv_GetString(t, row, 3) : nullptr;
  return true;
}

// Calls fn(line, length) for each line of a list separated by 10, each cut
// to kCueNameSize - 1 characters.
template <class Fn>
void EachLine(const char* list, Fn fn) {
  // A null list counts as an empty one, so a missing string cell needs no test in the callers.
  if (!list) return;
  while (*list) {
    const char* end = strchr(list, '\n');
    size_t n = end ? size_t(end - list) : strlen(list);
    // The line lives in this call's own buffer, so nested walks don't disturb each other, but fn
    // must copy what it wants to keep after it returns.
    char line[kCueNameSize];
    size_t copy = n < kCueNameSize - 1 ? n : kCueNameSize - 1;
    memcpy(line, list, copy);
    line[copy] = '\0';
    // Empty lines are skipped: "a", an empty line and "b" make two calls, not three.
    if (copy > 0) fn(line);
    // Moves on by the full length, not the cut one, so the tail of an overlong line is not taken
    // for another name.
    list += n;
    if (*list == '\n') ++list;
  }
}

// Collects names into the caller's array without repeats. It does not own the array, and count
// must start at 0.
struct NameList {
  char (*names)[kCueNameSize];
  int32_t capacity;
  int32_t count;
  void Add(const char* name) {
    if (!name || !*name) return;
    for (int32_t i = 0; i < count; ++i) {
      // Only the 127 characters that can be stored are compared, so a longer name still matches
      // its own shortened entry and is not added twice.
      if (strncmp(names[i], name, kCueNameSize - 1) == 0) return;
    }
    // Once the array is full, further new names are dropped without a message.
    if (count >= capacity) return;
    // Entries are 128 bytes: 127 characters and the terminator.
    snprintf(names[count], kCueNameSize, "%s", name);
    ++count;
  }
};

// Walks the synthesizer tree depth first and gathers control names from the curves of each element
// synthesizer it reaches. The shared list removes repeats across branches. Unknown synthesizers
// and other types add nothing, and the walk goes on with the next child.
void SynthControls(const CueSheet* s, const char* synth, int depth, NameList* list) {
  CueSynth rec;
  if (depth > kMaxSynthDepth || !CueSheetSynth(s, synth, &rec)) return;
  if (rec.type == kSynthElement) {
    // At most 16 curves of one synthesizer are considered; those after that are not looked up for
    // control names.
    uint32_t rows[16];
    int32_t n = CueSheetSynthCurves(s, rec, rows, 16);
    for (int32_t i = 0; i < n; ++i) list->Add(CueSheetCurveControl(s, rows[i]));
  } else if (rec.type == kSynthChildren) {
    EachLine(rec.target, [&](const char* child) { SynthControls(s, child, depth + 1, list); });
  }
}

// A synthesizer loops if at least one element synthesizer below it does. Names that can't be
// resolved, invalid types and too deep nesting count as not looping, so one bad child does not
// hide a looping sibling.
bool SynthLoops(const CueSheet* s, const char* synth, int depth) {
  CueSynth rec;
  if (depth > kMaxSynthDepth) return false;
  if (!CueSheetSynth(s, synth, &rec)) {
    fprintf(stderr, "CueSheetCueLoops: E07082200:Can't find child synthesizer '%s'\n", synth ? synth : "");
    return false;
  }
  if (rec.type == kSynthElement) {
    int32_t row = CueSheetElementRow(s, rec.target);
    if (row < 0) {
      fprintf(stderr, "CueSheetCueLoops: E07082203:Can't create Sound Element '%s'\n", rec.target ? rec.target : "");
      return false;
    }
    // Both conditions are needed. The loop value is tested first, which spares opening the
    // element's table when it is 0, and the comparison with 1 makes the -1 of an unsupported
    // format count as no loop.
    return rec.loop != 0.0f && CueSheetElementLoop(s, row) == 1;
  }
  if (rec.type != kSynthChildren) {
    fprintf(stderr, "CueSheetCueLoops: E07082201:Invalid synth type is specified.\n");
    return false;
  }
  bool loops = false;
  // After the first looping child the remaining lines are still split, but the || skips their
  // lookups, and so their error messages too.
  EachLine(rec.target, [&](const char* child) { loops = loops || SynthLoops(s, child, depth + 1); });
  return loops;
}
}  // namespace

bool CueSheetOpen(CueSheet* sheet, const void* data, size_t length) {
  // All slots start null so that CueSheetClose can clean up after a partial open. A sheet that is
  // already open must be closed first, or its readers are lost here.
  memset(sheet, 0, sizeof *sheet);
  TblRtv* top = TblRtv_Create(data, length);
  if (!top) {
    fprintf(stderr, "CueSheetOpen: E2006060201A:Failed to create KitAuTblCsf.\n");
    return false;
  }
  bool ok = true;
  for (int i = 0; i < kCueTableCount && ok; ++i) {
    // In the top table, column 0 holds the sub-table's name and column 2 its bytes.
    int32_t row = TblRtv_SearchString(top, 0, kSubTableNames[i]);
    // An absent table is no error: its slot stays null. Only one that is present but can't be
    // opened fails the sheet.
    if (row < 0 || uint32_t(row) >= TblRtv_GetNumRows(top)) continue;  // absent table
    uint32_t size = 0;
    const uint8_t* sub = TblRtv_GetVLData(top, row, 2, &size);
    sheet->tables[i] = sub ? TblRtv_Create(sub, size) : nullptr;
    if (!sheet->tables[i]) {
      fprintf(stderr, "CueSheetOpen: E2006082500 %s\n", kSubTableErrors[i]);
      ok = false;
    }
  }
  for (uint32_t r = 0; ok && r < CueSheetNumCurves(sheet); ++r) {
    // Column 2 is the curve's type and only 0 is accepted; a single other value rejects the whole
    // sheet, so CueCurveValue needs no type check.
    if (TblRtv_GetUint8(sheet->tables[kCueTableCurve], r, 2) != 0) {
      fprintf(stderr, "CueSheetOpen: E2006122508A:Unsupported CURVE type is specified.\n");
      ok = false;
    }
  }
  // The top reader serves only to find the sub-tables, so it goes on success and failure alike. On
  // failure the sub-tables opened so far are closed as well.
  TblRtv_Destroy(top);
  if (!ok) CueSheetClose(sheet);
  return ok;
}

void CueSheetClose(CueSheet* sheet) {
  for (TblRtv*& t : sheet->tables) {
    TblRtv_Destroy(t);
    // Nulling the slot keeps a second close from destroying the same reader again. The sheet's
    // data stays with the caller.
    t = nullptr;
  }
}

uint32_t CueSheetNumCues(const CueSheet* sheet) { return TblRtv_GetNumRows(sheet->tables[kCueTableCue]); }

bool CueSheetCueByRow(const CueSheet* sheet, int32_t row, CueInfo* out) {
  const TblRtv* t = sheet->tables[kCueTableCue];
  if (!t) {
    fprintf(stderr, "CueSheetCueByRow: E2006060502A:Can not find specified cue. (NO.:%d)\n", row);
    return false;
  }
  if (row < 0 || uint32_t(row) >= TblRtv_GetNumRows(t)) {
    fprintf(stderr, "CueSheetCueByRow: E2006060503A:Can not find specified cue. (NO.:%d)\n", row);
    return false;
  }
  return FillCue(t, uint32_t(row), out);
}

bool CueSheetCueById(const CueSheet* sheet, uint32_t id, CueInfo* out) {
  const TblRtv* t = sheet->tables[kCueTableCue];
  int32_t row = TblRtv_SearchUint32(t, 1, id);
  if (row < 0 || uint32_t(row) >= TblRtv_GetNumRows(t)) {
    fprintf(stderr, "CueSheetCueById: E2006060504A:Can not find specified cue. (ID:%d)\n", int(id));
    return false;
  }
  return FillCue(t, uint32_t(row), out);
}

bool CueSheetCueByName(const CueSheet* sheet, const char* name, CueInfo* out) {
  const TblRtv* t = sheet->tables[kCueTableCue];
  int32_t row = TblRtv_SearchString(t, 0, name);
  if (row < 0 || uint32_t(row) >= TblRtv_GetNumRows(t)) {
    fprintf(stderr, "CueSheetCueByName: E2006060500A:Can not find specified cue. (Name:%s)\n", name ? name : "");
    return false;
  }
  return FillCue(t, uint32_t(row), out);
}

// Finds the row by the name in column 0. On failure out is left untouched, so callers must test
// the result before reading the record.
bool CueSheetSynth(const CueSheet* sheet, const char* name, CueSynth* out) {
  const TblRtv* t = sheet->tables[kCueTableSynth];
  int32_t row = TblRtv_SearchString(t, 0, name);
  if (row < 0 || uint32_t(row) >= TblRtv_GetNumRows(t)) {
    fprintf(stderr, "CueSheetSynth: E2006060509A:Can not find specified Synth. (Name:%s)\n", name ? name : "");
    return false;
  }
  FillSynth(t, uint32_t(row), out);
  return true;
}

// The row returned here is what the format, data and loop functions below expect; they don't check
// it themselves, so -1 must be caught first.
int32_t CueSheetElementRow(const CueSheet* sheet, const char* name) {
  const TblRtv* t = sheet->tables[kCueTableElement];
  int32_t row = TblRtv_SearchString(t, 0, name);
  if (row < 0 || uint32_t(row) >= TblRtv_GetNumRows(t)) {
    fprintf(stderr, "CueSheetElementRow: E2006060507A:Can not find specified Sound Element. (Name:%s)\n",
            name ? name : "");
    return -1;
  }
  return row;
}

uint8_t CueSheetElementFormat(const CueSheet* sheet, int32_t row) {
  return TblRtv_GetUint8(sheet->tables[kCueTableElement], uint32_t(row), 2);
}

const uint8_t* CueSheetElementData(const CueSheet* sheet, int32_t row, uint32_t* length) {
  return TblRtv_GetVLData(sheet->tables[kCueTableElement], uint32_t(row), 1, length);
}

int32_t CueSheetElementLoop(const CueSheet* sheet, int32_t row) {
  uint8_t format = CueSheetElementFormat(sheet, row);
  if (format != kElementWave && format != kElementLayers && format != kElementStream) {
    fprintf(stderr, "CueSheetElementLoop: E07082901:Can not get loop flag from this format:%d.\n", format);
    return -1;
  }
  uint32_t length = 0;
  const uint8_t* data = CueSheetElementData(sheet, row, &length);
  TblRtv* t = data ? TblRtv_Create(data, length) : nullptr;
  // Element data that is missing or no table reads as not looping, not as an error.
  if (!t) return 0;
  uint32_t rows = TblRtv_GetNumRows(t);
  int32_t flag = 0;
  if (format == kElementLayers) {
    // Only the first two layer rows are looked at; a nonzero flag in either one makes the element
    // loop.
    for (uint32_t r = 0; r < rows && r < 2; ++r) {
      if (TblRtv_GetUint8(t, r, 3) != 0) flag = 1;
    }
  } else {
    for (uint32_t r = 0; r < rows; ++r) {
      flag = TblRtv_GetUint8(t, r, 1);
      // Stops at the first 1, since a later row would overwrite it: flags 0, 1, 0 give 1. Without
      // a 1 the last row's flag is returned, and an empty table gives 0.
      if (flag == 1) break;
    }
  }
  TblRtv_Destroy(t);
  return flag;
}

uint32_t CueSheetVoiceLimit(const CueSheet* sheet, const char* group) {
  // Tested before the table, so a synthesizer with no group gets 65535 even in a sheet that has no
  // voice-limit table.
  if (!group || !*group) return 65535;
  const TblRtv* t = sheet->tables[kCueTableVoiceLimit];
  if (!t) {
    fprintf(stderr, "CueSheetVoiceLimit: E2006073101A:No Voice Limit Group. (name:%s)\n", group);
    return 0;
  }
  int32_t row = TblRtv_SearchString(t, 0, group);
  if (row < 0 || uint32_t(row) >= TblRtv_GetNumRows(t)) return 0;
  return TblRtv_GetUint32(t, uint32_t(row), 1);
}

uint32_t CueSheetNumCurves(const CueSheet* sheet) { return TblRtv_GetNumRows(sheet->tables[kCueTableCurve]); }
const char* CueSheetCurveName(const CueSheet* sheet, uint32_t row) {
  return TblRtv_GetString(sheet->tables[kCueTableCurve], row, 0);
}
const char* CueSheetCurveControl(const CueSheet* sheet, uint32_t row) {
  return TblRtv_GetString(sheet->tables[kCueTableCurve], row, 1);
}
const uint8_t* CueSheetCurveGraph(const CueSheet* sheet, uint32_t row, uint32_t* length) {
  return TblRtv_GetVLData(sheet->tables[kCueTableCurve], row, 3, length);
}

float CueCurveValue(const uint8_t* graph, uint32_t length, float x) {
  // Each point takes four bytes and a trailing partial point is ignored. With no whole point the
  // curve passes x through unchanged.
  uint32_t points = graph ? length / 4 : 0;
  if (points == 0) return x;
  auto px = [&](uint32_t i) { return ((graph[4 * i] << 8) | graph[4 * i + 1]) / 65535.0f; };
  auto py = [&](uint32_t i) { return ((graph[4 * i + 2] << 8) | graph[4 * i + 3]) / 65535.0f; };
  if (x <= px(0)) return py(0);
  for (uint32_t i = 1; i < points; ++i) {
    // Takes the first point at or beyond x, so the points must be in rising x order. With points
    // (0, 0) and (0.2, 1), x = 0.1 lies halfway and gives 0.5. Where two points share an x, that
    // exact x takes the first one's value.
    if (x <= px(i)) {
      float span = px(i) - px(i - 1);
      float t = span > 0.0f ? (x - px(i - 1)) / span : 1.0f;
      return py(i - 1) + (py(i) - py(i - 1)) * t;
    }
  }
  return py(points - 1);
}

int32_t CueSheetSynthCurves(const CueSheet* sheet, const CueSynth& synth, uint32_t* rows, int32_t capacity) {
  const TblRtv* t = sheet->tables[kCueTableCurve];
  int32_t n = 0;
  if (!t) return 0;
  EachLine(synth.kit_string, [&](const char* curve) {
    int32_t row = TblRtv_SearchString(t, 0, curve);
    // Names without a curve row are skipped silently, and matches beyond capacity are not stored,
    // so the count is exactly the number of valid entries in rows. A curve named twice appears
    // twice.
    if (row >= 0 && uint32_t(row) < TblRtv_GetNumRows(t) && n < capacity) rows[n++] = uint32_t(row);
  });
  return n;
}

// An invalid row gives 0 and leaves names untouched. The names are copied into the caller's
// entries.
int32_t CueSheetControlNames(const CueSheet* sheet, int32_t row, char (*names)[kCueNameSize], int32_t capacity) {
  CueInfo cue;
  if (!CueSheetCueByRow(sheet, row, &cue)) return 0;
  NameList list{names, capacity, 0};
  SynthControls(sheet, cue.synth, 0, &list);
  return list.count;
}

bool CueSheetCueLoops(const CueSheet* sheet, int32_t row) {
  CueInfo cue;
  // The lookup must come first, because cue is filled only when it succeeds; a bad row therefore
  // reads as not looping.
  return CueSheetCueByRow(sheet, row, &cue) && SynthLoops(sheet, cue.synth, 0);
}
