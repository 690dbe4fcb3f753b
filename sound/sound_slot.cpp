/*
 * Ties a cue sheet file to a kit sound object and indexes, by cue row, which known controls each
 * cue has. Objects given to SoundSlotSetObjects are shared by the slots loaded afterwards; a slot
 * loaded while its object is null makes and owns one. SoundSlotUnload undoes a load and also
 * cleans up after a failed one.
 */
#include "sound/sound_slot.h"

#include <cstdio>
#include <cstring>

#include "framework/data_root.h"
#include "platform/sound_kit.h"

namespace {
struct KnownControl {
  const char* name;
  uint8_t role;
};
// In this order: the first equal name gives the role.
const KnownControl kKnownControls[] = {
    {"2DPan", kControlPan},    {"VolRev", kControlVolume}, {"VolPitch", kControlPitch}, {"3DPan", kControlPan},
    {"Reverb", kControlReverb}, {"Filter", kControlFilter}, {"Pan", kControlPan},        {"Volume", kControlVolume},
};
const int32_t kControlCapacity = 16;
KitSoundObject* g_plain;
KitSoundObject* g_streamed;
}  // namespace

void SoundSlotSetObjects(KitSoundObject* plain, KitSoundObject* streamed) {
  g_plain = plain;
  g_streamed = streamed;
}

// Detaches before destroying the sheet, and leaves a shared object alive. The slot ends zeroed
// except for its sheet id.
void SoundSlotUnload(SoundSheetSlot* slot) {
  if (!slot) return;
  if (slot->object) {
    KitSoundObject_Detach(slot->object, slot->sheet);
    if (slot->owns_object) KitSoundObject_Destroy(slot->object);
  }
  KitCueSheet_Destroy(slot->sheet);
  delete[] slot->controls;
  int32_t id = slot->sheet_id;
  memset(slot, 0, sizeof *slot);
  slot->sheet_id = id;
}

int32_t SoundSlotLoad(SoundSheetSlot* slot, int32_t sheet_id, const char* file, int32_t parameter) {
  if (!slot || !file) return 0;
  // Drops any pointers the slot held, so a loaded slot must go through SoundSlotUnload first.
  memset(slot, 0, sizeof *slot);
  slot->sheet_id = sheet_id;
  char path[512];
  if (!DataPath(path, sizeof path, file)) {
    fprintf(stderr, "SoundSlotLoad: path of %s too long\n", file);
    return 0;
  }
  slot->sheet = KitCueSheet_Create();
  KitCueSheet_LoadFile(slot->sheet, path);
  if (KitCueSheet_GetStatus(slot->sheet) != kKitLoaded) {
    fprintf(stderr, "SoundSlotLoad: %s not loaded\n", path);
    SoundSlotUnload(slot);
    return 0;
  }
  if (parameter == kSlotStreamed) {
    char dir[512];
    if (DataPath(dir, sizeof dir, "sound/streamfiles")) KitCueSheet_SetStreamDir(slot->sheet, dir);
  } else if (parameter == kSlotArchive) {
    // No archives are made for this program; the sheet's own waveforms play.
    fprintf(stderr, "SoundSlotLoad: %s: archive sources are not supported\n", path);
  }
  slot->cue_count = KitCueSheet_GetNumCues(slot->sheet);
  // At least one entry, zeroed, so a role without a control reads as null.
  slot->controls = new SoundCueControls[slot->cue_count > 0 ? slot->cue_count : 1]();
  for (int32_t row = 0; row < slot->cue_count; ++row) {
    char names[kControlCapacity][kCueNameSize];
    int32_t n = KitCueSheet_GetControlNames(slot->sheet, row, names, kControlCapacity);
    for (int32_t i = 0; i < n; ++i) {
      for (const KnownControl& k : kKnownControls) {
        if (strcmp(names[i], k.name) == 0) {
          // Points into the static table, not the local names. With both "2DPan" and "3DPan" in a
          // cue, the later one listed wins.
          slot->controls[row].names[k.role] = k.name;
          break;
        }
      }
    }
  }
  // Any nonzero parameter, archive included, takes the streamed object.
  slot->object = parameter != 0 ? g_streamed : g_plain;
  if (!slot->object) {
    slot->object = KitSoundObject_Create(parameter != 0 ? "ssound_manager" : "sound_manager");
    slot->owns_object = true;
  }
  KitSoundObject_Attach(slot->object, slot->sheet);
  return 1;
}
