#include "tools/lib/prop_models.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "renderlib/gl/zv_draw_object.h"
#include "renderlib/scene/zv_keys.h"
#include "tools/lib/bridge_deck.h"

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
