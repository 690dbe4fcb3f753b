// Material motions: the work copy holds only what is animated, every apply
// restores first, the base object is never written, the value rules, the
// track evaluators and the reader's checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_matanim.h"
#include "renderlib/scene/zv_setup.h"
#include "tests/scene/matanim_fixture.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/matanim_writer.h"
#include "tools/lib/object_writer.h"

namespace {

// Key format bits for a track's second word. A test ORs one of them with a play mode from the line
// below, so kLinear | kLoop means linear keys on a looping range.
const uint32_t kLinear = 2, kStep = 4, kBezier = 16, kHermite = 32, kWindow = 64;
// Play mode bits. They serve twice: in a track's word they govern the track's own frame range, and
// in the motion's flags they govern the range of the whole motion, which is judged separately.
const uint32_t kOnce = 0x10000, kClamp = 0x20000, kLoop = 0x40000;

// Rounds up to a multiple of 8, so 12 becomes 16 and 16 stays 16. The size tests round each block
// on its own before adding, because rounding only the sum could give a smaller total.
size_t A8(size_t n) { return (n + 7) & ~size_t(7); }

// Five kind-1 materials (each its own colour block and two textures, coord
// flags with bit 30) and one kind-2 material with profile, as a set-up
// block of known size.
ObjectDesc Materials() {
  // The values differ from material to material so that a check can tell which one was read.
  // Several tests rely on the exact numbers chosen here, so changing one means changing the
  // expectations further down.
  ObjectDesc o;
  o.nodes = {NodeDesc(kZvNoNode, kZvNoNode, kZvNoNode, 0, 0, 0)};
  o.blends.push_back(BlendDesc());
  for (int i = 0; i < 6; ++i) {
    zvColorBlock c = ColorDesc(0.1f * i, 0.2f, 0.3f, 1);
    c.specular[0] = c.specular[1] = c.specular[2] = 0.5f;
    c.shininess = 16;
    c.colorMaterialMode = 0x1200 + i;
    o.colors.push_back(c);
    MaterialDesc m;
    // The stored kind of the last material is 6, not 2. Code has to pass it through
    // zvMaterialKindOf, as Color does, before choosing between the kind1 and kind2 pointers.
    m.kind = i < 5 ? 1 : 6;
    // Material 3 therefore starts with 103, the number the once-motion test expects to see come
    // back.
    m.value = 100 + i;
    m.color = i;
    m.blend = 0;
    for (int t = 0; t < 2; ++t) {
      if (i < 5) {
        TexEntry1Desc e;
        // Bit 30 is set together with a lower bit, so a test can show that clearing bit 30 leaves
        // the rest of the word alone: 0x40000100 becomes 0x100.
        e.entry.coordFlags = 0x40000100;
        e.entry.texture = 10 * i + t;
        e.entry.offsetU = 0.125f;
        // The fourth component is set as well, because an environment colour track is expected to
        // write the first three and leave this one at 0.75.
        e.entry.envColor[0] = e.entry.envColor[3] = 0.75f;
        m.tex1.push_back(e);
      } else {
        TexEntry2Desc e;
        e.entry.role = 0x40000001;
        e.entry.texture = 60 + t;
        e.entry.envFactor = 0.25f;
        m.tex2.push_back(e);
      }
    }
    o.materials.push_back(m);
  }
  return o;
}

struct Base : MaterialBase {
  Base() : MaterialBase(Materials()) {}
};

using Motion = MaterialMotionFile;

// A work copy made in the required order: measure, allocate, copy. The same motion goes to both
// calls, since it decides which blocks are private. A null motion makes a copy that owns every
// material whole.
struct Copy {
  std::vector<uint64_t> block;
  zvObject* obj;
  uint32_t size;
  Copy(const zvObject* base, const zvMaterialMotion* m) {
    size = zvCalcMaterialCopySize(base, m);
    // The buffer has two words more than size / 8, all filled with a marker. With a size of 200
    // that is 27 words, and word 25 is the first one the copy must not touch. Using 64-bit words
    // also gives the block 8-byte alignment.
    block.assign(size / 8 + 2, 0xEEEEEEEEEEEEEEEEull);
    // obj points into block, so it is valid only while this struct keeps its vector. Duplicating a
    // Copy would leave the duplicate's obj pointing at the first one's storage.
    obj = reinterpret_cast<zvObject*>(block.data());
    zvCopyMaterials(obj, base, m);
    EXPECT_EQ(block[size / 8], 0xEEEEEEEEEEEEEEEEull) << "wrote past the measured size";
  }
};

// Wraps a single track in a motion running from frame 0 to end. The default loops over 60 frames,
// so a test that is only about the track need not think about the motion's range. Callers append
// to tracks when they need more.
MaterialMotionDesc OneTrack(MaterialTrackDesc t, uint32_t flags = kZvMotionKindMaterial | kLoop, float end = 60) {
  MaterialMotionDesc d;
  d.flags = flags;
  d.start = 0;
  d.end = end;
  d.tracks = {std::move(t)};
  return d;
}

// A track over frames 0 to 60 whose keys are pairs of frame and value, 8 bytes each. The key size
// is passed along with the bytes, so a test with larger keys must call MaterialTrack itself.
MaterialTrackDesc Scalar(uint32_t param, int16_t material, std::initializer_list<std::pair<float, float>> keys,
                         uint32_t word1 = kLinear | kLoop, int16_t texture = 0) {
  return MaterialTrack(param, word1, material, 0, 60, ScalarKeys(keys), 8, texture);
}

// ---------------------------------------------------------------------------

TEST(MaterialCopy, OnlyTheAnimatedBlocksAreCopied) {
  Base b;
  Motion red(OneTrack(Scalar(kZvMatDiffuseR, 2, {{0, 0}, {60, 1}})));
  Copy c(b.obj, red.m);
  // The whole table of six materials is counted although one is animated, because the copy needs
  // its own table to redirect entry 2. Beyond the table only that entry's record and colour block
  // are added.
  EXPECT_EQ(c.size, A8(sizeof(zvObject)) + A8(6 * sizeof(zvMaterial)) + A8(sizeof(zvMaterialKind1)) +
                        A8(sizeof(zvColorBlock)));
  EXPECT_NE(c.obj->materials, b.obj->materials);
  EXPECT_EQ(c.obj->nodes, b.obj->nodes);
  for (int i = 0; i < 6; ++i)
    if (i != 2) {
      // Materials the motion does not name keep pointing at the base's records. Writing through
      // such a pointer would change the shared model, which is why apply has to tell owned blocks
      // from shared ones.
      EXPECT_EQ(c.obj->materials[i].record, b.obj->materials[i].record) << i;
    }
  const zvMaterialKind1* own = c.obj->materials[2].kind1;
  const zvMaterialKind1* src = b.obj->materials[2].kind1;
  EXPECT_NE(own, src);
  EXPECT_NE(own->color, src->color);
  // The record is private but its texture array is still the base's, since a colour track needs no
  // texture entries. Ownership is decided block by block, not once per material.
  EXPECT_EQ(own->textures, src->textures);
  EXPECT_EQ(own->blend, src->blend);
  EXPECT_EQ(memcmp(own->color, src->color, sizeof(zvColorBlock)), 0);

  // No motion: every material whole. Another kind: header and entries.
  const size_t whole1 = A8(sizeof(zvMaterialKind1)) + A8(sizeof(zvColorBlock)) + A8(2 * sizeof(zvTexEntry1));
  const size_t whole2 = A8(sizeof(zvMaterialKind2)) + A8(sizeof(zvColorBlock)) + A8(2 * sizeof(zvTexEntry2));
  EXPECT_EQ(zvCalcMaterialCopySize(b.obj, nullptr),
            A8(sizeof(zvObject)) + A8(6 * sizeof(zvMaterial)) + 5 * whole1 + whole2);
  // The track still names a diffuse parameter, but the motion's kind is now 1 instead of the
  // material kind. The kind is what counts, so nothing is added after the header and the table.
  MaterialMotionDesc node = OneTrack(Scalar(kZvMatDiffuseR, 2, {{0, 0}}), 1 | kLoop);
  Motion nodeKind(node);
  EXPECT_EQ(zvCalcMaterialCopySize(b.obj, nodeKind.m), A8(sizeof(zvObject)) + A8(6 * sizeof(zvMaterial)));
}

TEST(MaterialCopy, NeedsByParameter) {
  Base b;
  struct {
    const char* name;
    uint32_t param;
    // Which blocks of the target material must be private. record is true whenever color or
    // textures is, because the pointer to a private block has to be stored in a private record.
    bool color, textures, record;
  } cases[] = {
      {"colour", kZvMatShininess, true, false, true},
      {"texture", kZvMatTexIndex, false, true, true},
      {"material value", kZvMatValue, false, false, true},
      {"unknown id", 0x4000000, false, false, false},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    Motion m(OneTrack(Scalar(k.param, 1, {{0, 0}}, kStep | kLoop)));
    Copy c(b.obj, m.m);
    const zvMaterialKind1* own = c.obj->materials[1].kind1;
    const zvMaterialKind1* src = b.obj->materials[1].kind1;
    EXPECT_EQ(own != src, k.record);
    // When no record was copied, own and src are the same pointer, so this check and the next
    // compare a record with itself and agree with the false entries of the table.
    EXPECT_EQ(own->color != src->color, k.color);
    EXPECT_EQ(own->textures != src->textures, k.textures);
  }
}

TEST(MaterialCopy, OffsetTracksClearBit30InTheCopyOnly) {
  Base b;
  // One offset track goes to texture 1 of a kind-1 material and another to texture 0 of the kind-2
  // material, as the two kinds keep bit 30 in different fields, coordFlags and role.
  MaterialMotionDesc d = OneTrack(Scalar(kZvMatTexOffsetV, 4, {{0, 0}, {60, 3}}, kLinear | kLoop, 1));
  d.tracks.push_back(Scalar(kZvMatTexOffsetU, 5, {{0, 0}, {60, 3}}, kLinear | kLoop, 0));
  Motion m(d);
  Copy c(b.obj, m.m);
  const zvTexEntry1* own = c.obj->materials[4].kind1->textures;
  EXPECT_EQ(own[0].coordFlags, 0x40000100u) << "not animated";
  // Checked before any apply: the bit is already cleared when the copy is made, and only in the
  // entry whose offset the motion drives.
  EXPECT_EQ(own[1].coordFlags, 0x100u);
  EXPECT_EQ(b.obj->materials[4].kind1->textures[1].coordFlags, 0x40000100u);
  EXPECT_EQ(c.obj->materials[5].kind2->textures[0].role, 0x1u);
  EXPECT_EQ(b.obj->materials[5].kind2->textures[0].role, 0x40000001u);
  zvApplyMaterialMotion(c.obj, b.obj, m.m, 30);
  // Keys run from 0 to 3 over 60 frames, so frame 30 gives 1.5.
  EXPECT_FLOAT_EQ(own[1].offsetV, 1.5f);
  EXPECT_FLOAT_EQ(c.obj->materials[5].kind2->textures[0].offsetU, 1.5f);
}

// ---------------------------------------------------------------------------

struct ValueCase {
  const char* name;
  MaterialTrackDesc track;
  float frame;
  // Gets the base as well as the copy, so that a case expecting no effect can compare the two
  // instead of repeating a starting value.
  std::function<void(const zvObject* copy, const zvObject* base)> check;
};

// Chooses the record layout from the material's kind, because the colour pointer has to be read
// through the matching record type. Works on a copy and on the base alike.
const zvColorBlock* Color(const zvObject* o, int i) {
  return zvMaterialKindOf(o->materials[i].kind) == 2 ? o->materials[i].kind2->color : o->materials[i].kind1->color;
}

TEST(MaterialApply, ParametersWriteTheirFields) {
  // Each case runs one track on a fresh copy. Diffuse red at frame 15 of 60 gives 0.25. Shininess
  // is not stored as keyed: 0.5 becomes 128, and 0 becomes 4 rather than 0.
  const ValueCase cases[] = {
      {"diffuse red", Scalar(kZvMatDiffuseR, 2, {{0, 0}, {60, 1}}), 15,
       [](const zvObject* c, const zvObject*) { EXPECT_FLOAT_EQ(Color(c, 2)->diffuse[0], 0.25f); }},
      {"diffuse alpha", Scalar(kZvMatDiffuseA, 0, {{0, 0.5f}}), 3,
       [](const zvObject* c, const zvObject*) { EXPECT_EQ(Color(c, 0)->diffuse[3], 0.5f); }},
      {"shininess 0.5 gives 128", Scalar(kZvMatShininess, 1, {{0, 0.5f}}), 1,
       [](const zvObject* c, const zvObject*) { EXPECT_EQ(Color(c, 1)->shininess, 128.0f); }},
      {"shininess 0 gives 4", Scalar(kZvMatShininess, 1, {{0, 0}}), 1,
       [](const zvObject* c, const zvObject*) { EXPECT_EQ(Color(c, 1)->shininess, 4.0f); }},
      {"ambient triple",
       MaterialTrack(kZvMatAmbientRGB, kLinear | kLoop, 3, 0, 60, VectorKeys({{0, 0, 0, 0}, {60, 6, 12, 30}}), 16), 10,
       [](const zvObject* c, const zvObject*) {
         // Frame 10 of 60 is one sixth of the way, so the end key 6, 12, 30 gives 1, 2, 5.
         EXPECT_FLOAT_EQ(Color(c, 3)->ambient[0], 1);
         EXPECT_FLOAT_EQ(Color(c, 3)->ambient[1], 2);
         EXPECT_FLOAT_EQ(Color(c, 3)->ambient[2], 5);
         EXPECT_FLOAT_EQ(Color(c, 3)->ambient[3], 1);  // alpha untouched
       }},
      {"specular level multiplies kind 1", Scalar(kZvMatSpecularLevel, 0, {{0, 3}}, kStep | kLoop), 5,
       [](const zvObject* c, const zvObject*) {
         // The base specular is 0.5 in each channel, and 0.5 times the keyed 3 is 1.5.
         for (int k = 0; k < 3; ++k) EXPECT_EQ(Color(c, 0)->specular[k], 1.5f);
       }},
      {"specular level is the word at +72 in kind 2", Scalar(kZvMatSpecularLevel, 5, {{0, 3}}, kStep | kLoop), 5,
       [](const zvObject* c, const zvObject*) {
         // For kind 2 the same parameter is stored as a level of its own, so the specular colour
         // keeps its 0.5.
         EXPECT_EQ(Color(c, 5)->specularLevel, 3.0f);
         EXPECT_EQ(Color(c, 5)->specular[0], 0.5f);
       }},
      {"texture index: frame truncated to an integer",
       MaterialTrack(kZvMatTexIndex, kStep | kLoop, 1, 0, 60, IntKeys({{0, 7}, {10, 8}}), 8, 1), 9.99f,
       [](const zvObject* c, const zvObject* b) {
         // Frame 9.99 is cut to 9, which lies before the key at 10, so the value of the key at 0
         // still holds.
         EXPECT_EQ(c->materials[1].kind1->textures[1].texture, 7u);
         EXPECT_EQ(c->materials[1].kind1->textures[0].texture, b->materials[1].kind1->textures[0].texture);
       }},
      {"environment colour (kind 1)", Scalar(kZvMatTexEnv, 0, {{0, 0.5f}}, kStep | kLoop, 1), 0,
       [](const zvObject* c, const zvObject*) {
         const float* e = c->materials[0].kind1->textures[1].envColor;
         EXPECT_EQ(e[0], 0.5f);
         EXPECT_EQ(e[1], 0.5f);
         EXPECT_EQ(e[2], 0.5f);
         EXPECT_EQ(e[3], 0.75f);
       }},
      {"environment factor (kind 2)", Scalar(kZvMatTexEnv, 5, {{0, 0.5f}}, kStep | kLoop, 1), 0,
       [](const zvObject* c, const zvObject*) { EXPECT_EQ(c->materials[5].kind2->textures[1].envFactor, 0.5f); }},
      {"offset pair",
       MaterialTrack(kZvMatTexOffsetUV, kLinear | kLoop, 2, 0, 60, PairKeys({{0, 0, 1}, {60, 6, 7}}), 12, 0), 30,
       [](const zvObject* c, const zvObject*) {
         // Halfway through, U has gone from 0 to 3 on its way to 6, and V from 1 to 4 on its way
         // to 7.
         EXPECT_FLOAT_EQ(c->materials[2].kind1->textures[0].offsetU, 3);
         EXPECT_FLOAT_EQ(c->materials[2].kind1->textures[0].offsetV, 4);
       }},
      {"material value by step", MaterialTrack(kZvMatValue, kStep | kLoop, 4, 0, 60, IntKeys({{0, 7}, {20, 9}}), 8), 25,
       [](const zvObject* c, const zvObject*) { EXPECT_EQ(c->materials[4].kind1->value, 9u); }},
      {"texture number past the array: nothing",
       Scalar(kZvMatTexOffsetU, 1, {{0, 5}}, kStep | kLoop, 2), 0,
       [](const zvObject* c, const zvObject* b) {
         // The track names texture 2 while the material has entries 0 and 1. The last entry is
         // compared with the base to show the write was dropped and not moved to the nearest
         // entry.
         EXPECT_EQ(c->materials[1].kind1->textures[1].offsetU, b->materials[1].kind1->textures[1].offsetU);
       }},
      {"unsupported format: nothing", Scalar(kZvMatDiffuseR, 2, {{0, 9}}, 512 | kLoop), 0,
       [](const zvObject* c, const zvObject* b) { EXPECT_EQ(Color(c, 2)->diffuse[0], Color(b, 2)->diffuse[0]); }},
      {"material past the table: nothing", Scalar(kZvMatDiffuseR, 9, {{0, 9}}), 0,
       [](const zvObject*, const zvObject*) {}},
  };
  Base b;
  for (const ValueCase& k : cases) {
    SCOPED_TRACE(k.name);
    Motion m(OneTrack(k.track));
    // The reader has to accept all these motions, including those with an unsupported format or a
    // material or texture number that is too large. Such tracks are ignored when applied, not
    // refused when read.
    ASSERT_NE(m.m, nullptr);
    Copy c(b.obj, m.m);
    zvApplyMaterialMotion(c.obj, b.obj, m.m, k.frame);
    k.check(c.obj, b.obj);
  }
}

// The animated state of every block the copy owns (not the pointers that
// differ from copy to copy), for comparing two states.
std::vector<uint8_t> OwnedBytes(const zvObject* copy, const zvObject* base) {
  std::vector<uint8_t> out;
  for (int i = 0; i < copy->materialCount; ++i) {
    const zvMaterial& m = copy->materials[i];
    // An equal record pointer means the material is shared with the base, so the copy owns nothing
    // there to compare.
    if (m.record == base->materials[i].record) continue;
    if (zvMaterialKindOf(m.kind) == 1) {
      // Takes only the value from the record. The record's pointers lead into each copy's own
      // block and would differ even between two copies in the same state.
      AppendBytes(out, &m.kind1->value, 1);
      if (m.kind1->color != base->materials[i].kind1->color) AppendBytes(out, m.kind1->color, 1);
      // The count of 2 matches the two entries that Materials gives each material. A test model
      // with another number of textures needs this changed, or entries are missed or read past the
      // array.
      if (m.kind1->textures != base->materials[i].kind1->textures) AppendBytes(out, m.kind1->textures, 2);
    } else {
      AppendBytes(out, &m.kind2->value, 1);
      if (m.kind2->color != base->materials[i].kind2->color) AppendBytes(out, m.kind2->color, 1);
      if (m.kind2->textures != base->materials[i].kind2->textures) AppendBytes(out, m.kind2->textures, 2);
    }
  }
  return out;
}

TEST(MaterialApply, RestoreMakesFramesIndependent) {
  Base b;
  // The multiplying track is the one that would expose a missing restore, since the other tracks
  // here overwrite their fields and hide what the previous frame left.
  MaterialMotionDesc d = OneTrack(Scalar(kZvMatSpecularLevel, 0, {{0, 2}}, kStep | kLoop));
  d.tracks.push_back(Scalar(kZvMatDiffuseG, 1, {{0, 0}, {60, 1}}));
  d.tracks.push_back(Scalar(kZvMatTexOffsetU, 1, {{0, 0}, {60, 2}}, kLinear | kLoop, 0));
  d.tracks.push_back(MaterialTrack(kZvMatValue, kStep | kLoop, 1, 0, 60, IntKeys({{0, 1}, {15, 2}}), 8));
  d.tracks.push_back(Scalar(kZvMatAmbientB, 5, {{0, 0}, {60, 1}}));
  Motion m(d);
  Copy once(b.obj, m.m), twice(b.obj, m.m);
  zvApplyMaterialMotion(twice.obj, b.obj, m.m, 10);
  zvApplyMaterialMotion(twice.obj, b.obj, m.m, 20);
  zvApplyMaterialMotion(once.obj, b.obj, m.m, 20);
  // At frame 20 the specular must be 0.5 times 2, which is 1. If the apply at frame 10 were not
  // undone first, the second one would multiply again and give 2.
  EXPECT_EQ(OwnedBytes(twice.obj, b.obj), OwnedBytes(once.obj, b.obj));
  // The multiplying track acts on the restored value, not the last frame's.
  EXPECT_EQ(Color(twice.obj, 0)->specular[0], 1.0f);
  EXPECT_EQ(twice.obj->materials[1].kind1->value, 2u);
}

TEST(MaterialApply, OutsideAOnceMotionLeavesTheObjectsValues) {
  Base b;
  // The tracks loop over 0 to 60 while the motion plays once and ends at 30. At frame 30 the
  // tracks alone would still give values, so it is the motion's own range that switches them off.
  MaterialMotionDesc d = OneTrack(MaterialTrack(kZvMatValue, kStep | kLoop, 3, 0, 60, IntKeys({{0, 55}}), 8),
                                  kZvMotionKindMaterial | kOnce, 30);
  d.tracks.push_back(Scalar(kZvMatDiffuseB, 3, {{0, 0.9f}}, kStep | kLoop));
  d.tracks.push_back(Scalar(kZvMatTexOffsetU, 3, {{0, 0.9f}}, kStep | kLoop, 1));
  Motion m(d);
  // fresh is never applied and stands for the state a restore must reach. It was made with the
  // same motion, so bit 30 is cleared in its animated texture entry too, and the restored copy has
  // to agree.
  Copy c(b.obj, m.m), fresh(b.obj, m.m);
  zvApplyMaterialMotion(c.obj, b.obj, m.m, 10);
  EXPECT_EQ(c.obj->materials[3].kind1->value, 55u);
  EXPECT_FLOAT_EQ(Color(c.obj, 3)->diffuse[2], 0.9f);
  zvApplyMaterialMotion(c.obj, b.obj, m.m, 30);  // the end of a once motion is outside
  // The base value 100 + 3 is back in place of the keyed 55.
  EXPECT_EQ(c.obj->materials[3].kind1->value, 103u);
  EXPECT_EQ(OwnedBytes(c.obj, b.obj), OwnedBytes(fresh.obj, b.obj));
}

TEST(MaterialApply, TheBaseObjectIsNeverWritten) {
  Base b;
  const std::vector<uint8_t> before = b.block;
  // Two instances of one model with different motions, each also applied
  // with the other's motion (the work copy is the model's, the motion the
  // instance's).
  MaterialMotionDesc da = OneTrack(Scalar(kZvMatDiffuseR, 2, {{0, 0}, {60, 1}}));
  da.tracks.push_back(Scalar(kZvMatTexOffsetU, 2, {{0, 0}, {60, 1}}, kLinear | kLoop, 1));
  MaterialMotionDesc db = OneTrack(Scalar(kZvMatShininess, 1, {{0, 0.5f}}));
  db.tracks.push_back(MaterialTrack(kZvMatValue, kStep | kLoop, 3, 0, 60, IntKeys({{0, 77}}), 8));
  db.tracks.push_back(Scalar(kZvMatDiffuseR, 4, {{0, 0.7f}}, kStep | kLoop));
  db.tracks.push_back(Scalar(kZvMatTexEnv, 5, {{0, 0.7f}}, kStep | kLoop, 0));
  Motion a(da), bm(db);
  // ca owns blocks of material 2, and cb owns blocks of materials 1, 3, 4 and 5. Applying each
  // motion to the other copy aims its tracks at blocks still shared with the base, where a write
  // would show up in b.block. whole owns everything and accepts either motion.
  Copy ca(b.obj, a.m), cb(b.obj, bm.m), whole(b.obj, nullptr);
  for (float f : {0.f, 12.f, 45.f}) {
    zvApplyMaterialMotion(ca.obj, b.obj, a.m, f);
    zvApplyMaterialMotion(cb.obj, b.obj, bm.m, f);
    zvApplyMaterialMotion(ca.obj, b.obj, bm.m, f);
    zvApplyMaterialMotion(cb.obj, b.obj, a.m, f);
    zvApplyMaterialMotion(whole.obj, b.obj, bm.m, f);
  }
  EXPECT_TRUE(b.block == before) << "the base object changed";
  // Each copy still animates what it owns.
  zvApplyMaterialMotion(cb.obj, b.obj, bm.m, 5);
  EXPECT_EQ(Color(cb.obj, 1)->shininess, 128.0f);
  EXPECT_EQ(cb.obj->materials[3].kind1->value, 77u);
  // Shows that skipping shared blocks is decided by the copy: the motion that must do nothing on
  // ca has its full effect here, on a copy that owns material 4.
  EXPECT_EQ(Color(whole.obj, 4)->diffuse[0], 0.7f);
  EXPECT_TRUE(b.block == before);
}

// ---------------------------------------------------------------------------

float EvalScalar(const MaterialTrackDesc& d, float frame, int* ok = nullptr) {
  Motion m(OneTrack(d));
  float out = -999;
  // Calls the evaluator on the track directly, so the motion's range and play mode play no part
  // and the result depends on the track's own word and range.
  int r = zvEvalMaterialTrackScalar(&out, &m.m->tracks[0], frame);
  if (ok) *ok = r;
  // Failure comes back as -999, whatever the evaluator left in out. Cases expecting no value
  // therefore list -999 with ok 0.
  return r ? out : -999;
}

TEST(MaterialTracks, WrapAndInterpolation) {
  // Traces: frame 15 lies halfway between the keys 10 and 40, giving 25. Looping over 0 to 10
  // turns 25 into 5, but -10 into 10, the end and not the start. Ping-pong turns 15 into 5 and -1
  // into 1. Under clamp, -5 stays inside a range starting at -10 and continues the first segment's
  // slope back to -5.
  struct {
    const char* name;
    MaterialTrackDesc track;
    float frame;
    float want;
    int ok;
  } cases[] = {
      {"linear inside", MaterialTrack(0x200, kLinear | kLoop, 0, 0, 20, ScalarKeys({{0, 0}, {10, 10}, {20, 40}}), 8), 15, 25, 1},
      {"linear before the first key extends", MaterialTrack(0x200, kLinear | kClamp, 0, -10, 20, ScalarKeys({{0, 0}, {10, 10}}), 8), -5, -5, 1},
      {"loop wraps the track range", MaterialTrack(0x200, kLinear | kLoop, 0, 0, 10, ScalarKeys({{0, 0}, {10, 10}}), 8), 25, 5, 1},
      {"loop: negative frame", MaterialTrack(0x200, kLinear | kLoop, 0, 0, 10, ScalarKeys({{0, 0}, {10, 10}}), 8), -10, 10, 1},
      {"ping-pong", MaterialTrack(0x200, kLinear | 0x80000, 0, 0, 10, ScalarKeys({{0, 0}, {10, 10}}), 8), 15, 5, 1},
      {"ping-pong -1", MaterialTrack(0x200, kLinear | 0x80000, 0, 0, 10, ScalarKeys({{0, 0}, {10, 10}}), 8), -1, 1, 1},
      {"clamp", MaterialTrack(0x200, kLinear | kClamp, 0, 0, 10, ScalarKeys({{0, 0}, {10, 10}}), 8), 12, 10, 1},
      {"once: the end is outside", MaterialTrack(0x200, kLinear | kOnce, 0, 0, 10, ScalarKeys({{0, 0}, {10, 10}}), 8), 10, -999, 0},
      {"no play mode: outside", MaterialTrack(0x200, kLinear, 0, 0, 10, ScalarKeys({{0, 0}}), 8), 1, -999, 0},
      {"step", MaterialTrack(0x200, kStep | kLoop, 0, 0, 20, ScalarKeys({{0, 1}, {10, 2}}), 8), 9.99f, 1, 1},
      {"step at the key", MaterialTrack(0x200, kStep | kLoop, 0, 0, 20, ScalarKeys({{0, 1}, {10, 2}}), 8), 10, 2, 1},
      {"single key", MaterialTrack(0x200, kHermite | kLoop, 0, 0, 20, VectorKeys({{5, 3, 0, 0}}), 16), 17, 3, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    int ok;
    EXPECT_FLOAT_EQ(EvalScalar(c.track, c.frame, &ok), c.want);
    EXPECT_EQ(ok, c.ok);
  }
  // Bezier with handles at a third of the segment on the line: the linear result.
  std::vector<uint8_t> bez;
  // A Bezier key is frame, value, incoming handle, outgoing handle, with handles as offsets from
  // the key. A third of the segment from 2 to 6 is 10/3 frames and 4/3 in value, so the curve is a
  // straight line and frame 2.5 gives 2 + 4 * 0.25 = 3.
  const float k0[6] = {0, 2, 0, 0, 10.0f / 3, 4.0f / 3}, k1[6] = {10, 6, -10.0f / 3, -4.0f / 3, 0, 0};
  AppendBytes(bez, k0, 6);
  AppendBytes(bez, k1, 6);
  EXPECT_NEAR(EvalScalar(MaterialTrack(0x200, kBezier | kLoop, 0, 0, 20, bez, 24), 2.5f), 3, 1e-5);
  // An ease curve: flat handles give the Hermite value with zero slopes.
  std::vector<uint8_t> ease, herm;
  // The handles are a third of the 12 frames long, so the frame advances evenly along the curve
  // and the value follows 3t² - 2t³, the same polynomial as Hermite with zero slopes. At frame 6,
  // t is 0.5 and so is the value.
  const float e0[6] = {0, 0, 0, 0, 4, 0}, e1[6] = {12, 1, -4, 0, 0, 0};
  AppendBytes(ease, e0, 6);
  AppendBytes(ease, e1, 6);
  const float h0[4] = {0, 0, 0, 0}, h1[4] = {12, 1, 0, 0};
  AppendBytes(herm, h0, 4);
  AppendBytes(herm, h1, 4);
  for (float f : {1.f, 3.f, 6.f, 11.f}) {
    float e = EvalScalar(MaterialTrack(0x200, kBezier | kLoop, 0, 0, 20, ease, 24), f);
    float h = EvalScalar(MaterialTrack(0x200, kHermite | kLoop, 0, 0, 20, herm, 16), f);
    EXPECT_NEAR(e, h, 1e-4) << f;
  }
  EXPECT_FLOAT_EQ(EvalScalar(MaterialTrack(0x200, kHermite | kLoop, 0, 0, 20, herm, 16), 6), 0.5f);
}

TEST(MaterialTracks, IntegerAndIndexKinds) {
  auto evalInt = [](MaterialTrackDesc d, float f, uint32_t* out) {
    Motion m(OneTrack(std::move(d)));
    return zvEvalMaterialTrackInt(out, &m.m->tracks[0], f);
  };
  uint32_t v = 0;
  // Half of the step of 8 is added to the first key, giving 0xFFFFFFF4. Numbers this large do not
  // fit a float exactly, so converting the keys to float before interpolating would lose the low
  // digits checked here.
  EXPECT_EQ(evalInt(MaterialTrack(kZvMatValue, kLinear | kLoop, 0, 0, 20, IntKeys({{0, 0xFFFFFFF0u}, {10, 0xFFFFFFF8u}}), 8), 5, &v), 1);
  EXPECT_EQ(v, 0xFFFFFFF4u);
  // Event window: open up to one frame step past the key.
  MaterialTrackDesc win = MaterialTrack(kZvMatValue, kWindow | kClamp, 0, 0, 20, IntKeys({{3, 9}}), 8);
  EXPECT_EQ(evalInt(win, 3, &v), 1);
  EXPECT_EQ(v, 9u);
  EXPECT_EQ(evalInt(win, 3.99f, &v), 1);
  EXPECT_EQ(evalInt(win, 4.01f, &v), 0);
  EXPECT_EQ(evalInt(MaterialTrack(kZvMatValue, kBezier | kLoop, 0, 0, 20, IntKeys({{0, 1}}), 8), 1, &v), 0);
  auto evalIndex = [](MaterialTrackDesc d, float f, uint32_t* out) {
    Motion m(OneTrack(std::move(d)));
    return zvEvalMaterialTrackIndex(out, &m.m->tracks[0], f);
  };
  // The frame is truncated before the key is looked up: 7.9 counts as 7 and finds the key at 4,
  // while 8.5 counts as 8 and finds the key at 8.
  MaterialTrackDesc idx = MaterialTrack(kZvMatTexIndex, kStep | kLoop, 0, 0, 20, IntKeys({{0, 1}, {4, 2}, {8, 3}}), 8);
  EXPECT_EQ(evalIndex(idx, 7.9f, &v), 1);
  EXPECT_EQ(v, 2u);
  EXPECT_EQ(evalIndex(idx, 8.5f, &v), 1);
  EXPECT_EQ(v, 3u);
  // An evaluator never reads keys larger than the reader checked for the
  // track's parameter and format.
  Motion small(OneTrack(MaterialTrack(kZvMatValue, kBezier | kLoop, 0, 0, 20, IntKeys({{0, 1}}), 8)));
  float f = -1, vec[3];
  EXPECT_EQ(zvEvalMaterialTrackScalar(&f, &small.m->tracks[0], 1), 0);
  // The same rule for vectors: a vector key is 16 bytes and this track holds one of 8.
  Motion scalar(OneTrack(Scalar(kZvMatDiffuseR, 0, {{0, 1}})));
  EXPECT_EQ(zvEvalMaterialTrackVector(vec, &scalar.m->tracks[0], 1), 0);
  // Index tracks work by step only. With linear in the word the evaluator gives no value, though
  // the keys are the same.
  MaterialTrackDesc linIdx = idx;
  linIdx.word1 = kLinear | kLoop;
  EXPECT_EQ(evalIndex(linIdx, 5, &v), 0);
}

// ---------------------------------------------------------------------------

TEST(MaterialMotionRead, DemoMotionRoundTrip) {
  Motion m(DemoRigMaterialMotion());
  ASSERT_NE(m.m, nullptr);
  EXPECT_EQ(m.m->flags & 0x1F, kZvMotionKindMaterial);
  EXPECT_EQ(m.m->end, 60.0f);
  ASSERT_EQ(m.m->trackCount, 2);
  EXPECT_EQ(m.m->tracks[0].word0, kZvMatTexOffsetU);
  EXPECT_EQ(m.m->tracks[1].material, 1);
  EXPECT_EQ(m.m->tracks[1].keyCount, 3);
  // On the rig: the texture scrolls and the head's colour pulses.
  std::vector<TextureDesc> tex = DemoRigTextures();
  std::vector<uint8_t> file = ModelFileBytes(DemoRigObject(), &tex);
  zvObject* rig = nullptr;
  ASSERT_EQ(LocateObjectChunks(&rig, nullptr, file.data(), file.size(), "rig"), 0);
  Copy c(rig, m.m);
  zvApplyMaterialMotion(c.obj, rig, m.m, 15);
  EXPECT_FLOAT_EQ(c.obj->materials[0].kind1->textures[0].offsetU, 0.25f);
  // The offset track on this texture makes the copy clear bit 30, as it does for the hand-made
  // materials above.
  EXPECT_EQ(c.obj->materials[0].kind1->textures[0].coordFlags & 0x40000000u, 0u);
  EXPECT_FLOAT_EQ(Color(c.obj, 1)->diffuse[1], 0.65f);
  zvApplyMaterialMotion(c.obj, rig, m.m, 90);  // loops to 30
  EXPECT_FLOAT_EQ(Color(c.obj, 1)->diffuse[1], 1.0f);
  // Freed last, because the copy still shares the rig's nodes and unanimated blocks, and each
  // apply reads the rig to restore.
  free(rig);
}

TEST(MaterialMotionRead, CorruptFilesAreRejected) {
  struct {
    const char* name;
    // Damage comes in two ways: mutate changes the description before the file is written, and
    // patch changes bytes of the finished file. Either may be null, so both are tested before the
    // call.
    std::function<void(MaterialMotionDesc&)> mutate;
    std::function<void(std::vector<uint8_t>&, uint32_t dataOffset)> patch;
    const char* reason;
  } cases[] = {
      {"keys past the end", [](MaterialMotionDesc& d) { d.tracks[1].keyCount = 1000; }, nullptr, "material keys"},
      {"no keys", [](MaterialMotionDesc& d) { d.tracks[0].keyCount = 0; }, nullptr, "has no keys"},
      {"keys but no pointer", [](MaterialMotionDesc& d) { d.tracks[0].keys.clear(); }, nullptr, "but no pointer"},
      {"tracks past the end", nullptr,
       [](std::vector<uint8_t>& f, uint32_t data) {
         int32_t n = 100000;
         memcpy(&f[data + 12 + 12], &n, 4);  // the header follows the chunk header
       },
       "material tracks"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    MaterialMotionDesc d = DemoRigMaterialMotion();
    if (c.mutate) c.mutate(d);
    std::vector<uint8_t> file = MaterialMotionFileBytes(d);
    uint32_t dataOffset;
    // The file stores at byte 12 where its chunk data begins. The patch works from that offset
    // instead of assuming a fixed place.
    memcpy(&dataOffset, &file[12], 4);
    if (c.patch) c.patch(file, dataOffset);
    // Starts as a non-null dummy that is never dereferenced, so finding null afterwards proves
    // that the reader cleared the pointer itself on failure.
    zvMaterialMotion* m = reinterpret_cast<zvMaterialMotion*>(8);
    testing::internal::CaptureStdout();
    EXPECT_EQ(zvLocateMaterialMotion(&m, file.data(), file.size(), "bad.bin"), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(m, nullptr);
    EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    // One newline means one message: the reader must stop at the first fault and not report
    // several for the same file.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  }
  // A file without a material motion gives null and success.
  std::vector<uint8_t> other = NodeNameFileBytes(DemoRigNames());
  zvMaterialMotion* m = reinterpret_cast<zvMaterialMotion*>(8);
  // Absence is not an error. The return is 0, and the caller has to look at the pointer to learn
  // that there is no material motion.
  EXPECT_EQ(zvLocateMaterialMotion(&m, other.data(), other.size(), "names"), 0);
  EXPECT_EQ(m, nullptr);
}

}  // namespace
