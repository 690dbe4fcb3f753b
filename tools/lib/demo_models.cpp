/*
 * Builds three small models (a box, a skinned chain and a constrained rig) with their texture,
 * node names and motions as description structures, and writes them out as files. The Demo
 * functions only fill descriptions; WriteDemoModels and WriteDemoMotions turn those into bytes and
 * store them below a root directory. Nothing is kept between calls, but the parts refer to each
 * other by index: motion tracks and name lists use the node numbers of the object functions, and
 * the material motion uses the rig's material numbers. A change to a node or material order
 * therefore has to be carried through to its names and tracks.
 */
#include "tools/lib/demo_models.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "renderlib/scene/zv_quat.h"

const char kDemoBoxModelPath[] = "model/demo/box_model.bin";
// DemoBoxTextures names this file without its directory, so a new file name has to be set in both
// places.
const char kDemoBoxTexturePath[] = "model/demo/box.dds";
const char kDemoChainModelPath[] = "model/demo/chain_model.bin";
const char kDemoChainNodeNamePath[] = "model/demo/chain_node_name.bin";
const char kDemoChainMotionPath[] = "model/demo/chain_motion.bin";
const char kDemoBoxIdleMotionPath[] = "model/demo/box_idle_motion.bin";
const char kDemoRigModelPath[] = "model/demo/rig_model.bin";
const char kDemoRigNodeNamePath[] = "model/demo/rig_node_name.bin";
const char kDemoRigMaterialMotionPath[] = "model/demo/rig_mate_motion.bin";
const char kDemoRigMotionPath[] = "model/demo/rig_motion.bin";

namespace {

// OpenGL component type codes, GL_FLOAT and GL_UNSIGNED_BYTE, for the attribute descriptions.
const uint32_t kFloat = 0x1406, kUByte = 0x1401;

// Appends the values as raw four-byte floats with no padding, so three of them make the stride of
// 12 that the position and normal arrays declare.
void PushFloats(std::vector<uint8_t>& out, std::initializer_list<float> v) {
  for (float f : v) AppendBytes(out, &f, 1);
}

}  // namespace

// Each face gets four vertices of its own, because a corner shared by three faces needs a
// different normal and texture coordinate on each.
ObjectDesc DemoBoxObject() {
  ObjectDesc o;
  o.radius = 0.8660254f;  // half the diagonal of the unit box
  o.version = 3;
  o.colors.push_back(ColorDesc(1, 1, 1, 1));
  o.blends.push_back(BlendDesc());
  MaterialDesc m;
  m.kind = 1;
  m.color = 0;
  m.blend = 0;
  TexEntry1Desc t;
  t.entry.coordFlags = 0x100;  // coordinate set 0
  // Index into the list from DemoBoxTextures, which is passed to ModelFileBytes together with this
  // object.
  t.entry.texture = 0;
  t.entry.envMode = 0x2100;  // GL_MODULATE
  t.entry.scaleU = t.entry.scaleV = 1;
  t.entry.wrapS = t.entry.wrapT = 0x2901;  // GL_REPEAT
  m.tex1.push_back(t);
  o.materials.push_back(m);

  // Faces: normal, then two in-plane axes u and v; corners (-u-v, +u-v, -u+v, +u+v).
  const float faces[6][9] = {
      {1, 0, 0, 0, 0, -1, 0, 1, 0},  {-1, 0, 0, 0, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 0, 0, 0, -1},
      {0, -1, 0, 1, 0, 0, 0, 0, 1},  {0, 0, 1, 1, 0, 0, 0, 1, 0},  {0, 0, -1, -1, 0, 0, 0, 1, 0},
  };
  VertexListDesc v;
  v.flags = kZvAttrPosition | kZvAttrNormal | kZvAttrTexCoord0;
  v.vertexCount = 24;
  // The offsets 0, 12 and 24 and the stride of 32 follow the order of the eight floats pushed per
  // vertex below: position, normal, texture coordinate. Change both together.
  v.attribs = {{kZvAttrPosition, 3, kFloat, 32, 0}, {kZvAttrNormal, 3, kFloat, 32, 12}, {kZvAttrTexCoord0, 2, kFloat, 32, 24}};
  PrimListDesc p;
  for (int f = 0; f < 6; f++) {
    const float* n = faces[f];
    for (int c = 0; c < 4; c++) {
      // Bit 0 of c picks the side along u and bit 1 the side along v. Face 0, corner 1 gives su
      // 0.5 and sv -0.5, so the position is (0.5, -0.5, -0.5) and the texture coordinate (1, 0).
      float su = (c & 1) ? 0.5f : -0.5f, sv = (c & 2) ? 0.5f : -0.5f;
      PushFloats(v.data, {n[0] * 0.5f + n[3] * su + n[6] * sv, n[1] * 0.5f + n[4] * su + n[7] * sv,
                          n[2] * 0.5f + n[5] * su + n[8] * sv, n[0], n[1], n[2], (c & 1) ? 1.f : 0.f,
                          (c & 2) ? 1.f : 0.f});
    }
    // In every row of the table u cross v equals the normal, so a strip in the order 0, 1, 2, 3
    // starts counter-clockwise seen from outside. Swapping u and v in a row would turn that face
    // inside out.
    const uint16_t idx[4] = {uint16_t(f * 4), uint16_t(f * 4 + 1), uint16_t(f * 4 + 2), uint16_t(f * 4 + 3)};
    // The start is read before the strip's indices are appended; after the append it would point
    // at the next strip.
    p.starts.push_back(static_cast<uint32_t>(p.indices.size()));
    p.counts.push_back(4);
    AppendBytes(p.indices, idx, 4);
  }
  o.vertexLists.push_back(v);
  o.primLists.push_back(p);
  o.nodes.push_back(NodeDesc(kZvNoNode, kZvNoNode, kZvNoNode, 0, 0, 0, -1, 0x8));
  o.nodes[0].boundRadius = o.radius;
  MeshSetDesc s;
  s.flags = 0x101;  // opaque pass, rigid meshes drawn with their node matrix
  s.meshes.push_back(MeshDesc(0, 0, 0, 0, 0));
  s.order.push_back(0);
  o.meshSets.push_back(s);
  return o;
}

std::vector<TextureDesc> DemoBoxTextures() {
  TextureDesc t;
  t.file = "box.dds";
  t.minCode = 1;
  t.magCode = 1;
  return {t};
}

// The file is 384 bytes: four for the magic, 124 of header and 8 x 8 texels of four bytes.
std::vector<uint8_t> DemoBoxTextureBytes() {
  const uint32_t w = 8, h = 8;
  uint32_t head[32];
  memset(head, 0, sizeof head);
  memcpy(head, "DDS ", 4);
  // The header size leaves out the four magic bytes, which is why it is 124 and not the 128 bytes
  // of head.
  head[1] = 124;
  head[2] = 0x100F;  // caps, height, width, pitch, pixel format
  head[3] = h;
  head[4] = w;
  head[5] = w * 4;
  head[19] = 32;     // pixel format size
  head[20] = 0x41;   // RGB with alpha
  head[22] = 32;
  // The four masks put blue in the lowest byte and alpha in the highest, which is the byte order
  // B, G, R, A of the texels written below.
  head[23] = 0xFF0000;
  head[24] = 0xFF00;
  head[25] = 0xFF;
  head[26] = 0xFF000000u;
  head[27] = 0x1000;  // texture
  std::vector<uint8_t> out;
  AppendBytes(out, head, 32);
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++) {
      // Halving x and y first makes each square 2 x 2 texels. Texel (3, 0) gives 1 + 0, odd and
      // dark; texel (2, 2) gives 1 + 1, even and light.
      bool light = ((x / 2) + (y / 2)) % 2 == 0;
      const uint8_t bgra[4] = {uint8_t(light ? 0xE0 : 0x30), uint8_t(light ? 0xC0 : 0x60), uint8_t(light ? 0x40 : 0x20),
                               0xFF};
      AppendBytes(out, bgra, 4);
    }
  return out;
}

// A square tube two units long, open at both ends, that bends at its middle ring. Its material has
// no texture, so the vertices carry no texture coordinates.
ObjectDesc DemoChainObject() {
  ObjectDesc o;
  o.center[0] = 1;
  // The farthest vertices lie about 1.04 from the centre at rest (1 along x, 0.2 along y and z),
  // so the sphere encloses the tube.
  o.radius = 1.1f;
  o.flags = kZvObjSeparateArrays;
  o.version = 3;
  o.paletteSize = 2;
  o.colors.push_back(ColorDesc(0.8f, 0.5f, 0.3f, 1));
  o.blends.push_back(BlendDesc());
  MaterialDesc m;
  m.kind = 1;
  m.color = 0;
  m.blend = 0;
  o.materials.push_back(m);

  // Three rings of four vertices at x = 0, 1, 2; ring 0 follows the arm,
  // ring 2 the hand, ring 1 both halves.
  const int rings = 3, corners = 4, n = rings * corners;
  std::vector<uint8_t> pos, nrm, wgt, mix;
  for (int r = 0; r < rings; r++)
    for (int c = 0; c < corners; c++) {
      // Corners 0 to 3 walk round the square, with neighbours differing in one coordinate only.
      // The side loop below relies on this when it joins corner c to corner c + 1.
      float y = (c == 0 || c == 3) ? -0.2f : 0.2f, z = (c < 2) ? -0.2f : 0.2f;
      PushFloats(pos, {float(r), y, z});
      PushFloats(nrm, {0, y * 5, z * 5});
      // One byte is stored for two matrix slots: it is the share of slot 0, and slot 1 gets the
      // rest. Ring 1 with 128 of 255 is split almost evenly, which makes the joint bend smoothly.
      const uint8_t w0 = r == 0 ? 255 : r == 1 ? 128 : 0;
      wgt.push_back(w0);
      mix.push_back(0);
      mix.push_back(1);
    }
  VertexListDesc v;
  v.flags = kZvAttrPosition | kZvAttrNormal | kZvAttrWeights | kZvAttrMatrixIndices;
  v.vertexCount = n;
  v.Add(kZvAttrPosition, 3, kFloat, 12, pos);
  v.Add(kZvAttrNormal, 3, kFloat, 12, nrm);
  v.Add(kZvAttrWeights, 1, kUByte, 1, wgt);
  v.Add(kZvAttrMatrixIndices, 2, kUByte, 2, mix);
  // Covers the matrix indices 0 and 1 pushed for each vertex; paletteSize has to agree with it.
  v.palette = {0, 1};
  o.vertexLists.push_back(v);

  PrimListDesc p;
  for (int side = 0; side < corners; side++) {
    // The remainder closes the tube: side 3 joins corner 3 back to corner 0. Side 0 gives the
    // indices 0, 1, 4, 5, 8, 9 and side 3 gives 3, 0, 7, 4, 11, 8.
    int a = side, b = (side + 1) % corners;
    p.starts.push_back(static_cast<uint32_t>(p.indices.size()));
    p.counts.push_back(2 * rings);
    for (int r = 0; r < rings; r++) {
      const uint16_t pair[2] = {uint16_t(r * corners + a), uint16_t(r * corners + b)};
      AppendBytes(p.indices, pair, 2);
    }
  }
  o.primLists.push_back(p);

  // The first three arguments are parent, first child and next sibling, then comes the translation
  // from the parent, then the palette slot. Arm and hand take slots 0 and 1; the root moves them
  // but has no slot of its own.
  o.nodes.push_back(NodeDesc(kZvNoNode, 1, kZvNoNode, 0, 0, 0));
  o.nodes.push_back(NodeDesc(0, 2, kZvNoNode, 0, 0, 0, 0));
  o.nodes.push_back(NodeDesc(1, kZvNoNode, kZvNoNode, 1, 0, 0, 1));
  // Vertices are stored in model space, so they must be moved into the hand's space before its
  // matrix applies: x = 2 becomes 1, and the hand at x = 1 puts it back at 2. The arm sits at the
  // origin and needs no offset.
  o.nodes[2].offset.m[12] = -1;  // inverse of the hand's bind position
  o.nodes[1].boundCenter[0] = 0.5f;
  o.nodes[1].boundRadius = 0.6f;
  o.nodes[2].boundCenter[0] = 0.5f;
  o.nodes[2].boundRadius = 0.6f;

  MeshSetDesc s;
  s.flags = 0x201;  // opaque, skinned meshes
  s.meshes.push_back(MeshDesc(1, 1, 0, 0, 0));
  s.order.push_back(0);
  o.meshSets.push_back(s);
  return o;
}

// Each entry pairs a node index of DemoChainObject with its name.
NodeNameListDesc DemoChainNames() {
  NodeNameListDesc l;
  l.order = 0;
  l.entries = {{0, "chain_root"}, {1, "arm_Coll_Larm"}, {2, "hand_Coll_Vital"}};
  return l;
}

// Leg and head share one vertex list but have separate primitive lists and materials. The bones
// are not animated directly: DemoRigMotion moves the two target nodes, and the leg and head follow
// through their constraint nodes.
ObjectDesc DemoRigObject() {
  ObjectDesc o;
  o.center[0] = 1;
  o.center[1] = 0.5f;
  o.radius = 1.6f;
  o.flags = kZvObjSeparateArrays;
  o.version = 3;
  o.paletteSize = 3;
  o.colors.push_back(ColorDesc(1, 1, 1, 1));
  o.colors.push_back(ColorDesc(1, 0.3f, 0.3f, 1));
  o.blends.push_back(BlendDesc());
  MaterialDesc leg;
  leg.kind = 1;
  leg.color = 0;
  leg.blend = 0;
  TexEntry1Desc t;
  // The track on material 0 in DemoRigMaterialMotion is what animates this offset.
  t.entry.coordFlags = 0x100 | 0x40000000;  // coordinate set 0, offset off until animated
  t.entry.texture = 0;
  t.entry.envMode = 0x2100;  // GL_MODULATE
  t.entry.scaleU = t.entry.scaleV = 1;
  t.entry.wrapS = t.entry.wrapT = 0x2901;  // GL_REPEAT
  leg.tex1.push_back(t);
  MaterialDesc head;
  head.kind = 1;
  head.color = 1;
  head.blend = 0;
  o.materials = {leg, head};

  // Rings of four vertices: the leg along x at 0, 1, 2 (upper, joint,
  // lower), the head along x at 0 and 0.5 one unit up.
  struct Ring {
    float x, y;
    uint8_t slotA, slotB, weightA;
  };
  // The leg blends slots 0 and 1 as the chain does. The head rings name slot 2 twice, so whatever
  // share the second index receives still goes to the head.
  const Ring rings[5] = {{0, 0, 0, 1, 255}, {1, 0, 0, 1, 128}, {2, 0, 0, 1, 0}, {0, 1, 2, 2, 255}, {0.5f, 1, 2, 2, 255}};
  const int corners = 4;
  std::vector<uint8_t> pos, nrm, uv, wgt, mix;
  for (const Ring& r : rings)
    for (int c = 0; c < corners; c++) {
      float y = (c == 0 || c == 3) ? -0.2f : 0.2f, z = (c < 2) ? -0.2f : 0.2f;
      PushFloats(pos, {r.x, r.y + y, z});
      PushFloats(nrm, {0, y * 5, z * 5});
      // u equals the distance along x, so the leg runs from 0 to 2 and shows the texture twice,
      // which needs the repeating wrap mode set above.
      PushFloats(uv, {r.x, c * 0.25f});
      wgt.push_back(r.weightA);
      mix.push_back(r.slotA);
      mix.push_back(r.slotB);
    }
  VertexListDesc v;
  v.flags = kZvAttrPosition | kZvAttrNormal | kZvAttrTexCoord0 | kZvAttrWeights | kZvAttrMatrixIndices;
  v.vertexCount = 5 * corners;
  v.Add(kZvAttrPosition, 3, kFloat, 12, pos);
  v.Add(kZvAttrNormal, 3, kFloat, 12, nrm);
  v.Add(kZvAttrTexCoord0, 2, kFloat, 8, uv);
  v.Add(kZvAttrWeights, 1, kUByte, 1, wgt);
  v.Add(kZvAttrMatrixIndices, 2, kUByte, 2, mix);
  v.palette = {0, 1, 2};
  o.vertexLists.push_back(v);

  // One strip per side between consecutive rings of a part.
  auto strips = [&](int firstRing, int ringCount) {
    PrimListDesc p;
    for (int side = 0; side < corners; side++) {
      int a = side, b = (side + 1) % corners;
      p.starts.push_back(static_cast<uint32_t>(p.indices.size()));
      p.counts.push_back(2 * ringCount);
      for (int r = firstRing; r < firstRing + ringCount; r++) {
        const uint16_t pair[2] = {uint16_t(r * corners + a), uint16_t(r * corners + b)};
        AppendBytes(p.indices, pair, 2);
      }
    }
    return p;
  };
  o.primLists = {strips(0, 3), strips(3, 2)};

  // Nodes a solve places: the joint (its rest y and z angles 0) and the
  // targets, whose translations are model-space positions.
  const uint32_t kPlaced = 0x10000, kTarget = 0x2000;

  // The position in this list is the node number used by the links, the meshes, DemoRigNames and
  // DemoRigMotion, so a node inserted in the middle shifts all of them.
  o.nodes = {
      NodeDesc(kZvNoNode, 1, kZvNoNode, 0, 0, 0),          // 0 rig_root
      NodeDesc(0, 2, kZvNoNode, 0, 0, 0),                  // 1 hip
      NodeDesc(1, 3, 5, 0, 0, 0, 0, kZvNodeTwoBone),       // 2 leg_upper
      NodeDesc(2, 4, kZvNoNode, 1, 0, 0, 1, kPlaced),      // 3 leg_lower
      NodeDesc(3, kZvNoNode, kZvNoNode, 1.4f, -0.6f, 0, -1, kTarget),  // 4 leg_end: the target
      NodeDesc(1, 6, kZvNoNode, 0, 1, 0),                  // 5 neck
      NodeDesc(5, 7, kZvNoNode, 0, 0, 0, 2, kZvNodeAim),   // 6 head_aim
      NodeDesc(6, kZvNoNode, kZvNoNode, 2, 0.5f, 0, -1, kTarget),      // 7 head_target
  };
  // These lengths have to match the geometry: the leg rings lie one unit apart and the head rings
  // half a unit. They must be set before the loop below, which derives the bounds from them.
  o.nodes[2].boundHalf[0] = 1;  // bone lengths
  o.nodes[3].boundHalf[0] = 1;
  o.nodes[6].boundHalf[0] = 0.5f;
  o.nodes[3].offset.m[12] = -1;  // inverse bind positions
  // The head hangs from the neck one unit up, so its inverse is along y (m[13]), while the lower
  // leg's is along x (m[12]).
  o.nodes[6].offset.m[13] = -1;
  const int bones[3] = {2, 3, 6};
  for (int b : bones) {
    // The sphere sits at the middle of the bone. The extra 0.3 covers the distance of about 0.28
    // from the axis to a ring corner; a leg bone gets centre 0.5 and radius 0.8.
    o.nodes[b].boundCenter[0] = o.nodes[b].boundHalf[0] * 0.5f;
    o.nodes[b].boundRadius = o.nodes[b].boundHalf[0] * 0.5f + 0.3f;
  }

  MeshSetDesc s;
  s.flags = 0x201;  // opaque, skinned meshes
  // Both meshes read vertex list 0; the second takes material 1 and primitive list 1 and hangs on
  // node 6.
  s.meshes = {MeshDesc(2, 2, 0, 0, 0), MeshDesc(6, 6, 1, 0, 1)};
  s.order = {0, 1};
  o.meshSets.push_back(s);
  return o;
}

std::vector<TextureDesc> DemoRigTextures() { return DemoBoxTextures(); }

NodeNameListDesc DemoRigNames() {
  NodeNameListDesc l;
  // Goes with entries sorted by name, where the chain's list is in node order with 0 here.
  l.order = 1;
  l.entries = {{7, "head_target"}, {6, "head_aim_Coll_Head"}, {1, "hip"},         {4, "leg_end"},
               {3, "leg_lower_Coll_Rleg"}, {2, "leg_upper_Coll_Rleg"}, {5, "neck_Coll_Neck"}, {0, "rig_root"}};
  // strcmp compares plain bytes, independent of locale. The literal above is not quite in order:
  // head_aim_Coll_Head has to move before head_target. Each node number travels with its name.
  std::sort(l.entries.begin(), l.entries.end(),
            [](const auto& a, const auto& b) { return strcmp(a.second.c_str(), b.second.c_str()) < 0; });
  return l;
}

MaterialMotionDesc DemoRigMaterialMotion() {
  const uint32_t linearLoop = 2 | 0x40000;
  MaterialMotionDesc m;
  m.flags = kZvMotionKindMaterial | 0x40000;
  m.start = 0;
  m.end = 60;
  // An offset of 1 looks the same as 0 on a repeating texture, so the loop has no visible jump.
  // Frame 15 is at 0.25.
  m.tracks.push_back(MaterialTrack(kZvMatTexOffsetU, linearLoop, 0, 0, 60, ScalarKeys({{0, 0}, {60, 1}}), 8, 0));
  // Starts and ends on the head's own colour from DemoRigObject; only green changes, reaching 0.65
  // at frame 15.
  m.tracks.push_back(MaterialTrack(kZvMatDiffuseRGB, linearLoop, 1, 0, 60,
                                   VectorKeys({{0, 1, 0.3f, 0.3f}, {30, 1, 1, 0.3f}, {60, 1, 0.3f, 0.3f}}), 16));
  return m;
}

// Stops at the first file that fails; files written before it stay. An empty root is left empty,
// which makes the paths relative to the current directory, and root must not be null. The motion
// files come from WriteDemoMotions.
bool WriteDemoModels(const char* root) {
  std::string r = root;
  if (!r.empty() && r.back() != '/') r += '/';
  std::vector<TextureDesc> textures = DemoBoxTextures();
  std::vector<TextureDesc> rigTextures = DemoRigTextures();
  return WriteFileBytes(r + kDemoBoxModelPath, ModelFileBytes(DemoBoxObject(), &textures)) &&
         WriteFileBytes(r + kDemoBoxTexturePath, DemoBoxTextureBytes()) &&
         WriteFileBytes(r + kDemoChainModelPath, ModelFileBytes(DemoChainObject())) &&
         WriteFileBytes(r + kDemoChainNodeNamePath, NodeNameFileBytes(DemoChainNames())) &&
         WriteFileBytes(r + kDemoRigModelPath, ModelFileBytes(DemoRigObject(), &rigTextures)) &&
         WriteFileBytes(r + kDemoRigNodeNamePath, NodeNameFileBytes(DemoRigNames())) &&
         WriteFileBytes(r + kDemoRigMaterialMotionPath, MaterialMotionFileBytes(DemoRigMaterialMotion()));
}

// The tracks address the chain's nodes by number: 0 root, 1 arm, 2 hand. Each one ends on its
// starting value, so the loop closes without a jump.
MotionDesc DemoChainMotion() {
  MotionDesc m;
  m.flags = kZvMotionNode | kZvPlayLoop;
  m.start = 0;
  m.end = 60;
  m.frameRate = 60;

  MotionTrackDesc bob = TrackDesc(kZvChanTransY, kZvKeyLinear, 0, 0, 60);
  SetKeys(bob, std::vector<zvKeyScalar>{{0, {0.0f}}, {30, {0.25f}}, {60, {0.0f}}});
  m.tracks.push_back(bob);

  zvKeyScalar swing[3] = {{0, {0}}, {30, {0}}, {60, {0}}};
  // Angles are integers with 0x10000 to a full turn, so they go into value.i rather than the
  // float.
  swing[1].value.i = 0x1000;  // 22.5 degrees
  MotionTrackDesc armZ = TrackDesc(kZvChanRotZ, kZvKeyLinear, 1, 0, 60);
  SetKeys(armZ, std::vector<zvKeyScalar>(swing, swing + 3));
  m.tracks.push_back(armZ);

  MotionTrackDesc armY = TrackDesc(kZvChanRotY | kZvValueCompact, kZvKeyLinear, 1, 0, 60);
  // Compact keys hold the angle directly: 0x0800 is 11.25 degrees, and the swing passes through 0
  // at frame 30 on its way to the other side.
  SetKeys(armY, std::vector<zvKeyCompact>{{0, 0}, {15, 0x0800}, {45, -0x0800}, {60, 0}});
  m.tracks.push_back(armY);

  std::vector<zvKeyQuat> bend(4);
  const zvAngle bendZ[4] = {0, 0x1555, -0x0E39, 0};  // 0, 30, -20, 0 degrees
  for (int k = 0; k < 4; k++) {
    // Spreads the four keys evenly over the motion, at frames 0, 20, 40 and 60.
    bend[k].frame = 20.0f * k;
    zvQuatRotXYZ(&bend[k].q, 0, 0, bendZ[k]);
  }
  MotionTrackDesc hand = TrackDesc(kZvChanRotQuat, kZvKeySquad, 2, 0, 60);
  SetKeys(hand, bend);
  m.tracks.push_back(hand);
  return m;
}

MotionDesc DemoBoxIdleMotion() {
  MotionDesc m;
  m.flags = kZvMotionNode | kZvPlayLoop;
  m.start = 0;
  m.end = 120;
  m.frameRate = 60;

  MotionTrackDesc bob = TrackDesc(kZvChanTransY, kZvKeyHermite, 0, 0, 120);
  // Zero slopes at the keys make the bob ease in and out: at frame 15 it has risen about 0.016,
  // where a linear track would be at 0.025.
  SetKeys(bob, std::vector<zvKeyHermite>{{0, {0.0f}, 0, 0}, {60, {0.1f}, 0, 0}, {120, {0.0f}, 0, 0}});
  m.tracks.push_back(bob);

  zvKeyScalar turn[2] = {{0, {0}}, {120, {0}}};
  // Ending on a full turn instead of 0 is what makes the box rotate, by 3 degrees a frame; both
  // ends are the same orientation, so the loop is seamless.
  turn[1].value.i = 0x10000;  // one full turn
  MotionTrackDesc spin = TrackDesc(kZvChanRotY, kZvKeyLinear, 0, 0, 120);
  SetKeys(spin, std::vector<zvKeyScalar>(turn, turn + 2));
  m.tracks.push_back(spin);
  return m;
}

MotionDesc DemoRigMotion() {
  MotionDesc m;
  m.flags = kZvMotionNode | kZvPlayLoop;
  m.start = 0;
  m.end = 120;
  m.frameRate = 60;

  // The foot target steps forward, up and back, always within the leg's
  // reach of 2 from the hip.
  MotionTrackDesc foot = TrackDesc(kZvChanTransXYZ, kZvKeyLinear, 4, 0, 120);
  // The hip rests at the origin, and the farthest key, at frame 30, is about 1.74 away. Straight
  // lines between points inside a sphere stay inside it, so the steps between keys are in reach
  // too. The first key equals the node's rest position.
  SetKeys(foot, std::vector<zvKeyVector>{{0, {{1.4f}, {-0.6f}, {0.0f}}},
                                         {30, {{1.7f}, {-0.2f}, {0.3f}}},
                                         {60, {{1.0f}, {0.4f}, {0.0f}}},
                                         {90, {{0.9f}, {-1.2f}, {-0.3f}}},
                                         {120, {{1.4f}, {-0.6f}, {0.0f}}}});
  m.tracks.push_back(foot);

  // The head target circles in front of the neck.
  MotionTrackDesc look = TrackDesc(kZvChanTransXYZ, kZvKeyLinear, 7, 0, 120);
  // x stays at 1.5 or more while the neck is at x = 0, so the target never passes behind the head.
  // The first key is again the node's rest position.
  SetKeys(look, std::vector<zvKeyVector>{{0, {{2.0f}, {0.5f}, {0.0f}}},
                                         {30, {{1.5f}, {1.8f}, {1.0f}}},
                                         {60, {{2.0f}, {2.5f}, {0.0f}}},
                                         {90, {{1.5f}, {1.8f}, {-1.0f}}},
                                         {120, {{2.0f}, {0.5f}, {0.0f}}}});
  m.tracks.push_back(look);
  return m;
}

// Handles root and failures as WriteDemoModels does. The motions refer to nodes by number only, so
// they have to be written again when a model's node order changes.
bool WriteDemoMotions(const char* root) {
  std::string r = root;
  if (!r.empty() && r.back() != '/') r += '/';
  return WriteFileBytes(r + kDemoChainMotionPath, MotionFileBytes(DemoChainMotion())) &&
         WriteFileBytes(r + kDemoBoxIdleMotionPath, MotionFileBytes(DemoBoxIdleMotion())) &&
         WriteFileBytes(r + kDemoRigMotionPath, MotionFileBytes(DemoRigMotion()));
}
