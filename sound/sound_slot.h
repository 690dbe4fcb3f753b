// A sound bank slot: one cue sheet loaded through the kit, the sound object
// it is attached to, and the known controls of each of its cues.
#pragma once
#include <cstdint>

struct KitCueSheet;
struct KitSoundObject;

enum SoundControlRole : uint8_t {
  kControlPan,     // "2DPan", "3DPan", "Pan"
  kControlVolume,  // "VolRev", "Volume"
  kControlPitch,   // "VolPitch"
  kControlReverb,  // "Reverb"
  kControlFilter,  // "Filter"
  kControlRoles,
};

enum SoundSlotParameter : int32_t {
  kSlotPlain = 0,
  kSlotStreamed = 1,  // waveforms below "sound/streamfiles/"
  kSlotArchive = 2,   // waveforms in the sheet's ".pak" archive
};

// The known control names of one cue by role (null: none); the names belong
// to the loaded sheet.
struct SoundCueControls {
  const char* names[kControlRoles];
};

struct SoundSheetSlot {
  int32_t sheet_id;
  KitCueSheet* sheet;
  KitSoundObject* object;
  SoundCueControls* controls;  // one per cue row
  int32_t cue_count;
  bool owns_object;  // made for this slot alone (no manager objects set)
};

// The sound objects sheets attach to by parameter (0: plain, else
// streamed); while unset (null) each slot makes an object of its own.
void SoundSlotSetObjects(KitSoundObject* plain, KitSoundObject* streamed);

// Loads file (below the data root) into slot; 1 loaded, 0 failed (the slot
// is left free).
int32_t SoundSlotLoad(SoundSheetSlot* slot, int32_t sheet_id, const char* file, int32_t parameter);
void SoundSlotUnload(SoundSheetSlot* slot);
