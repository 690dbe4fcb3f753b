#include "tools/lib/prop_models.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "renderlib/gl/zv_draw_object.h"
#include "renderlib/scene/zv_keys.h"
#include "tools/lib/bridge_deck.h"
#include "tools/lib/stage_writer.h"

namespace {

constexpr uint16_t kNone = 0xFFFF;

void Box(ObjectDesc* o, std::vector<uint8_t>* data, int32_t* vertices, const PropBox& b, int listIndex) {
  // Six faces of four corners each, flat normals, one strip per face joined
  // by repeated indices.
  static const float kFaces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  PrimListDesc p;
  std::vector<uint16_t> strip;
  for (const float* n : kFaces) {
    // Two axes across the face, ordered so the strip faces along n.
    int a = n[0] != 0 ? 1 : 0, c = n[2] != 0 ? 1 : 2;
    if (n[1] != 0) a = 2, c = 0;
    float sign = n[0] + n[1] + n[2];
    const float corner[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    uint16_t first = static_cast<uint16_t>(*vertices);
    for (const float* k : corner) {
      float pos[3], nrm[3] = {n[0], n[1], n[2]};
      for (int i = 0; i < 3; i++) pos[i] = b.centre[i] + n[i] * b.half[i];
      pos[a] += k[0] * b.half[a] * sign;
      pos[c] += k[1] * b.half[c];
      AppendBytes(*data, pos, 3);
      AppendBytes(*data, nrm, 3);
      ++*vertices;
    }
    if (!strip.empty()) strip.insert(strip.end(), {strip.back(), first});
    for (uint16_t i = 0; i < 4; i++) strip.push_back(static_cast<uint16_t>(first + i));
  }
  p.counts.push_back(static_cast<int32_t>(strip.size()));
  p.starts.push_back(0);
  AppendBytes(p.indices, strip.data(), strip.size());
  o->primLists.push_back(p);
  o->colors.push_back(ColorDesc(b.colour[0], b.colour[1], b.colour[2], 1.0f));
  MaterialDesc m;
  m.color = static_cast<int>(o->colors.size() - 1);
  m.blend = 0;
  o->materials.push_back(m);
  (void)listIndex;
}

std::string Insert(const std::string& list, const char* end, const std::string& rows, bool* ok) {
  std::string s = list;
  size_t at = s.find(std::string("{ \"") + end + "\" }");
  if (at == std::string::npos) {
    *ok = false;
    return s;
  }
  s.insert(at, rows);
  return s;
}

MotionTrackDesc Linear(uint32_t channel, int node, float end, const std::vector<zvKeyScalar>& keys) {
  MotionTrackDesc t = TrackDesc(channel, kZvKeyLinear, node, 0, end, kZvPlayClamp);
  SetKeys(t, keys);
  return t;
}

zvKeyScalar FloatKey(float frame, float v) {
  zvKeyScalar k{frame, {0}};
  k.value.f = v;
  return k;
}
zvKeyScalar AngleKey(float frame, float degrees) {
  zvKeyScalar k{frame, {0}};
  k.value.i = static_cast<int32_t>(degrees * 182.04443f);
  return k;
}

MotionDesc Motion(float end) {
  MotionDesc m;
  m.flags = kZvMotionNode | kZvPlayClamp;
  m.start = 0;
  m.end = end;
  m.frameRate = 60;
  return m;
}

// The bridge spans x -10..10 at z 20, its deck at height 4, hung from four
// ropes up to posts of height 12.
constexpr float kDeckY = kBridgeDeckY, kRopeTop = 12.0f, kSpan = 9.0f, kBridgeZ = kBridgeDeckZ;
const float kWood[3] = {0.55f, 0.35f, 0.18f};
const float kRope[3] = {0.85f, 0.80f, 0.55f};
// A shot cuts a rope within this reach of its top (the hit box is 0.4 of it
// wide each side and as tall): the front and back ropes of a side stay
// apart on the screen from the players' end of the stage.
constexpr float kRopeHitRadius = 1.5f;

PropFile Part(const char* model, const char* motion, const char* file, std::vector<PropNode> nodes,
              std::vector<PropBox> boxes, MotionDesc animation) {
  PropFile p;
  p.model = model;
  p.motion = motion;
  p.modelPath = std::string("model/prop/") + file + ".bin";
  p.namePath = std::string("model/prop/") + file + "_node_name.bin";
  p.motionPath = std::string("model/prop/") + file + "_motion.bin";
  p.object = PropObject(nodes, boxes);
  p.names = PropNames(nodes);
  p.animation = animation;
  return p;
}

}  // namespace

ObjectDesc PropObject(const std::vector<PropNode>& nodes, const std::vector<PropBox>& boxes) {
  ObjectDesc o;
  o.radius = 0;
  o.blends.push_back(BlendDesc());
  VertexListDesc v;
  v.flags = kZvAttrPosition | kZvAttrNormal;
  v.attribs = {{kZvAttrPosition, 3, GL_FLOAT, 24, 0}, {kZvAttrNormal, 3, GL_FLOAT, 24, 12}};
  int32_t vertices = 0;
  MeshSetDesc set;
  set.flags = kZvPassOpaque | kZvPassRigid;
  for (size_t i = 0; i < boxes.size(); i++) {
    Box(&o, &v.data, &vertices, boxes[i], static_cast<int>(i));
    set.meshes.push_back(MeshDesc(boxes[i].node, boxes[i].node, static_cast<int32_t>(i), 0, static_cast<int32_t>(i)));
    set.order.push_back(static_cast<int32_t>(i));
    const PropBox& b = boxes[i];
    float r = sqrtf(b.centre[0] * b.centre[0] + b.centre[1] * b.centre[1] + b.centre[2] * b.centre[2]) +
              sqrtf(b.half[0] * b.half[0] + b.half[1] * b.half[1] + b.half[2] * b.half[2]);
    o.radius = fmaxf(o.radius, r);
  }
  v.vertexCount = vertices;
  o.vertexLists.push_back(v);
  o.meshSets.push_back(set);
  // Children and siblings from the parents, in node order.
  for (size_t i = 0; i < nodes.size(); i++) {
    uint16_t parent = nodes[i].parent < 0 ? kNone : static_cast<uint16_t>(nodes[i].parent);
    o.nodes.push_back(NodeDesc(parent, kNone, kNone, nodes[i].translation[0], nodes[i].translation[1],
                               nodes[i].translation[2]));
  }
  for (size_t i = 0; i < nodes.size(); i++) {
    if (nodes[i].parent < 0) continue;
    zvNode& parent = o.nodes[static_cast<size_t>(nodes[i].parent)];
    if (parent.firstChild == kNone) {
      parent.firstChild = static_cast<uint16_t>(i);
      continue;
    }
    uint16_t c = parent.firstChild;
    while (o.nodes[c].nextSibling != kNone) c = o.nodes[c].nextSibling;
    o.nodes[c].nextSibling = static_cast<uint16_t>(i);
  }
  for (size_t i = 0; i < nodes.size(); i++)
    o.nodes[i].boundRadius = nodes[i].radius > 0.0f ? nodes[i].radius : o.radius + 40.0f;  // room for the falls
  return o;
}

NodeNameListDesc PropNames(const std::vector<PropNode>& nodes) {
  NodeNameListDesc d;
  d.order = 0;
  for (size_t i = 0; i < nodes.size(); i++) d.entries.push_back({static_cast<int32_t>(i), nodes[i].name});
  return d;
}

std::vector<PropFile> BridgeProps() {
  std::vector<PropFile> props;
  // The deck: planks under a root node; it swings and drops into the gorge.
  MotionDesc deck = Motion(90);
  deck.tracks.push_back(
      Linear(kZvChanTransY, 1, 90, {FloatKey(0, kDeckY), FloatKey(30, kDeckY - 1), FloatKey(90, kDeckY - 30)}));
  deck.tracks.push_back(Linear(kZvChanRotX, 1, 90, {AngleKey(0, 0), AngleKey(30, 10), AngleKey(90, 35)}));
  std::vector<PropBox> planks;
  for (int i = 0; i < 5; i++) {
    float x = -8.0f + 4.0f * static_cast<float>(i);
    planks.push_back({1, {x, 0, 0}, {1.8f, 0.2f, 2.5f}, {kWood[0], kWood[1], kWood[2]}});
  }
  props.push_back(Part("BRIDGE_BASE", "MOT_BRIDGE_BASE", "bridge_base",
                       {{"bridge_root", -1, {0, 0, 0}, 0}, {"deck", 0, {0, kDeckY, kBridgeZ}, 0}}, planks, deck));
  // Ropes A to D at the deck's corners; a cut rope swings down and away. The
  // deck is no shot target: only the ropes' tops are, each a node of its own
  // on the swinging rope with the rope's short reach.
  const char* letters = "ABCD";
  const float corners[4][2] = {{-kSpan, kBridgeZ - 2.5f}, {kSpan, kBridgeZ - 2.5f}, {-kSpan, kBridgeZ + 2.5f},
                               {kSpan, kBridgeZ + 2.5f}};
  for (int r = 0; r < 4; r++) {
    std::string l(1, letters[r]);
    std::string lower(1, static_cast<char>(letters[r] + 32));
    float half = (kRopeTop - kDeckY) * 0.5f;
    MotionDesc fall = Motion(60);
    float side = corners[r][0] < 0 ? -1.0f : 1.0f;
    fall.tracks.push_back(Linear(kZvChanRotZ, 1, 60, {AngleKey(0, 0), AngleKey(20, 40 * side), AngleKey(60, 80 * side)}));
    fall.tracks.push_back(Linear(kZvChanTransY, 1, 60, {FloatKey(0, kRopeTop), FloatKey(60, kRopeTop - 14)}));
    const std::string rope = "rope_" + lower, node = rope + "_Coll";
    props.push_back(Part(("BRIDGE_ROPE_" + l).c_str(), ("MOT_BRIDGE_ROPE_" + l).c_str(),
                         ("bridge_rope_" + lower).c_str(),
                         {{"rope_root", -1, {0, 0, 0}, 0},
                          {rope.c_str(), 0, {corners[r][0], kRopeTop, corners[r][1]}, 0},
                          {node.c_str(), 1, {0, 0, 0}, kRopeHitRadius}},
                         {{1, {0, -half, 0}, {0.12f, half, 0.12f}, {kRope[0], kRope[1], kRope[2]}},
                          {1, {0, 0.3f, 0}, {0.35f, 0.3f, 0.35f}, {kWood[0], kWood[1], kWood[2]}}},
                         fall));
  }
  // The broken end: two stumps of deck tumbling down.
  MotionDesc end = Motion(120);
  end.tracks.push_back(Linear(kZvChanTransY, 1, 120, {FloatKey(0, kDeckY), FloatKey(120, kDeckY - 40)}));
  end.tracks.push_back(Linear(kZvChanRotX, 1, 120, {AngleKey(0, 0), AngleKey(120, 120)}));
  end.tracks.push_back(Linear(kZvChanTransY, 2, 120, {FloatKey(0, kDeckY), FloatKey(120, kDeckY - 45)}));
  end.tracks.push_back(Linear(kZvChanRotZ, 2, 120, {AngleKey(0, 0), AngleKey(120, -90)}));
  props.push_back(Part("BRIDGE_END", "MOT_BRIDGE_END", "bridge_end",
                       {{"end_root", -1, {0, 0, 0}, 0}, {"end_left", 0, {-6, kDeckY, kBridgeZ}, 0},
                        {"end_right", 0, {6, kDeckY, kBridgeZ}, 0}},
                       {{1, {0, 0, 0}, {3.5f, 0.2f, 2.5f}, {kWood[0], kWood[1], kWood[2]}},
                        {2, {0, 0, 0}, {3.5f, 0.2f, 2.5f}, {kWood[0], kWood[1], kWood[2]}}},
                       end));
  return props;
}

PropFile OpeningCameraProp() {
  // The rig's "cam" node flies a loop over the stage, looking along its -Z.
  MotionDesc m = Motion(kOpeningCameraFrames);
  const float f = kOpeningCameraFrames;
  MotionTrackDesc path = TrackDesc(kZvChanTransXYZ, kZvKeyLinear, 1, 0, f, kZvPlayClamp);
  SetKeys(path, std::vector<zvKeyVector>{{0, {{0.0f}, {30.0f}, {-100.0f}}},
                                         {f * 0.25f, {{60.0f}, {20.0f}, {-40.0f}}},
                                         {f * 0.5f, {{40.0f}, {8.0f}, {40.0f}}},
                                         {f * 0.75f, {{-30.0f}, {5.0f}, {30.0f}}},
                                         {f, {{0.0f}, {2.0f}, {-60.0f}}}});
  m.tracks.push_back(path);
  // Heading: -Z of the node points at the stage centre along the way.
  m.tracks.push_back(Linear(kZvChanRotY, 1, f,
                            {AngleKey(0, 180), AngleKey(f * 0.25f, 240), AngleKey(f * 0.5f, 330),
                             AngleKey(f * 0.75f, 420), AngleKey(f, 540)}));
  m.tracks.push_back(Linear(kZvChanRotX, 1, f, {AngleKey(0, -15), AngleKey(f * 0.5f, -8), AngleKey(f, 0)}));
  PropFile p = Part("OP_A_MOD", "OP_A_MOT", "op_a", {{"op_root", -1, {0, 0, 0}, 0}, {"cam", 0, {0, 30, -100}, 0}},
                    {{0, {0, 0, 0}, {0.1f, 0.1f, 0.1f}, {1, 1, 1}}}, m);
  p.modelPath = "model/demo/op_a_model.bin";
  p.namePath = "model/demo/op_a_node_name.bin";
  p.motionPath = "model/demo/op_a_motion.bin";
  return p;
}

namespace {

constexpr float kPi = 3.14159265f;

// A point of the egg's surface at latitude t (0 the top, pi the bottom) and
// longitude a, pushed out by lift: narrower at the top than at the bottom.
void EggPoint(float t, float a, float lift, float out[3]) {
  const float radius = 0.105f * std::sin(t) * (1.0f - 0.12f * std::cos(t)) * lift;
  out[0] = radius * std::cos(a);
  out[1] = kEggHalfHeight * std::cos(t) * lift;
  out[2] = -radius * std::sin(a);  // longitude runs so that the strips face outward
}

void AddPoint(StageMesh* m, float t, float a, float lift) {
  float p[3];
  EggPoint(t, a, lift, p);
  m->positions.insert(m->positions.end(), p, p + 3);
}

}  // namespace

StillModel EggModel() {
  constexpr int kBands = 12, kAround = 16;
  const std::array<float, 3> shell = {0.93f, 0.88f, 0.72f}, speckle = {0.50f, 0.34f, 0.20f};
  StageMesh mesh;
  // Rings 0 (the top point, repeated) to kBands (the bottom), each kAround
  // points; band b joins ring b to ring b + 1.
  for (int ring = 0; ring <= kBands; ++ring)
    for (int k = 0; k < kAround; ++k) AddPoint(&mesh, kPi * ring / kBands, 2.0f * kPi * k / kAround, 1.0f);
  for (int b = 0; b < kBands; ++b) {
    std::vector<uint16_t> strip;
    for (int k = 0; k <= kAround; ++k) {
      strip.push_back(static_cast<uint16_t>(b * kAround + k % kAround));
      strip.push_back(static_cast<uint16_t>((b + 1) * kAround + k % kAround));
    }
    mesh.strips.push_back(strip);
    mesh.colours.push_back(shell);
  }
  // Speckles: small patches just above the shell, spread by a fixed walk.
  for (int i = 0; i < 14; ++i) {
    const float t = 0.5f + 2.1f * static_cast<float>((i * 5) % 14) / 13.0f, a = 2.3999f * i, dt = 0.10f, da = 0.16f;
    const uint16_t first = static_cast<uint16_t>(mesh.positions.size() / 3);
    AddPoint(&mesh, t - dt, a - da, 1.015f);
    AddPoint(&mesh, t + dt, a - da, 1.015f);
    AddPoint(&mesh, t - dt, a + da, 1.015f);
    AddPoint(&mesh, t + dt, a + da, 1.015f);
    mesh.strips.push_back({first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                           static_cast<uint16_t>(first + 3)});
    mesh.colours.push_back(speckle);
  }
  StillModel m;
  m.model = "EGG";
  m.modelPath = "model/prop/egg.bin";
  m.namePath = "model/prop/egg_node_name.bin";
  m.object = StageSceneryObject(mesh);
  m.names = PropNames({{"egg_root", -1, {0, 0, 0}, 0}});
  return m;
}

StillModel BridgeObjectModel() {
  const float wood[3] = {0.55f, 0.35f, 0.18f}, post[3] = {0.38f, 0.24f, 0.12f}, rope[3] = {0.85f, 0.80f, 0.55f};
  const float length = kBridgeObjectLength, mid = -length / 2.0f, width = 1.3f;
  // Heights below the ends at distance z along the bridge: a parabola that
  // sags by depth in the middle.
  auto sag = [length, mid](float z, float depth) {
    const float u = (z - mid) / (length / 2.0f);
    return -depth * (1.0f - u * u);
  };
  std::vector<PropBox> boxes;
  // Planks across the deck, following its sag.
  const int planks = static_cast<int>(length) - 1;
  for (int i = 1; i <= planks; ++i) {
    const float z = -static_cast<float>(i);
    boxes.push_back({0, {0, sag(z, 0.8f), z}, {width, 0.12f, 0.4f}, {wood[0], wood[1], wood[2]}});
  }
  // Posts at the four corners.
  for (float z : {-0.25f, -length + 0.25f})
    for (float x : {-width - 0.15f, width + 0.15f})
      boxes.push_back({0, {x, -0.3f, z}, {0.25f, 2.1f, 0.25f}, {post[0], post[1], post[2]}});
  // On each side a hand rope from post top to post top and a lower rope
  // halfway down, both sagging less than the deck, and a hanger down to
  // every plank: seen from the side the bridge reads as a net.
  for (float x : {-width - 0.15f, width + 0.15f}) {
    constexpr int kPieces = 32;
    for (int k = 0; k < kPieces; ++k) {
      const float z = -0.5f - (length - 1.0f) * (k + 0.5f) / kPieces;
      const float top = 1.6f + sag(z, 0.5f), bottom = sag(z, 0.8f);
      boxes.push_back({0, {x, top, z}, {0.09f, 0.09f, 0.26f}, {rope[0], rope[1], rope[2]}});
      boxes.push_back({0, {x, (top + bottom) / 2, z}, {0.06f, 0.06f, 0.26f}, {rope[0], rope[1], rope[2]}});
    }
    for (int i = 1; i <= planks; ++i) {
      const float z = -static_cast<float>(i), top = 1.6f + sag(z, 0.5f), bottom = sag(z, 0.8f);
      boxes.push_back({0, {x, (top + bottom) / 2, z}, {0.05f, (top - bottom) / 2, 0.05f}, {rope[0], rope[1], rope[2]}});
    }
  }
  const std::vector<PropNode> nodes = {{"bridge_obj_root", -1, {0, 0, 0}, 0}};
  StillModel m;
  m.model = "BRIDGE_OBJ";
  m.modelPath = "model/prop/bridge_obj.bin";
  m.namePath = "model/prop/bridge_obj_node_name.bin";
  m.object = PropObject(nodes, boxes);
  m.names = PropNames(nodes);
  return m;
}

bool WriteStillModel(const std::string& r, const StillModel& m) {
  return WriteFileBytes(r + m.modelPath, ModelFileBytes(m.object)) &&
         WriteFileBytes(r + m.namePath, NodeNameFileBytes(m.names));
}

std::string StillModelRow(const StillModel& m) {
  return "{ \"" + m.model + "\", \"" + m.modelPath + "\", \"" + m.namePath + "\" },\n  ";
}

bool WriteProps(const std::string& r, const std::vector<PropFile>& props, const std::string& modelList,
                const std::string& motionFile) {
  std::string models, motions;
  for (const PropFile& p : props) {
    if (!WriteFileBytes(r + p.modelPath, ModelFileBytes(p.object)) ||
        !WriteFileBytes(r + p.namePath, NodeNameFileBytes(p.names)) ||
        !WriteFileBytes(r + p.motionPath, MotionFileBytes(p.animation)))
      return false;
    models += "{ \"" + p.model + "\", \"" + p.modelPath + "\", \"" + p.namePath + "\" },\n  ";
    motions += "{ \"" + p.motion + "\", \"" + p.motionPath + "\" },\n  ";
  }
  return AddListRows(r, modelList, motionFile, models, motions);
}

bool AddListRows(const std::string& r, const std::string& modelList, const std::string& motionFile,
                 const std::string& models, const std::string& motions) {
  std::string modelText, motionText;
  if (!ReadFileText(r + modelList, &modelText) || !ReadFileText(r + motionFile, &motionText)) return false;
  bool ok = true;
  modelText = Insert(modelText, "MDL_END", models, &ok);
  motionText = Insert(motionText, "MOT_END", motions, &ok);
  return ok && WriteFileBytes(r + modelList, std::vector<uint8_t>(modelText.begin(), modelText.end())) &&
         WriteFileBytes(r + motionFile, std::vector<uint8_t>(motionText.begin(), motionText.end()));
}

const char* OpeningCameraScript() {
  return
    "-- Opening demo: the camera rides the \"cam\" node of OP_A_MOD along OP_A_MOT;\n"
    "-- the script brings in the music, the shadows and a dark band for the titles.\n\n"
    "local started = false\n\n"
    "function demo_camera_script()\n"
    "  if not started then\n"
    "    started = true\n"
    "    start_shadw()\n"
    "    change_play_BGM(0, 30)\n"
    "    draw_sprite_poly_fade_in_out(320, 440, 640, 80, 0x000000, 540, 30)\n"
    "  end\n"
    "  if get_main_game_now_frame() > 540 then\n"
    "    start_blur()\n"
    "  end\n"
    "end\n";
}
