// Material motions: reading, the work copy and the per-frame apply.
#include "renderlib/scene/zv_matanim.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_keys.h"
#include "renderlib/scene/zv_motion.h"

namespace {

const uint32_t kFormatMask = kZvKeyFormatMask;
enum : uint32_t { kStep = kZvKeyStep, kLinear = kZvKeyLinear, kBezier = kZvKeyBezier, kHermite = kZvKeyHermite,
                  kWindow = kZvKeyWindow };

// Rounds up to a multiple of 8: 13 becomes 20 & ~7 = 16, while 16 becomes 23 & ~7 = 16 and stays
// as it is.
size_t Align8(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }

// A negative count becomes 0, for which the interpolators write nothing.
uint32_t KeyCount(const zvMaterialTrack* t) { return static_cast<uint32_t>(t->keyCount > 0 ? t->keyCount : 0); }

// The cast checks nothing, so callers use it after TrackFrame has accepted the track for the size
// of K.
template <class K>
const K* KeysOf(const zvMaterialTrack* t) {
  return static_cast<const K*>(t->keys);
}

// Declared ahead because TrackFrame needs it, while its definition further down relies on the id
// tests in between.
uint32_t KeySize(uint32_t word0, uint32_t word1);

// The wrapped track frame, or false when the track is not evaluated. Keys
// of size bytes are read only when the reader checked at least that much
// per key for this track.
bool TrackFrame(float* tf, const zvMaterialTrack* t, float frame, uint32_t size) {
  *tf = frame;
  // KeySize gives 0 for an id and format that do not go together, which is below any size asked
  // for, so such a track is refused here and its keys are not touched.
  if (t->keyCount < 1 || !t->keys || KeySize(t->word0, t->word1) < size) return false;
  return zvWrapMotionFrame(tf, t->word1, t->rangeStart, t->rangeEnd, frame) != 0;
}

// ---------------------------------------------------------------------------
// What a motion needs of material i.

enum : uint32_t { kNeedRecord = 1, kNeedColor = 2, kNeedTextures = 4 };

// The ids whose target lies in the colour block; they decide which blocks are copied, which write
// path ApplyTrack takes and which key formats KeySize allows.
bool IsColorId(uint32_t id) {
  switch (id) {
    case kZvMatDiffuseR: case kZvMatDiffuseG: case kZvMatDiffuseB: case kZvMatDiffuseRGB: case kZvMatDiffuseA:
    case kZvMatSpecularR: case kZvMatSpecularG: case kZvMatSpecularB: case kZvMatSpecularRGB:
    case kZvMatSpecularLevel: case kZvMatShininess: case kZvMatAmbientR: case kZvMatAmbientG:
    case kZvMatAmbientB: case kZvMatAmbientRGB:
      return true;
    default:
      return false;
  }
}

bool IsTextureId(uint32_t id) {
  return id == kZvMatTexIndex || id == kZvMatTexEnv || id == kZvMatTexOffsetU || id == kZvMatTexOffsetV ||
         id == kZvMatTexOffsetUV;
}

bool IsOffsetId(uint32_t id) { return id == kZvMatTexOffsetU || id == kZvMatTexOffsetV || id == kZvMatTexOffsetUV; }

// The low 8 bits of word0 are not part of the id. KeySize applies the same mask, so both classify
// a track alike.
uint32_t ParamId(const zvMaterialTrack& t) { return t.word0 & 0xFFFFFF00u; }

// Collects the needs of every track aimed at this material, whether or not its format can be
// evaluated. Colour and texture needs bring the record along, because the pointer to a copied
// block has to be stored in a copied record; otherwise the object's own record would have to
// change.
uint32_t NeedsOf(const zvMaterialMotion* motion, int32_t material) {
  uint32_t needs = 0;
  for (int32_t k = 0; k < motion->trackCount; ++k) {
    const zvMaterialTrack& t = motion->tracks[k];
    if (t.material != material) continue;
    const uint32_t id = ParamId(t);
    if (IsColorId(id)) needs |= kNeedRecord | kNeedColor;
    if (IsTextureId(id)) needs |= kNeedRecord | kNeedTextures;
    // The value is a field of the record itself, so no further block is needed.
    if (id == kZvMatValue) needs |= kNeedRecord;
  }
  return needs;
}

// True when some track drives U, V or both on this texture entry. Copy uses it to choose the
// entries whose flag word it changes.
bool OffsetAnimated(const zvMaterialMotion* motion, int32_t material, int32_t texture) {
  for (int32_t k = 0; k < motion->trackCount; ++k) {
    const zvMaterialTrack& t = motion->tracks[k];
    if (t.material == material && t.texture == texture && IsOffsetId(ParamId(t))) return true;
  }
  return false;
}

bool IsMaterialMotion(const zvMaterialMotion* m) { return (m->flags & 0x1F) == kZvMotionKindMaterial; }

// Sizes are returned as 32-bit counts: the largest 8-aligned one.
const size_t kMaxCopyBytes = 0xFFFFFFF8u;

// State of one layout pass. used stays a multiple of 8 and never exceeds kMaxCopyBytes, so every
// block starts at an 8-aligned offset from dst. Once failed is set, Place hands out nothing more.
struct Cursor {
  uint8_t* dst;  // null while measuring
  size_t used;
  bool failed;  // the copy would pass kMaxCopyBytes
};

// size bytes of the copy from src; null while measuring and once the copy
// would pass kMaxCopyBytes.
void* Place(Cursor* c, const void* src, size_t size) {
  // Comparing with the room left, rather than adding size to used, keeps a huge size from wrapping
  // past the test. As the limit is itself a multiple of 8, rounding up afterwards cannot pass it
  // either.
  if (c->failed || size > kMaxCopyBytes - c->used) {
    c->failed = true;
    return nullptr;
  }
  // The offset moves on in the measuring pass too, so both passes give each block the same place.
  size_t at = c->used;
  c->used = Align8(c->used + size);
  if (!c->dst) return nullptr;
  if (src && size) memcpy(c->dst + at, src, size);
  return c->dst + at;
}

// A negative count is taken as 0 entries, and the kind picks the entry layout.
size_t TexBytes(int kind, int32_t count) {
  return (kind == 2 ? sizeof(zvTexEntry2) : sizeof(zvTexEntry1)) * static_cast<size_t>(count > 0 ? count : 0);
}

// Lays out (and with c->dst writes) the work copy.
size_t Copy(Cursor* c, const zvObject* obj, const zvMaterialMotion* motion) {
  // The layout is the object, its material entries, then for each material the record, colour
  // block and texture entries. Measuring and writing must make the same Place calls in the same
  // order, so what to place is decided from the source object and the motion, not from the
  // pointers Place returns.
  zvObject* h = static_cast<zvObject*>(Place(c, obj, sizeof(zvObject)));
  const int32_t count = obj->materialCount;
  zvMaterial* entries = static_cast<zvMaterial*>(Place(c, obj->materials, sizeof(zvMaterial) * count));
  if (h) h->materials = count > 0 ? entries : nullptr;
  // With a motion of another kind the copy ends here: the entries are duplicated, but their
  // records are still the object's.
  if (motion && !IsMaterialMotion(motion)) return c->used;
  for (int32_t i = 0; i < count; ++i) {
    const zvMaterial& src = obj->materials[i];
    const int kind = zvMaterialKindOf(src.kind);
    // Such an entry stays as it was copied, still holding the source's record pointer.
    if (kind == 0 || !src.record) continue;
    // Without a motion every block is copied; with one, only what its tracks can write.
    const uint32_t needs = motion ? NeedsOf(motion, i) : (kNeedRecord | kNeedColor | kNeedTextures);
    if (!(needs & kNeedRecord)) continue;
    if (kind == 1) {
      const zvMaterialKind1* s = src.kind1;
      zvMaterialKind1* r = static_cast<zvMaterialKind1*>(Place(c, s, sizeof *s));
      zvColorBlock* color = (needs & kNeedColor) && s->color
                                ? static_cast<zvColorBlock*>(Place(c, s->color, sizeof(zvColorBlock)))
                                : nullptr;
      zvTexEntry1* tex = (needs & kNeedTextures) && s->textures && s->texCount > 0
                             ? static_cast<zvTexEntry1*>(Place(c, s->textures, TexBytes(1, s->texCount)))
                             : nullptr;
      // While measuring, r and entries are null, so nothing may be linked up; the sizes have been
      // counted by now.
      if (!r) continue;
      // The copied entry now leads to the copied record. Blocks that were not copied keep the
      // object's pointers, and OwnedOf later tells the two apart by that.
      entries[i].kind1 = r;
      if (color) r->color = color;
      if (tex) {
        r->textures = tex;
        // Only entries with an animated offset lose this bit, and only when a motion is given.
        // Restore does not write coordFlags, so the change lasts as long as the copy does.
        for (int32_t t = 0; motion && t < s->texCount; ++t)
          if (OffsetAnimated(motion, i, t)) tex[t].coordFlags &= ~0x40000000u;
      }
    } else {
      // The same steps for the other record layout; here the bit cleared for animated offsets is
      // in role.
      const zvMaterialKind2* s = src.kind2;
      zvMaterialKind2* r = static_cast<zvMaterialKind2*>(Place(c, s, sizeof *s));
      zvColorBlock* color = (needs & kNeedColor) && s->color
                                ? static_cast<zvColorBlock*>(Place(c, s->color, sizeof(zvColorBlock)))
                                : nullptr;
      zvTexEntry2* tex = (needs & kNeedTextures) && s->textures && s->texCount > 0
                             ? static_cast<zvTexEntry2*>(Place(c, s->textures, TexBytes(2, s->texCount)))
                             : nullptr;
      if (!r) continue;
      entries[i].kind2 = r;
      if (color) r->color = color;
      if (tex) {
        r->textures = tex;
        for (int32_t t = 0; motion && t < s->texCount; ++t)
          if (OffsetAnimated(motion, i, t)) tex[t].role &= ~0x40000000u;
      }
    }
  }
  return c->used;
}

// ---------------------------------------------------------------------------
// Which blocks of material i the copy owns (the same test for restore and
// apply): a block is written only when it is not the object's.

struct Owned {
  int kind;
  bool record, color, textures;
  // The smaller of the two texture counts, so that an index below it is valid in the copy and in
  // the object.
  int32_t texCount;
};

// Ownership is worked out from pointers alone: a block belongs to the copy when its address
// differs from the one in the object. The object passed must therefore be the one the copy was
// made from.
Owned OwnedOf(const zvObject* copy, const zvObject* obj, int32_t i) {
  Owned o = {0, false, false, false, 0};
  const zvMaterial& cm = copy->materials[i];
  const zvMaterial& om = obj->materials[i];
  o.kind = zvMaterialKindOf(cm.kind);
  // A material of unknown or different kind, with no record or with a shared one, reports nothing
  // as owned, and so is neither restored nor animated.
  if (o.kind == 0 || o.kind != zvMaterialKindOf(om.kind) || !cm.record || cm.record == om.record) return o;
  o.record = true;
  if (o.kind == 1) {
    // The object's block must exist as well, because Restore reads from it.
    o.color = cm.kind1->color && cm.kind1->color != om.kind1->color && om.kind1->color;
    o.textures = cm.kind1->textures && cm.kind1->textures != om.kind1->textures && om.kind1->textures;
    o.texCount = cm.kind1->texCount < om.kind1->texCount ? cm.kind1->texCount : om.kind1->texCount;
  } else {
    o.color = cm.kind2->color && cm.kind2->color != om.kind2->color && om.kind2->color;
    o.textures = cm.kind2->textures && cm.kind2->textures != om.kind2->textures && om.kind2->textures;
    o.texCount = cm.kind2->texCount < om.kind2->texCount ? cm.kind2->texCount : om.kind2->texCount;
  }
  return o;
}

// Callers pass a kind of 1 or 2 taken from OwnedOf; anything but 1 is read through the second
// layout.
zvColorBlock* ColorOf(const zvMaterial& m, int kind) { return kind == 1 ? m.kind1->color : m.kind2->color; }
uint32_t* ValueOf(const zvMaterial& m, int kind) { return kind == 1 ? &m.kind1->value : &m.kind2->value; }

// Resets the animated fields of material i to the object's values. Without this, a track that
// yields nothing at the new frame would leave the previous frame's result behind, and the in-place
// specular scaling of kind 1 would build up from call to call.
void Restore(zvObject* copy, const zvObject* obj, int32_t i) {
  const Owned o = OwnedOf(copy, obj, i);
  if (!o.record) return;
  const zvMaterial& cm = copy->materials[i];
  const zvMaterial& om = obj->materials[i];
  *ValueOf(cm, o.kind) = *ValueOf(om, o.kind);
  if (o.color) {
    zvColorBlock* d = ColorOf(cm, o.kind);
    const zvColorBlock* s = ColorOf(om, o.kind);
    memcpy(d->ambient, s->ambient, sizeof d->ambient);
    memcpy(d->diffuse, s->diffuse, sizeof d->diffuse);
    memcpy(d->specular, s->specular, sizeof d->specular);
    d->specularAlpha = s->specularAlpha;
    d->shininess = s->shininess;
    if (o.kind == 2) d->colorMaterialMode = s->colorMaterialMode;  // the word at +72
  }
  if (o.textures) {
    // Only fields that texture tracks write are put back; the flag word changed by Copy is left
    // alone.
    for (int32_t t = 0; t < o.texCount; ++t) {
      if (o.kind == 1) {
        zvTexEntry1& d = cm.kind1->textures[t];
        const zvTexEntry1& s = om.kind1->textures[t];
        d.texture = s.texture;
        d.offsetU = s.offsetU;
        d.offsetV = s.offsetV;
        memcpy(d.envColor, s.envColor, sizeof d.envColor);
      } else {
        zvTexEntry2& d = cm.kind2->textures[t];
        const zvTexEntry2& s = om.kind2->textures[t];
        d.texture = s.texture;
        d.offsetU = s.offsetU;
        d.offsetV = s.offsetV;
        d.envFactor = s.envFactor;
      }
    }
  }
}

// Evaluates one track and stores the result in the copy. f has already been wrapped by the
// motion's range, and the evaluator wraps it again by the track's own. When evaluation returns 0,
// the restored value stands.
void ApplyTrack(zvObject* copy, const zvObject* obj, const zvMaterialTrack& t, float f) {
  const int32_t i = t.material;
  // The material index comes from the file and is not checked while reading, so it is tested here
  // against both arrays that OwnedOf indexes.
  if (i < 0 || i >= copy->materialCount || i >= obj->materialCount) return;
  const Owned o = OwnedOf(copy, obj, i);
  const uint32_t id = ParamId(t);
  const zvMaterial& m = copy->materials[i];
  if (IsColorId(id)) {
    // Without an owned colour block the target is absent or belongs to the object, which must not
    // be changed.
    if (!o.color) return;
    zvColorBlock* c = ColorOf(m, o.kind);
    float x, v[3];
    switch (id) {
      case kZvMatAmbientRGB:
      case kZvMatDiffuseRGB:
      case kZvMatSpecularRGB: {
        if (!zvEvalMaterialTrackVector(v, &t, f)) return;
        float* dst = id == kZvMatAmbientRGB ? c->ambient : id == kZvMatDiffuseRGB ? c->diffuse : c->specular;
        // Copies three floats, so the fourth component, such as the alpha set by a diffuse A
        // track, is kept.
        memcpy(dst, v, sizeof v);
        return;
      }
      default:
        break;
    }
    if (!zvEvalMaterialTrackScalar(&x, &t, f)) return;
    switch (id) {
      case kZvMatAmbientR: c->ambient[0] = x; break;
      case kZvMatAmbientG: c->ambient[1] = x; break;
      case kZvMatAmbientB: c->ambient[2] = x; break;
      case kZvMatDiffuseR: c->diffuse[0] = x; break;
      case kZvMatDiffuseG: c->diffuse[1] = x; break;
      case kZvMatDiffuseB: c->diffuse[2] = x; break;
      case kZvMatDiffuseA: c->diffuse[3] = x; break;
      case kZvMatSpecularR: c->specular[0] = x; break;
      case kZvMatSpecularG: c->specular[1] = x; break;
      case kZvMatSpecularB: c->specular[2] = x; break;
      case kZvMatSpecularLevel:
        // For kind 1 the level multiplies the specular colour already in the copy, so track order
        // matters: 0.5 with a level of 0.5 becomes 0.25, but a specular track later in the list
        // overwrites that result unscaled. Kind 2 keeps the level in a field of its own.
        if (o.kind == 1) {
          for (float& s : c->specular) s *= x;
        } else {
          c->specularLevel = x;
        }
        break;
      // Maps the track value exponentially to 2^(10x + 2): 0 gives 4, 0.5 gives 128 and 1 gives
      // 4096.
      case kZvMatShininess: c->shininess = static_cast<float>(std::exp2(10.0 * x + 2.0)); break;
      default: break;
    }
    return;
  }
  if (IsTextureId(id)) {
    if (!o.textures || t.texture < 0 || t.texture >= o.texCount) return;
    // Owned textures imply kind 1 or 2, so exactly one of t1 and t2 is set and the choices below
    // need no further null test.
    zvTexEntry1* t1 = o.kind == 1 ? &m.kind1->textures[t.texture] : nullptr;
    zvTexEntry2* t2 = o.kind == 2 ? &m.kind2->textures[t.texture] : nullptr;
    float x, uv[2];
    uint32_t index;
    switch (id) {
      case kZvMatTexIndex:
        if (!zvEvalMaterialTrackIndex(&index, &t, f)) return;
        (t1 ? t1->texture : t2->texture) = index;
        return;
      case kZvMatTexEnv:
        if (!zvEvalMaterialTrackScalar(&x, &t, f)) return;
        // Kind 1 has a colour here, so the one value goes to its first three components; kind 2
        // has a single factor.
        if (t1)
          t1->envColor[0] = t1->envColor[1] = t1->envColor[2] = x;
        else
          t2->envFactor = x;
        return;
      case kZvMatTexOffsetU:
        if (!zvEvalMaterialTrackScalar(&x, &t, f)) return;
        (t1 ? t1->offsetU : t2->offsetU) = x;
        return;
      case kZvMatTexOffsetV:
        if (!zvEvalMaterialTrackScalar(&x, &t, f)) return;
        (t1 ? t1->offsetV : t2->offsetV) = x;
        return;
      case kZvMatTexOffsetUV:
        if (!zvEvalMaterialTrackPair(uv, &t, f)) return;
        (t1 ? t1->offsetU : t2->offsetU) = uv[0];
        (t1 ? t1->offsetV : t2->offsetV) = uv[1];
        return;
      default:
        return;
    }
  }
  if (id == kZvMatValue && o.record) {
    uint32_t v;
    // A window track returns 0 outside its window, although it sets v to 0, so the object's value
    // remains there instead of being replaced by 0.
    if (zvEvalMaterialTrackInt(&v, &t, f)) *ValueOf(m, o.kind) = v;
  }
}

// ---------------------------------------------------------------------------
// Reading.

void* BuildMaterialMotion(zvReader* r, uint32_t at) {
  zvFileMaterialMotion h;
  if (!zvReaderCopy(r, &h, at, sizeof h, "material motion header")) return nullptr;
  // The result is built in a local and stored at the end only if there is storage, so the checks
  // below run the same way when out or tracks is null.
  zvMaterialMotion* out = static_cast<zvMaterialMotion*>(zvReaderTake(r, sizeof(zvMaterialMotion)));
  // A negative track count is read as an empty motion.
  zvMaterialMotion m = {h.flags, h.start, h.end, h.trackCount > 0 ? h.trackCount : 0, nullptr};
  uint32_t tracksAt = 0;
  bool present = zvReaderPointer(r, at + offsetof(zvFileMaterialMotion, tracks), &tracksAt, "material tracks");
  if (r->failed) return nullptr;
  if (m.trackCount > 0) {
    if (!present) return zvReaderFail(r, "%d material tracks but no pointer", m.trackCount), nullptr;
    // The whole array of 40-byte track records is checked before the loop reads any of them.
    if (!zvReaderSpan(r, tracksAt, m.trackCount, 40, 4, "material tracks")) return nullptr;
    zvMaterialTrack* tracks =
        static_cast<zvMaterialTrack*>(zvReaderTake(r, sizeof(zvMaterialTrack) * static_cast<size_t>(m.trackCount)));
    m.tracks = tracks;
    for (int32_t i = 0; i < m.trackCount && !r->failed; ++i) {
      // Records are 40 bytes apart: with tracksAt at 0x100, track 2 starts at 0x150.
      const uint32_t e = tracksAt + 40u * i;
      zvFileMaterialTrack f;
      zvReaderCopy(r, &f, e, sizeof f, "material track");
      zvMaterialTrack t;
      memset(&t, 0, sizeof t);
      t.word0 = f.word0;
      t.word1 = f.word1;
      t.material = f.material;
      t.texture = f.texture;
      t.rangeStart = f.rangeStart;
      t.rangeEnd = f.rangeEnd;
      memcpy(t.word20, f.word20, sizeof t.word20);
      t.keyCount = f.keyCount > 0 ? f.keyCount : 0;
      t.reserved = f.reserved;
      uint32_t keys = 0;
      bool hasKeys = zvReaderPointer(r, e + offsetof(zvFileMaterialTrack, keys), &keys, "material keys");
      if (r->failed) break;
      // A size of 0 marks a track that no evaluator will accept, since each asks TrackFrame for at
      // least 8 bytes. Such a track is kept, and its keys may be missing, because they are never
      // read.
      const uint32_t size = zvMaterialTrackKeySize(f.word0, f.word1);
      if (size) {
        if (f.keyCount < 1) {
          zvReaderFail(r, "material track %d has no keys", i);
          break;
        }
        if (!hasKeys) {
          zvReaderFail(r, "material track %d: %d keys but no pointer", i, f.keyCount);
          break;
        }
        // Checks keyCount keys of the very size that TrackFrame later compares with, which is what
        // lets the evaluators read them without tests of their own.
        if (!zvReaderSpan(r, keys, f.keyCount, size, 4, "material keys")) break;
      }
      t.keys = hasKeys ? zvReaderLeaf(r, keys) : nullptr;
      if (tracks) tracks[i] = t;
    }
  }
  // Catches the breaks out of the loop, so a motion with only some of its tracks read is never
  // returned.
  if (r->failed) return nullptr;
  if (out) *out = m;
  return out;
}

}  // namespace

uint32_t zvMaterialTrackKeySize(uint32_t word0, uint32_t word1) { return KeySize(word0, word1); }

namespace {

// Bytes per key for an id and format, or 0 when the pair cannot be evaluated. The reader and
// TrackFrame both depend on it, so it must match the layout each evaluator reads: a linear RGB key
// is a frame and three values, 16 bytes, and a UV key is 12. A format added to an evaluator has no
// effect until it has a size here.
uint32_t KeySize(uint32_t word0, uint32_t word1) {
  const uint32_t id = word0 & 0xFFFFFF00u, format = word1 & kFormatMask;
  switch (id) {
    case kZvMatAmbientRGB:
    case kZvMatDiffuseRGB:
    case kZvMatSpecularRGB:
      return (format == kStep || format == kLinear) ? 16 : 0;
    case kZvMatTexOffsetUV:
      return (format == kStep || format == kLinear) ? 12 : 0;
    case kZvMatTexIndex:
      // An index cannot be blended, so only step keys are accepted.
      return format == kStep ? 8 : 0;
    case kZvMatValue:
      return (format == kStep || format == kLinear || format == kWindow) ? 8 : 0;
    default:
      break;
  }
  // What remains are the single-float colour and texture ids, which also allow the two curve
  // formats.
  if (!IsColorId(id) && !IsTextureId(id)) return 0;
  switch (format) {
    case kStep:
    case kLinear:
      return 8;
    case kBezier:
      return 24;
    case kHermite:
      return 16;
    default:
      return 0;
  }
}

}  // namespace

// Returns 1 with *out written, or 0 with *out untouched when the format does not fit or the track
// is not evaluated at this frame.
int zvEvalMaterialTrackScalar(float* out, const zvMaterialTrack* t, float frame) {
  const uint32_t format = t->word1 & kFormatMask;
  // The size asked for follows the format, so curve keys are read only where the reader checked 24
  // or 16 bytes per key.
  const uint32_t size = format == kBezier ? 24 : format == kHermite ? 16 : 8;
  if (format != kStep && format != kLinear && format != kBezier && format != kHermite) return 0;
  float tf;
  if (!TrackFrame(&tf, t, frame, size)) return 0;
  const uint32_t n = KeyCount(t);
  switch (format) {
    case kStep: {
      uint32_t u;
      zvInterpStepScalar(KeysOf<zvKeyScalar>(t), n, tf, &u);
      // Step keys come back as raw 32-bit words; copying the bytes keeps the float's bits, where
      // an assignment would convert the integer to a number.
      memcpy(out, &u, 4);
      break;
    }
    case kLinear:
      zvInterpLinearFloat(KeysOf<zvKeyScalar>(t), n, tf, out);
      break;
    case kBezier:
      zvInterpBezierFloat(KeysOf<zvKeyBezier>(t), n, tf, out);
      break;
    default:
      zvInterpHermiteFloat(KeysOf<zvKeyHermite>(t), n, tf, out);
      break;
  }
  return 1;
}

int zvEvalMaterialTrackVector(float out[3], const zvMaterialTrack* t, float frame) {
  float tf;
  if (!TrackFrame(&tf, t, frame, 16)) return 0;
  const uint32_t format = t->word1 & kFormatMask;
  if (format == kStep) {
    uint32_t u[3];
    zvInterpStepVector(KeysOf<zvKeyVector>(t), KeyCount(t), tf, u);
    memcpy(out, u, sizeof u);
    return 1;
  }
  // The size test alone is not enough: a scalar Hermite track also has 16-byte keys and gets past
  // TrackFrame, and is turned away here.
  if (format != kLinear) return 0;
  zvInterpLinearVector(KeysOf<zvKeyVector>(t), KeyCount(t), tf, out);
  return 1;
}

int zvEvalMaterialTrackPair(float out[2], const zvMaterialTrack* t, float frame) {
  float tf;
  if (!TrackFrame(&tf, t, frame, 12)) return 0;
  const uint32_t format = t->word1 & kFormatMask;
  if (format == kStep) {
    uint32_t u[2];
    zvInterpStepPair(KeysOf<zvKeyPair>(t), KeyCount(t), tf, u);
    memcpy(out, u, sizeof u);
    return 1;
  }
  if (format != kLinear) return 0;
  // Blends both offsets with the same weight, since they share one key frame.
  zvInterpLinearPair(KeysOf<zvKeyPair>(t), KeyCount(t), tf, out);
  return 1;
}

// The size of 8 is only a lower bound, so longer curve keys pass TrackFrame and are refused by the
// default case. In the window case a return of 0 still sets *out to 0.
int zvEvalMaterialTrackInt(uint32_t* out, const zvMaterialTrack* t, float frame) {
  float tf;
  if (!TrackFrame(&tf, t, frame, 8)) return 0;
  const zvKeyScalar* keys = KeysOf<zvKeyScalar>(t);
  switch (t->word1 & kFormatMask) {
    case kStep:
      zvInterpStepScalar(keys, KeyCount(t), tf, out);
      return 1;
    case kLinear:
      zvInterpLinearU32(keys, KeyCount(t), tf, out);
      return 1;
    case kWindow:
      return zvInterpWindow(keys, KeyCount(t), tf, out);
    default:
      return 0;
  }
}

int zvEvalMaterialTrackIndex(uint32_t* out, const zvMaterialTrack* t, float frame) {
  float tf;
  if (!TrackFrame(&tf, t, frame, 8)) return 0;
  if ((t->word1 & kFormatMask) != kStep) return 0;
  // The switch search drops the fraction of the frame first: with a key at 3.5, frame 3.9 is
  // searched as 3 and still gives the key before it, where a step track would already have moved
  // on.
  zvInterpSwitch(KeysOf<zvKeyScalar>(t), KeyCount(t), tf, out);
  return 1;
}

zvMaterialMotion* zvReadMaterialMotion(const zvFileData* file, uint32_t payload, const char* who) {
  return static_cast<zvMaterialMotion*>(zvReadPayload(file, payload, who, BuildMaterialMotion));
}

// Returns 0 on success and 1 on failure. A file without a material motion is a success with
// *motion null, so callers must test the pointer as well as the result.
int zvLocateMaterialMotion(zvMaterialMotion** motion, const void* file, size_t size, const char* name) {
  *motion = nullptr;
  const char* who = "zvLocateMaterialMotion";
  ChunkFile cf;
  if (!ChunkFileOpen(&cf, file, size, name, who)) return 1;
  uint32_t payload = 0;
  int found = LocateMaterialMotionPayload(&cf, &payload, who);
  int result = found < 0 ? 1 : 0;
  // A payload that was found but could not be read counts as a failure, unlike one that is absent.
  if (found > 0 && !(*motion = zvReadMaterialMotion(&cf.data, payload, who))) result = 1;
  ChunkFileClose(&cf);
  return result;
}

namespace {

// Measures, then writes only when the measure passed: a refused copy leaves
// dst as it was. The bytes, or 0 after one line as who.
uint32_t RunCopy(void* dst, const zvObject* obj, const zvMaterialMotion* motion, const char* who) {
  // With dst null, Place only adds up sizes, so this pass writes nothing.
  Cursor m = {nullptr, 0, false};
  Copy(&m, obj, motion);
  if (m.failed) {
    printf("%s: the material copy needs more than %zu bytes\n", who, kMaxCopyBytes);
    return 0;
  }
  if (!dst) return static_cast<uint32_t>(m.used);
  Cursor c = {static_cast<uint8_t*>(dst), 0, false};
  return static_cast<uint32_t>(Copy(&c, obj, motion));
}

}  // namespace

// Gives the bytes zvCopyMaterials needs for the same object and motion; 0 means the copy would be
// too large.
uint32_t zvCalcMaterialCopySize(const zvObject* obj, const zvMaterialMotion* motion) {
  return RunCopy(nullptr, obj, motion, "zvCalcMaterialCopySize");
}

// dst must have room for the size calculated with the same arguments, as no capacity is passed to
// check against. With dst null this only measures.
uint32_t zvCopyMaterials(void* dst, const zvObject* obj, const zvMaterialMotion* motion) {
  return RunCopy(dst, obj, motion, "zvCopyMaterials");
}

void zvApplyMaterialMotion(zvObject* copy, const zvObject* obj, const zvMaterialMotion* motion, float frame) {
  if (!IsMaterialMotion(motion)) return;
  const int32_t count = copy->materialCount < obj->materialCount ? copy->materialCount : obj->materialCount;
  // Restoring comes before the frame test, so when the motion is not evaluated at this frame the
  // copy shows the object's own values, not those of the last call.
  for (int32_t i = 0; i < count; ++i) Restore(copy, obj, i);
  float f = frame;
  if (!zvWrapMotionFrame(&f, motion->flags, motion->start, motion->end, frame)) return;
  // Tracks run in list order, so when two set the same field the later one wins.
  for (int32_t k = 0; k < motion->trackCount; ++k) ApplyTrack(copy, obj, motion->tracks[k], f);
}
