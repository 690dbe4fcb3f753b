#include "tools/lib/weapon_models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/lib/stage_writer.h"

namespace {

// Palette: every weapon has its own two main colours, so the four are told
// apart at a glance as well as by their outlines.
#define WOOD {0.45f, 0.25f, 0.10f}
#define STEEL {0.30f, 0.30f, 0.34f}
#define TAN {0.80f, 0.65f, 0.40f}
#define GREEN {0.10f, 0.40f, 0.15f}
#define BLACK {0.06f, 0.06f, 0.06f}
#define GLASS {0.30f, 0.70f, 0.95f}
#define ORANGE {0.95f, 0.50f, 0.05f}
#define PURPLE {0.45f, 0.15f, 0.55f}
#define WHITE {0.95f, 0.95f, 0.90f}
#define OLIVE {0.40f, 0.42f, 0.18f}
#define RED {0.85f, 0.10f, 0.08f}
#define YELLOW {0.95f, 0.85f, 0.10f}
#define SKIN {0.90f, 0.68f, 0.52f}
#define SLEEVE {0.20f, 0.30f, 0.60f}

// Shot gun: a short wooden stock, two steel barrels side by side, a pump grip.
const BoxRow kShotGun[] = {
    {{-0.035f, -0.10f, 0.00f}, {0.035f, 0.02f, 0.22f}, WOOD},
    {{-0.040f, -0.02f, -0.10f}, {0.040f, 0.04f, 0.02f}, STEEL},
    {{-0.040f, 0.00f, -0.50f}, {-0.002f, 0.04f, -0.10f}, STEEL},
    {{0.002f, 0.00f, -0.50f}, {0.040f, 0.04f, -0.10f}, STEEL},
    {{-0.045f, -0.04f, -0.36f}, {0.045f, 0.00f, -0.20f}, TAN},
};
// Rifle: a long thin black barrel on a green body with a big glass scope.
const BoxRow kRifle[] = {
    {{-0.030f, -0.09f, 0.00f}, {0.030f, 0.02f, 0.25f}, GREEN},
    {{-0.030f, -0.03f, -0.30f}, {0.030f, 0.03f, 0.00f}, GREEN},
    {{-0.012f, -0.01f, -0.75f}, {0.012f, 0.015f, -0.30f}, BLACK},
    {{-0.030f, 0.05f, -0.22f}, {0.030f, 0.11f, 0.02f}, BLACK},
    {{-0.022f, 0.06f, -0.23f}, {0.022f, 0.10f, -0.22f}, GLASS},
    {{-0.010f, 0.03f, -0.12f}, {0.010f, 0.05f, -0.08f}, BLACK},
};
// Bow gun: a purple stock with wide orange limbs across the front and a string.
const BoxRow kBow[] = {
    {{-0.030f, -0.08f, -0.05f}, {0.030f, 0.02f, 0.20f}, PURPLE},
    {{-0.025f, -0.02f, -0.38f}, {0.025f, 0.02f, -0.05f}, PURPLE},
    {{-0.30f, -0.015f, -0.42f}, {0.30f, 0.025f, -0.36f}, ORANGE},
    {{-0.30f, -0.010f, -0.36f}, {-0.26f, 0.020f, -0.30f}, ORANGE},
    {{0.26f, -0.010f, -0.36f}, {0.30f, 0.020f, -0.30f}, ORANGE},
    {{-0.27f, 0.000f, -0.30f}, {0.27f, 0.008f, -0.29f}, WHITE},
    {{-0.006f, 0.02f, -0.45f}, {0.006f, 0.03f, -0.05f}, WHITE},
};
// Rocket launcher: a fat olive tube over the shoulder with a red muzzle and a
// yellow sight.
const BoxRow kLauncher[] = {
    {{-0.09f, -0.06f, -0.55f}, {0.09f, 0.12f, 0.35f}, OLIVE},
    {{-0.10f, -0.07f, -0.62f}, {0.10f, 0.13f, -0.55f}, RED},
    {{-0.03f, -0.20f, -0.20f}, {0.03f, -0.06f, -0.12f}, BLACK},
    {{0.09f, 0.02f, -0.30f}, {0.14f, 0.08f, -0.22f}, YELLOW},
};
// Arms: a sleeve and a hand, reaching forward.
const BoxRow kArmLeft[] = {
    {{-0.06f, -0.06f, -0.10f}, {0.06f, 0.06f, 0.40f}, SLEEVE},
    {{-0.05f, -0.04f, -0.24f}, {0.05f, 0.04f, -0.10f}, SKIN},
    {{-0.07f, -0.02f, -0.22f}, {-0.05f, 0.02f, -0.14f}, SKIN},
};
const BoxRow kArmRight[] = {
    {{-0.06f, -0.06f, -0.10f}, {0.06f, 0.06f, 0.40f}, SLEEVE},
    {{-0.05f, -0.04f, -0.24f}, {0.05f, 0.04f, -0.10f}, SKIN},
    {{0.05f, -0.02f, -0.22f}, {0.07f, 0.02f, -0.14f}, SKIN},
};
// Rocket: an olive body with a red nose and four fins, flying along -z.
const BoxRow kRocket[] = {
    {{-0.04f, -0.04f, -0.20f}, {0.04f, 0.04f, 0.20f}, OLIVE},
    {{-0.03f, -0.03f, -0.28f}, {0.03f, 0.03f, -0.20f}, RED},
    {{-0.12f, -0.005f, 0.12f}, {0.12f, 0.005f, 0.20f}, BLACK},
    {{-0.005f, -0.12f, 0.12f}, {0.005f, 0.12f, 0.20f}, BLACK},
};

struct ModelRow {
  const char* name;
  const char* file;
  const BoxRow* boxes;
  int count;
};
#define ROW(name, file, boxes) {name, file, boxes, static_cast<int>(sizeof(boxes) / sizeof(boxes[0]))}
const ModelRow kModels[] = {
    ROW("MDL_SHOT_GUN", "model/weapon/shot_gun.bin", kShotGun),
    ROW("MDL_RIFLE", "model/weapon/rifle.bin", kRifle),
    ROW("MDL_BOW", "model/weapon/bow.bin", kBow),
    ROW("MDL_LAUNCHER", "model/weapon/launcher.bin", kLauncher),
    ROW("MDL_ARM_L", "model/weapon/arm_l.bin", kArmLeft),
    ROW("MDL_ARM_R", "model/weapon/arm_r.bin", kArmRight),
    ROW("ROCKET", "model/weapon/rocket.bin", kRocket),
};

// One node's motion: position keys and pitch keys (degrees) at frames.
struct PoseKey {
  float frame;
  float y, z;   // node translation
  float pitch;  // degrees about x, positive raises the muzzle
};

// Reload: the weapon dips, tips its muzzle up to load and comes back.
const PoseKey kReload[] = {{0, 0, 0, 0}, {15, -0.08f, 0.05f, 30}, {40, -0.08f, 0.05f, 30}, {60, 0, 0, 0}};
// Changing: out drops below the view, in rises into it.
const PoseKey kChangeOut[] = {{0, 0, 0, 0}, {40, -0.45f, 0.10f, -35}};
const PoseKey kChangeIn[] = {{0, -0.45f, 0.10f, -35}, {40, 0, 0, 0}};
const PoseKey kArmUp[] = {{0, -0.5f, 0.1f, -40}, {30, 0, 0, 0}};
const PoseKey kArmDown[] = {{0, 0, 0, 0}, {30, -0.5f, 0.1f, -40}};

MotionDesc PoseMotion(const PoseKey* keys, int count, uint32_t mode) {
  MotionDesc m;
  m.flags = kZvMotionNode | mode;
  m.start = 0;
  m.end = keys[count - 1].frame;
  m.frameRate = 60;
  std::vector<zvKeyVector> place;
  std::vector<zvKeyScalar> pitch;
  for (int k = 0; k < count; ++k) {
    zvKeyVector v{};
    v.frame = keys[k].frame;
    v.value[0].f = 0.0f;
    v.value[1].f = keys[k].y;
    v.value[2].f = keys[k].z;
    place.push_back(v);
    zvKeyScalar s{};
    s.frame = keys[k].frame;
    s.value.i = static_cast<int32_t>(keys[k].pitch * 182.04443f);
    pitch.push_back(s);
  }
  MotionTrackDesc t = TrackDesc(kZvChanTransXYZ, kZvKeyLinear, 0, m.start, m.end, mode);
  SetKeys(t, place);
  m.tracks.push_back(t);
  MotionTrackDesc r = TrackDesc(kZvChanRotX, kZvKeyLinear, 0, m.start, m.end, mode);
  SetKeys(r, pitch);
  m.tracks.push_back(r);
  return m;
}

MotionDesc SpinMotion() {
  MotionDesc m;
  m.flags = kZvMotionNode | kZvPlayLoop;
  m.start = 0;
  m.end = 30;
  m.frameRate = 60;
  zvKeyScalar turn[2] = {{0, {0}}, {30, {0}}};
  turn[1].value.i = 0x10000;
  MotionTrackDesc spin = TrackDesc(kZvChanRotZ, kZvKeyLinear, 0, 0, 30);
  SetKeys(spin, std::vector<zvKeyScalar>(turn, turn + 2));
  m.tracks.push_back(spin);
  return m;
}

// The weapon select's turn: the weapon shrunk so that, turning, it stays
// inside its panel, its muzzle raised a little so that end on it still
// shows its top, one turn every kSelectTurnFrames about the upright through
// its middle; the node's translation keeps the middle on the instance's
// position.
constexpr float kSelectTurnFrames = 240.0f;
constexpr float kSelectSpan = 0.6f;    // units across the turning weapon
constexpr float kSelectPitch = 12.0f;  // degrees
constexpr int kSelectKeys = 48;
constexpr float kDegrees = 3.14159265f / 180.0f;

MotionDesc SelectMotion(const BoxRow* boxes, int count) {
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (int i = 0; i < count; ++i)
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], boxes[i].min[a]);
      hi[a] = std::max(hi[a], boxes[i].max[a]);
    }
  const float c[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  float reach = 0.0f;  // the farthest box corner from the upright through the middle
  for (int i = 0; i < count; ++i)
    for (float x : {boxes[i].min[0], boxes[i].max[0]})
      for (float z : {boxes[i].min[2], boxes[i].max[2]}) reach = std::max(reach, std::hypot(x - c[0], z - c[2]));
  const float scale = reach > 0.0f ? kSelectSpan / (2.0f * reach) : 1.0f;
  MotionDesc m;
  m.flags = kZvMotionNode | kZvPlayLoop;
  m.start = 0;
  m.end = kSelectTurnFrames;
  m.frameRate = 60;
  std::vector<zvKeyScalar> yaw, pitch;
  std::vector<zvKeyVector> place, size;
  const float sp = std::sin(kSelectPitch * kDegrees), cp = std::cos(kSelectPitch * kDegrees);
  for (int k = 0; k <= kSelectKeys; ++k) {
    const float frame = kSelectTurnFrames * k / kSelectKeys, turn = 360.0f * k / kSelectKeys;
    zvKeyScalar y{frame, {0}};
    y.value.i = static_cast<int32_t>(turn * 182.04443f);
    yaw.push_back(y);
    // The middle, scaled, pitched about x and turned about y, is undone by
    // the translation.
    const float p[3] = {scale * c[0], scale * (c[1] * cp - c[2] * sp), scale * (c[1] * sp + c[2] * cp)};
    const float sy = std::sin(turn * kDegrees), cy = std::cos(turn * kDegrees);
    zvKeyVector t{};
    t.frame = frame;
    t.value[0].f = -(p[0] * cy + p[2] * sy);
    t.value[1].f = -p[1];
    t.value[2].f = -(-p[0] * sy + p[2] * cy);
    place.push_back(t);
  }
  zvKeyScalar tilt{0, {0}};
  tilt.value.i = static_cast<int32_t>(kSelectPitch * 182.04443f);
  pitch = {tilt};
  zvKeyVector s{};
  s.value[0].f = s.value[1].f = s.value[2].f = scale;
  size = {s};
  MotionTrackDesc turn = TrackDesc(kZvChanRotY, kZvKeyLinear, 0, m.start, m.end);
  SetKeys(turn, yaw);
  m.tracks.push_back(turn);
  MotionTrackDesc raise = TrackDesc(kZvChanRotX, kZvKeyLinear, 0, m.start, m.end);
  SetKeys(raise, pitch);
  m.tracks.push_back(raise);
  MotionTrackDesc move = TrackDesc(kZvChanTransXYZ, kZvKeyLinear, 0, m.start, m.end);
  SetKeys(move, place);
  m.tracks.push_back(move);
  MotionTrackDesc shrink = TrackDesc(kZvChanScaleXYZ, kZvKeyLinear, 0, m.start, m.end);
  SetKeys(shrink, size);
  m.tracks.push_back(shrink);
  return m;
}

const char* const kWeaponWords[4] = {"SHOTGUN", "RIFLE", "BOW", "LAUNCHER"};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

void AddBox(StageMesh* m, const BoxRow& b) {
  // For each axis a the two others in the order whose cross product is +a.
  const int tangents[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  for (int a = 0; a < 3; ++a) {
    for (int side = 0; side < 2; ++side) {
      int t1 = tangents[a][side == 0 ? 1 : 0], t2 = tangents[a][side == 0 ? 0 : 1];
      float corner[3] = {b.min[0], b.min[1], b.min[2]};
      if (side == 1) corner[a] = b.max[a];
      uint16_t first = static_cast<uint16_t>(m->positions.size() / 3);
      for (int v = 0; v < 4; ++v) {
        float p[3] = {corner[0], corner[1], corner[2]};
        if (v & 1) p[t1] = b.max[t1];
        if (v & 2) p[t2] = b.max[t2];
        m->positions.insert(m->positions.end(), p, p + 3);
      }
      m->strips.push_back({first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                           static_cast<uint16_t>(first + 3)});
      m->colours.push_back({b.colour[0], b.colour[1], b.colour[2]});
    }
  }
}

bool InsertBefore(const std::string& path, const char* closing, const std::string& rows) {
  std::string text;
  if (!ReadFileText(path, &text)) return false;
  size_t at = text.find(closing);
  if (at == std::string::npos) return false;
  text.insert(at, rows);
  return WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

ObjectDesc BoxSetObject(const BoxRow* boxes, int count) {
  StageMesh mesh;
  for (int i = 0; i < count; ++i) AddBox(&mesh, boxes[i]);
  ObjectDesc o = StageSceneryObject(mesh);
  // Drawn as a rigid set with its node matrix, as the program's model drawing does.
  for (MeshSetDesc& set : o.meshSets) set.flags = 0x101;
  return o;
}

std::vector<NamedModel> WeaponModels() {
  std::vector<NamedModel> out;
  for (const ModelRow& row : kModels) out.push_back({row.name, row.file, BoxSetObject(row.boxes, row.count)});
  return out;
}

std::vector<NamedMotion> WeaponMotions() {
  std::vector<NamedMotion> out;
  const char* const sides[2] = {"L", "R"};
  auto add = [&out](const std::string& name, const MotionDesc& m) {
    out.push_back({name, "model/weapon/" + Lower(name) + ".bin", m});
  };
  for (const char* side : sides) {
    for (int w = 0; w < 3; ++w)
      add(std::string("MOT_") + kWeaponWords[w] + "_RELOAD_" + side, PoseMotion(kReload, 4, kZvPlayClamp));
    for (int w = 0; w < 4; ++w) {
      add(std::string("MOT_") + kWeaponWords[w] + "_CHANGE_IN_" + side, PoseMotion(kChangeIn, 2, kZvPlayClamp));
      add(std::string("MOT_") + kWeaponWords[w] + "_CHANGE_OUT_" + side, PoseMotion(kChangeOut, 2, kZvPlayClamp));
    }
  }
  add("MOT_LEFT_UP", PoseMotion(kArmUp, 2, kZvPlayClamp));
  add("MOT_LEFT_DOWN", PoseMotion(kArmDown, 2, kZvPlayClamp));
  add("MOT_RIGHT_UP", PoseMotion(kArmUp, 2, kZvPlayClamp));
  add("MOT_RIGHT_DOWN", PoseMotion(kArmDown, 2, kZvPlayClamp));
  add("MOT_ROCKET_MOVE", SpinMotion());
  for (int w = 0; w < 3; ++w)
    add(std::string("MOT_") + kWeaponWords[w] + "_SELECT", SelectMotion(kModels[w].boxes, kModels[w].count));
  return out;
}

bool WriteWeaponModels(const char* root) {
  std::string r = root;
  if (!r.empty() && r.back() != '/') r += '/';
  std::string model_rows;
  for (const NamedModel& m : WeaponModels()) {
    if (!WriteFileBytes(r + m.file, ModelFileBytes(m.object))) return false;
    model_rows += "{ \"" + m.name + "\", \"" + m.file + "\", \"dummy\" },\n  ";
  }
  std::string motion_file = "-- Motions of the weapon, arm and rocket models.\n\nmotion_list = {\n";
  for (const NamedMotion& m : WeaponMotions()) {
    if (!WriteFileBytes(r + m.file, MotionFileBytes(m.motion))) return false;
    motion_file += "  { \"" + m.name + "\", \"" + m.file + "\" },\n";
  }
  motion_file += "  { \"MOT_END\" },\n}\n";
  return WriteFileBytes(r + "lua/scene/weapon_motion_file.lua",
                        std::vector<uint8_t>(motion_file.begin(), motion_file.end())) &&
         InsertBefore(r + "lua/scene/static_model_list.lua", "{ \"MDL_END\" }", model_rows) &&
         InsertBefore(r + "lua/scene/static_motion_list.lua", "\"dummy\"", "\"lua/scene/weapon_motion_file.lua\", ");
}
