// Material motions: reading, the work copy and the per-frame apply.
#include "renderlib/scene/zv_matanim.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/chunk_file.h"

namespace {

// The width of the allowance past the end under flag 0x40 and of an event
// window (the library's motion frame step, 1 unless set).
const double kFrameStep = 1.0;

const uint32_t kFormatMask = 0xE77;
enum : uint32_t { kStep = 4, kLinear = 2, kBezier = 16, kHermite = 32, kWindow = 64 };

size_t Align8(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }

// ---------------------------------------------------------------------------
// Frame wrapping by flags over a..b; out is preset by the caller.

int WrapFrame(float* out, uint32_t flags, float a, float b, float f) {
  if (flags & 0x40) return (a <= f && static_cast<double>(f) < b + kFrameStep) ? 1 : 0;
  const double L = static_cast<double>(b) - a;
  switch (flags & 0x1F0000) {
    case 0x10000:
      *out = f;
      return (a <= f && f < b) ? 1 : 0;
    case 0x20000:
      *out = f < a ? a : (f < b ? f : b);
      return 1;
    case 0x40000: {
      if (L == 0) {
        *out = f;
        return 1;
      }
      if (a <= f && f < b) {
        *out = f;
        return 1;
      }
      const double q = (f - static_cast<double>(a)) / L;
      double n = std::trunc(q);
      if (q < 0) n -= 1;
      *out = static_cast<float>(f - n * L);
      return 1;
    }
    case 0x80000: {
      if (L == 0) {
        *out = f;
        return 1;
      }
      const double q = (f - static_cast<double>(a)) / L;
      double n = std::trunc(q);
      if (q < 0) n -= 1;
      const bool odd = std::fmod(std::fabs(n), 2.0) == 1.0;
      *out = static_cast<float>(odd ? a + (n + 1) * L - (f - static_cast<double>(a)) : f - n * L);
      return 1;
    }
    default:
      *out = f;
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Keys. Scalar keys {f32 frame, value}, vector {frame, 3 values}, pair
// {frame, 2 values}, Bezier {frame, value, in dx, in dy, out dx, out dy},
// Hermite {frame, value, in slope, out slope}.

struct Keys {
  const uint8_t* base;
  uint32_t size;  // bytes per key
  uint32_t count;
  float Frame(uint32_t k) const {
    float f;
    memcpy(&f, base + static_cast<size_t>(k) * size, 4);
    return f;
  }
  float F(uint32_t k, int word) const {
    float f;
    memcpy(&f, base + static_cast<size_t>(k) * size + 4u * word, 4);
    return f;
  }
  uint32_t U(uint32_t k, int word) const {
    uint32_t u;
    memcpy(&u, base + static_cast<size_t>(k) * size + 4u * word, 4);
    return u;
  }
};

Keys KeysOf(const zvMaterialTrack* t, uint32_t size) {
  Keys k = {static_cast<const uint8_t*>(t->keys), size, static_cast<uint32_t>(t->keyCount > 0 ? t->keyCount : 0)};
  return k;
}

// The last key at or before frame, or key 0.
uint32_t Segment(const Keys& k, double frame) {
  uint32_t lo = 0, hi = k.count;
  while (hi - lo > 1) {
    uint32_t mid = (lo + hi) / 2;
    if (frame >= k.Frame(mid))
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

bool PastEnd(const Keys& k, uint32_t lo) { return static_cast<int64_t>(lo) >= static_cast<int64_t>(k.count) - 1; }

double Linear(const Keys& k, uint32_t lo, double frame, int word) {
  const double f0 = k.Frame(lo), f1 = k.Frame(lo + 1);
  const double w0 = (frame - f1) / (f0 - f1);
  return k.F(lo, word) * w0 + k.F(lo + 1, word) * (1.0 - w0);
}

double Hermite(const Keys& k, uint32_t lo, double frame) {
  const double f0 = k.Frame(lo), f1 = k.Frame(lo + 1);
  const double D = f1 - f0, y0 = k.F(lo, 1), Dy = k.F(lo + 1, 1) - y0;
  const double m0 = k.F(lo, 3), m1 = k.F(lo + 1, 2);
  const double t = (frame - f0) / D;
  return y0 + t * (m0 * D + t * (3 * Dy - (2 * m0 + m1) * D + t * ((m0 + m1) * D - 2 * Dy)));
}

// The curve parameter of a Bezier segment at frame.
double SolveBezierT(double x0, double a, double x3, double b, double frame) {
  const double D = x3 - x0;
  const double c1 = 3 * a, c2 = 3 * (D + b - 2 * a), c3 = 3 * a - 3 * b - 2 * D;
  auto F = [&](double t) { return x0 + t * (c1 + t * (c2 + t * c3)) - frame; };
  auto dF = [&](double t) { return c1 + t * (2 * c2 + t * 3 * c3); };
  const double tol = D * 1.5258789e-5, eps = 2.3283064e-10;
  const double t0 = (frame - x0) / D;
  double t;
  const double f0 = F(t0);
  if (f0 * f0 < tol * tol) return t0;
  if (dF(t0) < tol) {
    t = f0 >= 0 ? 0.0 : 1.0;
  } else {
    const double d = f0 / dF(t0);
    if (d * d < eps) return t0;
    t = t0 - d;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
  }
  bool converged = false;
  for (int i = 0; i < 7; ++i) {
    const double s = dF(t);
    if (s < tol) break;
    const double d = F(t) / s;
    if (d * d < eps) {
      converged = true;
      break;
    }
    t -= d;
  }
  if (converged) return t;
  double lo = 0, h = 0.5;
  t = 0.5;
  for (int i = 0; i < 16; ++i) {
    if (F(t) < 0) lo = t;
    h /= 2;
    t = lo + h;
  }
  return t;
}

double Bezier(const Keys& k, uint32_t lo, double frame) {
  const double f0 = k.Frame(lo), f1 = k.Frame(lo + 1);
  const double y0 = k.F(lo, 1), y1 = k.F(lo + 1, 1);
  const double a = k.F(lo, 4), ay = k.F(lo, 5), b = k.F(lo + 1, 2), by = k.F(lo + 1, 3);
  const double t = SolveBezierT(f0, a, f1, b, frame);
  const double Dy = y1 - y0;
  const double c1 = 3 * ay, c2 = 3 * (Dy + by - 2 * ay), c3 = 3 * ay - 3 * by - 2 * Dy;
  return y0 + c1 * t + c2 * t * t + c3 * t * t * t;
}

uint32_t KeySize(uint32_t word0, uint32_t word1);

// The wrapped track frame, or false when the track is not evaluated. Keys
// of size bytes are read only when the reader checked at least that much
// per key for this track.
bool TrackFrame(float* tf, const zvMaterialTrack* t, float frame, uint32_t size) {
  *tf = frame;
  if (t->keyCount < 1 || !t->keys || KeySize(t->word0, t->word1) < size) return false;
  return WrapFrame(tf, t->word1, t->rangeStart, t->rangeEnd, frame) != 0;
}

// Truncated toward zero to a signed 16-bit integer.
int16_t Frame16(float f) {
  const double t = std::trunc(static_cast<double>(f));
  const int32_t i = std::fabs(t) < 2147483648.0 ? static_cast<int32_t>(t) : 0;
  return static_cast<int16_t>(i);
}

// ---------------------------------------------------------------------------
// What a motion needs of material i.

enum : uint32_t { kNeedRecord = 1, kNeedColor = 2, kNeedTextures = 4 };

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

uint32_t ParamId(const zvMaterialTrack& t) { return t.word0 & 0xFFFFFF00u; }

uint32_t NeedsOf(const zvMaterialMotion* motion, int32_t material) {
  uint32_t needs = 0;
  for (int32_t k = 0; k < motion->trackCount; ++k) {
    const zvMaterialTrack& t = motion->tracks[k];
    if (t.material != material) continue;
    const uint32_t id = ParamId(t);
    if (IsColorId(id)) needs |= kNeedRecord | kNeedColor;
    if (IsTextureId(id)) needs |= kNeedRecord | kNeedTextures;
    if (id == kZvMatValue) needs |= kNeedRecord;
  }
  return needs;
}

bool OffsetAnimated(const zvMaterialMotion* motion, int32_t material, int32_t texture) {
  for (int32_t k = 0; k < motion->trackCount; ++k) {
    const zvMaterialTrack& t = motion->tracks[k];
    if (t.material == material && t.texture == texture && IsOffsetId(ParamId(t))) return true;
  }
  return false;
}

bool IsMaterialMotion(const zvMaterialMotion* m) { return (m->flags & 0x1F) == kZvMotionKindMaterial; }

struct Cursor {
  uint8_t* dst;
  size_t used;
};

void* Place(Cursor* c, const void* src, size_t size) {
  size_t at = c->used;
  c->used = Align8(c->used + size);
  if (!c->dst) return nullptr;
  if (src && size) memcpy(c->dst + at, src, size);
  return c->dst + at;
}

size_t TexBytes(int kind, int32_t count) {
  return (kind == 2 ? sizeof(zvTexEntry2) : sizeof(zvTexEntry1)) * static_cast<size_t>(count > 0 ? count : 0);
}

// Lays out (and with c->dst writes) the work copy.
size_t Copy(Cursor* c, const zvObject* obj, const zvMaterialMotion* motion) {
  zvObject* h = static_cast<zvObject*>(Place(c, obj, sizeof(zvObject)));
  const int32_t count = obj->materialCount;
  zvMaterial* entries = static_cast<zvMaterial*>(Place(c, obj->materials, sizeof(zvMaterial) * count));
  if (h) h->materials = count > 0 ? entries : nullptr;
  if (motion && !IsMaterialMotion(motion)) return c->used;
  for (int32_t i = 0; i < count; ++i) {
    const zvMaterial& src = obj->materials[i];
    const int kind = zvMaterialKindOf(src.kind);
    if (kind == 0 || !src.record) continue;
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
      if (!r) continue;
      entries[i].kind1 = r;
      if (color) r->color = color;
      if (tex) {
        r->textures = tex;
        for (int32_t t = 0; motion && t < s->texCount; ++t)
          if (OffsetAnimated(motion, i, t)) tex[t].coordFlags &= ~0x40000000u;
      }
    } else {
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
  int32_t texCount;
};

Owned OwnedOf(const zvObject* copy, const zvObject* obj, int32_t i) {
  Owned o = {0, false, false, false, 0};
  const zvMaterial& cm = copy->materials[i];
  const zvMaterial& om = obj->materials[i];
  o.kind = zvMaterialKindOf(cm.kind);
  if (o.kind == 0 || o.kind != zvMaterialKindOf(om.kind) || !cm.record || cm.record == om.record) return o;
  o.record = true;
  if (o.kind == 1) {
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

zvColorBlock* ColorOf(const zvMaterial& m, int kind) { return kind == 1 ? m.kind1->color : m.kind2->color; }
uint32_t* ValueOf(const zvMaterial& m, int kind) { return kind == 1 ? &m.kind1->value : &m.kind2->value; }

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

void ApplyTrack(zvObject* copy, const zvObject* obj, const zvMaterialTrack& t, float f) {
  const int32_t i = t.material;
  if (i < 0 || i >= copy->materialCount || i >= obj->materialCount) return;
  const Owned o = OwnedOf(copy, obj, i);
  const uint32_t id = ParamId(t);
  const zvMaterial& m = copy->materials[i];
  if (IsColorId(id)) {
    if (!o.color) return;
    zvColorBlock* c = ColorOf(m, o.kind);
    float x, v[3];
    switch (id) {
      case kZvMatAmbientRGB:
      case kZvMatDiffuseRGB:
      case kZvMatSpecularRGB: {
        if (!zvEvalMaterialTrackVector(v, &t, f)) return;
        float* dst = id == kZvMatAmbientRGB ? c->ambient : id == kZvMatDiffuseRGB ? c->diffuse : c->specular;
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
        if (o.kind == 1) {
          for (float& s : c->specular) s *= x;
        } else {
          c->specularLevel = x;
        }
        break;
      case kZvMatShininess: c->shininess = static_cast<float>(std::exp2(10.0 * x + 2.0)); break;
      default: break;
    }
    return;
  }
  if (IsTextureId(id)) {
    if (!o.textures || t.texture < 0 || t.texture >= o.texCount) return;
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
    if (zvEvalMaterialTrackInt(&v, &t, f)) *ValueOf(m, o.kind) = v;
  }
}

// ---------------------------------------------------------------------------
// Reading.

void* BuildMaterialMotion(zvReader* r, uint32_t at) {
  zvFileMaterialMotion h;
  if (!zvReaderCopy(r, &h, at, sizeof h, "material motion header")) return nullptr;
  zvMaterialMotion* out = static_cast<zvMaterialMotion*>(zvReaderTake(r, sizeof(zvMaterialMotion)));
  zvMaterialMotion m = {h.flags, h.start, h.end, h.trackCount > 0 ? h.trackCount : 0, nullptr};
  uint32_t tracksAt = 0;
  bool present = zvReaderPointer(r, at + offsetof(zvFileMaterialMotion, tracks), &tracksAt, "material tracks");
  if (r->failed) return nullptr;
  if (m.trackCount > 0) {
    if (!present) return zvReaderFail(r, "%d material tracks but no pointer", m.trackCount), nullptr;
    if (!zvReaderSpan(r, tracksAt, m.trackCount, 40, 4, "material tracks")) return nullptr;
    zvMaterialTrack* tracks =
        static_cast<zvMaterialTrack*>(zvReaderTake(r, sizeof(zvMaterialTrack) * static_cast<size_t>(m.trackCount)));
    m.tracks = tracks;
    for (int32_t i = 0; i < m.trackCount && !r->failed; ++i) {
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
        if (!zvReaderSpan(r, keys, f.keyCount, size, 4, "material keys")) break;
      }
      t.keys = hasKeys ? zvReaderLeaf(r, keys) : nullptr;
      if (tracks) tracks[i] = t;
    }
  }
  if (r->failed) return nullptr;
  if (out) *out = m;
  return out;
}

}  // namespace

uint32_t zvMaterialTrackKeySize(uint32_t word0, uint32_t word1) { return KeySize(word0, word1); }

namespace {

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
      return format == kStep ? 8 : 0;
    case kZvMatValue:
      return (format == kStep || format == kLinear || format == kWindow) ? 8 : 0;
    default:
      break;
  }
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

int zvEvalMaterialTrackScalar(float* out, const zvMaterialTrack* t, float frame) {
  const uint32_t format = t->word1 & kFormatMask;
  const uint32_t size = format == kBezier ? 24 : format == kHermite ? 16 : 8;
  if (format != kStep && format != kLinear && format != kBezier && format != kHermite) return 0;
  float tf;
  if (!TrackFrame(&tf, t, frame, size)) return 0;
  const Keys k = KeysOf(t, size);
  const uint32_t lo = Segment(k, tf);
  if (format == kStep || PastEnd(k, lo)) {
    *out = k.F(lo, 1);
    return 1;
  }
  const double v = format == kLinear ? Linear(k, lo, tf, 1) : format == kBezier ? Bezier(k, lo, tf) : Hermite(k, lo, tf);
  *out = static_cast<float>(v);
  return 1;
}

int zvEvalMaterialTrackVector(float out[3], const zvMaterialTrack* t, float frame) {
  float tf;
  if (!TrackFrame(&tf, t, frame, 16)) return 0;
  const uint32_t format = t->word1 & kFormatMask;
  if (format != kStep && format != kLinear) return 0;
  const Keys k = KeysOf(t, 16);
  const uint32_t lo = Segment(k, tf);
  for (int c = 0; c < 3; ++c)
    out[c] = (format == kStep || PastEnd(k, lo)) ? k.F(lo, 1 + c) : static_cast<float>(Linear(k, lo, tf, 1 + c));
  return 1;
}

int zvEvalMaterialTrackPair(float out[2], const zvMaterialTrack* t, float frame) {
  float tf;
  if (!TrackFrame(&tf, t, frame, 12)) return 0;
  const uint32_t format = t->word1 & kFormatMask;
  if (format != kStep && format != kLinear) return 0;
  const Keys k = KeysOf(t, 12);
  const uint32_t lo = Segment(k, tf);
  for (int c = 0; c < 2; ++c)
    out[c] = (format == kStep || PastEnd(k, lo)) ? k.F(lo, 1 + c) : static_cast<float>(Linear(k, lo, tf, 1 + c));
  return 1;
}

int zvEvalMaterialTrackInt(uint32_t* out, const zvMaterialTrack* t, float frame) {
  float tf;
  if (!TrackFrame(&tf, t, frame, 8)) return 0;
  const uint32_t format = t->word1 & kFormatMask;
  if (format != kStep && format != kLinear && format != kWindow) return 0;
  const Keys k = KeysOf(t, 8);
  const uint32_t lo = Segment(k, tf);
  if (format == kWindow) {
    if (!(static_cast<double>(tf) <= k.Frame(lo) + kFrameStep)) {
      *out = 0;
      return 0;
    }
    *out = k.U(lo, 1);
    return 1;
  }
  if (format == kStep || PastEnd(k, lo)) {
    *out = k.U(lo, 1);
    return 1;
  }
  const double f0 = k.Frame(lo), f1 = k.Frame(lo + 1);
  const double w0 = (tf - f1) / (f0 - f1);
  const double v = static_cast<double>(k.U(lo, 1)) * w0 + static_cast<double>(k.U(lo + 1, 1)) * (1.0 - w0);
  // Truncated toward zero into the unsigned range.
  *out = v >= 4294967295.0 ? 0xFFFFFFFFu : v > 0 ? static_cast<uint32_t>(v) : 0u;
  return 1;
}

int zvEvalMaterialTrackIndex(uint32_t* out, const zvMaterialTrack* t, float frame) {
  float tf;
  if (!TrackFrame(&tf, t, frame, 8)) return 0;
  if ((t->word1 & kFormatMask) != kStep) return 0;
  const Keys k = KeysOf(t, 8);
  if (k.count < 2) {
    *out = k.U(0, 1);
    return 1;
  }
  *out = k.U(Segment(k, static_cast<float>(Frame16(tf))), 1);
  return 1;
}

zvMaterialMotion* zvReadMaterialMotion(const zvFileData* file, uint32_t payload, const char* who) {
  return static_cast<zvMaterialMotion*>(zvReadPayload(file, payload, who, BuildMaterialMotion));
}

int zvLocateMaterialMotion(zvMaterialMotion** motion, const void* file, size_t size, const char* name) {
  *motion = nullptr;
  const char* who = "zvLocateMaterialMotion";
  ChunkFile cf;
  if (!ChunkFileOpen(&cf, file, size, name, who)) return 1;
  uint32_t payload = 0;
  int found = LocateMaterialMotionPayload(&cf, &payload, who);
  int result = found < 0 ? 1 : 0;
  if (found > 0 && !(*motion = zvReadMaterialMotion(&cf.data, payload, who))) result = 1;
  ChunkFileClose(&cf);
  return result;
}

uint32_t zvCalcMaterialCopySize(const zvObject* obj, const zvMaterialMotion* motion) {
  Cursor c = {nullptr, 0};
  return static_cast<uint32_t>(Copy(&c, obj, motion));
}

void zvCopyMaterials(void* dst, const zvObject* obj, const zvMaterialMotion* motion) {
  Cursor c = {static_cast<uint8_t*>(dst), 0};
  Copy(&c, obj, motion);
}

void zvApplyMaterialMotion(zvObject* copy, const zvObject* obj, const zvMaterialMotion* motion, float frame) {
  if (!IsMaterialMotion(motion)) return;
  const int32_t count = copy->materialCount < obj->materialCount ? copy->materialCount : obj->materialCount;
  for (int32_t i = 0; i < count; ++i) Restore(copy, obj, i);
  float f = frame;
  if (!WrapFrame(&f, motion->flags, motion->start, motion->end, frame)) return;
  for (int32_t k = 0; k < motion->trackCount; ++k) ApplyTrack(copy, obj, motion->tracks[k], f);
}
