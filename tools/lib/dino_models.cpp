/*
 * Builds the enemy dinosaurs' models and motions in code and writes them out as data files. A row
 * of kShapes gives one body's sizes; BuildBody turns it into a node tree plus a list of tubes, and
 * BodyObject meshes those tubes into a skinned object in the colours of a form. Motions take
 * another path: StyleOf picks a style from the motion's name, PoseAt computes a pose at a given
 * frame, and DinoMotion samples it into key tracks. The two paths meet in Body::role, which maps a
 * bone's role to its node index, so both must build the body the same way. WriteDinoData runs
 * everything and adds the list rows to the demo scenes.
 */
#include "tools/lib/dino_models.h"

#include <cmath>
#include <cstring>

#include "enemy/enemy_kind_assets.h"
#include "renderlib/scene/zv_keys.h"
#include "tools/lib/demo_art.h"
#include "tools/lib/prop_models.h"

namespace {

// OpenGL enum values for the component types and the primitive mode, written into the vertex and
// index lists as plain numbers.
constexpr uint32_t kFloat = 0x1406, kUByte = 0x1401, kTriangles = 0x0004;
constexpr uint32_t kAmbientAndDiffuse = 0x1602;  // GL_AMBIENT_AND_DIFFUSE
constexpr float kPi = 3.14159265f;
// DinoMotion steps by this and then adds the last frame itself, so a 10 frame motion gets keys at
// 0, 4, 8 and 10.
constexpr int kKeyStep = 4;  // frames between sampled keys

// Features a kind's body carries beside trunk, neck, head, tail and legs.
enum Feature : uint32_t {
  // The bits are independent: BuildBody tests them one by one and a row may combine them with |. A
  // new bit has no effect until BuildBody has a branch for it.
  kPlates = 1u << 0,      // two rows of back plates
  kTailSpikes = 1u << 1,  // four spikes at the tail's end
  kFrill = 1u << 2,       // a neck shield
  kHorns = 1u << 3,       // two brow horns and a nose horn
  kArmour = 1u << 4,      // a wide armoured back with side spikes
  kClub = 1u << 5,        // a club at the tail's end
  kCrest = 1u << 6,       // a tube crest swept back from the head
  kWings = 1u << 7,       // membranes from the arms
  kBeak = 1u << 8,        // a toothless beak and a small head crest
  kClaws = 1u << 9,       // hand claws and a sickle toe claw
  kDome = 1u << 10,       // a domed skull
  kBackCrest = 1u << 11,  // a long crest behind a flyer's head
  kBigHead = 1u << 12,    // a deep skull with a heavy jaw
};

struct Rgb {
  float r, g, b;
};

// The numbers of one body. Lengths in world units; left is +x, forward +z.
struct DinoShape {
  // The rows of kShapes fill these fields by position, so a field added, removed or moved here has
  // to change in the same place in all ten rows.
  const char* root;   // root node name
  // With biped and flyer both false the kind is a quadruped. Where BuildBody places the arm joints
  // it asks for biped first, then flyer.
  bool biped;         // front limbs are arms off the ground
  bool flyer;
  float hip;          // hip height
  float body;         // hips to shoulders
  float girth;        // trunk half height
  // Multiplied by girth to get the half width: trex is 1.5 * 0.8 = 1.2, and the ankylosaurus, at
  // 0.9 * 1.5 = 1.35, comes out wider than high.
  float width;        // trunk half width as a share of its height
  float neck;         // neck length
  // May be negative: the stegosaurus has -10, so its neck points below the horizontal.
  float neck_rise;    // degrees above the horizontal
  float head;         // head length
  float head_r;       // head half height
  float tail;         // tail length
  float tail_r;       // tail root half height
  float leg_r;        // thigh radius
  // For a quadruped or flyer this also helps set the shoulder height, so lengthening the limb can
  // lift the front of the trunk.
  float arm;          // front limb length
  float arm_r;
  uint32_t features;
  Rgb skin, belly, accent;
  // Leaf nodes the kind's events name, at the hind and front feet (left,
  // right), at the chest and below the head.
  const char* hind_leaves[2][3];
  // First index is the side, 0 left and 1 right. Entries a row leaves out are null, and BuildBody
  // skips them.
  const char* front_leaves[2][3];
  const char* hind_foot[2];  // foot bone names
  const char* front_foot[2];
};

// Indexed by kind in step with kDinoKindAssets. The order matters in a second way: BuildBody
// compares kind with 4 (the oviraptor's row) and 8 (the apatosaurus's row), so moving rows means
// changing those numbers too.
const DinoShape kShapes[kEnemyKinds] = {
    // Tyrannosaurus: a big-headed biped with tiny arms.
    {"trex", true, false, 4.0f, 3.2f, 1.5f, 0.8f, 1.4f, 35, 2.6f, 0.95f, 6.5f, 1.0f, 0.75f, 1.0f, 0.18f,
     kBigHead, {0.42f, 0.36f, 0.22f}, {0.75f, 0.68f, 0.50f}, {0.90f, 0.88f, 0.80f},
     {{"LfinC_root"}, {"RfinC_root"}}, {{}, {}}, {"Lankle_bone", "Rankle_bone"}, {"Lhand_bone", "Rhand_bone"}},
    // Stegosaurus: low head, high hips, plates and a spiked tail.
    {"ste", false, false, 3.0f, 3.4f, 1.4f, 0.75f, 1.2f, -10, 1.0f, 0.35f, 5.0f, 0.8f, 0.5f, 1.8f, 0.35f,
     kPlates | kTailSpikes, {0.36f, 0.50f, 0.30f}, {0.70f, 0.72f, 0.50f}, {0.80f, 0.35f, 0.20f},
     {{}, {}}, {{}, {}}, {"Lankle_bone", "Rankle_bone"}, {"Lhand_bone", "Rhand_bone"}},
    // Triceratops: a bulky quadruped with frill and three horns.
    {"tri", false, false, 2.2f, 3.4f, 1.35f, 0.9f, 0.6f, 5, 1.9f, 0.75f, 3.0f, 0.7f, 0.5f, 1.9f, 0.4f,
     kFrill | kHorns, {0.45f, 0.45f, 0.52f}, {0.65f, 0.62f, 0.60f}, {0.92f, 0.88f, 0.75f},
     {{"LfinA_eff"}, {"RfinA_eff"}}, {{}, {}}, {"Lankle_bone", "Rankle_bone"}, {"Lfing_bone", "Rfing_bone"}},
    // Pteranodon: a flyer with wide wings and a long back crest.
    {"Pte", false, true, 1.1f, 1.0f, 0.4f, 0.8f, 0.9f, 30, 1.3f, 0.22f, 0.4f, 0.12f, 0.12f, 1.3f, 0.14f,
     kWings | kBackCrest, {0.55f, 0.30f, 0.25f}, {0.85f, 0.80f, 0.70f}, {0.95f, 0.70f, 0.20f},
     {{"LfinB_eff"}, {"RfinB_eff"}}, {{}, {}}, {"Lankle_bone", "Rankle_bone"}, {"Lhand_bone", "Rhand_bone"}},
    // Oviraptor: small, quick, a beak and a head crest.
    {"ovi", true, false, 0.9f, 0.7f, 0.35f, 0.8f, 0.7f, 50, 0.35f, 0.17f, 1.1f, 0.2f, 0.16f, 0.45f, 0.06f,
     kBeak, {0.35f, 0.45f, 0.65f}, {0.85f, 0.85f, 0.80f}, {0.95f, 0.55f, 0.15f},
     {{"LfinB_eff"}, {"RfinB_eff"}}, {{}, {}}, {"Lankle_bone", "Rankle_bone"}, {"Lhand_bone", "Rhand_bone"}},
    // Velociraptor: slim, long stiff tail, big claws.
    {"vel", true, false, 0.8f, 0.8f, 0.28f, 0.75f, 0.5f, 40, 0.5f, 0.14f, 1.5f, 0.15f, 0.14f, 0.5f, 0.05f,
     kClaws, {0.72f, 0.62f, 0.28f}, {0.90f, 0.86f, 0.66f}, {0.15f, 0.13f, 0.12f},
     {{"LfinB_eff"}, {"RfinB_eff"}}, {{}, {}}, {"Lankle_bone", "Rankle_bone"}, {"Lhand_bone", "Rhand_bone"}},
    // Pachycephalosaurus: a biped with a thick dome on its head.
    {"pac", true, false, 1.5f, 1.3f, 0.6f, 0.8f, 0.6f, 45, 0.6f, 0.3f, 2.0f, 0.35f, 0.28f, 0.5f, 0.08f,
     kDome, {0.50f, 0.55f, 0.35f}, {0.80f, 0.78f, 0.62f}, {0.55f, 0.30f, 0.45f},
     {{"LfinB_root"}, {"RfinB_root"}}, {{}, {}}, {"Lankle_bone", "Rankle_bone"}, {"Lhand_bone", "Rhand_bone"}},
    // Ankylosaurus: low and wide, armoured, a club tail.
    {"ank", false, false, 1.4f, 2.8f, 0.9f, 1.5f, 0.5f, 0, 0.9f, 0.38f, 3.0f, 0.5f, 0.42f, 1.3f, 0.36f,
     kArmour | kClub, {0.40f, 0.36f, 0.32f}, {0.66f, 0.60f, 0.50f}, {0.26f, 0.22f, 0.20f},
     {{"Lankle_eff"}, {"Rankle_eff"}}, {{"Lhand_eff"}, {"Rhand_eff"}}, {"Lankle_bone", "Rankle_bone"},
     {"Lhand_bone", "Rhand_bone"}},
    // Apatosaurus: huge, a long neck and a longer tail.
    {"apa", false, false, 5.0f, 5.0f, 2.2f, 0.85f, 9.0f, 35, 1.3f, 0.45f, 12.0f, 1.3f, 0.9f, 4.6f, 0.75f,
     0, {0.48f, 0.50f, 0.55f}, {0.72f, 0.72f, 0.70f}, {0.38f, 0.40f, 0.45f},
     {{"Lankle_eff"}, {"Rankle_eff1"}}, {{"Lankle_eff1"}, {"Rankle_eff"}}, {"Lfoot_bone", "Rfoot_bone"},
     {"Lankle_bone1", "Rankle_bone"}},
    // Parasaurolophus: a duckbill with a long swept-back crest.
    {"par", true, false, 2.5f, 2.2f, 1.0f, 0.75f, 1.3f, 45, 1.2f, 0.4f, 4.0f, 0.65f, 0.5f, 1.3f, 0.18f,
     kCrest, {0.78f, 0.40f, 0.18f}, {0.92f, 0.80f, 0.60f}, {0.80f, 0.15f, 0.12f},
     {{"Lankle_eff"}, {"Rankle_eff"}}, {{"Lhand_eff"}, {"Rhand_eff"}}, {"Lankle_bone", "Rankle_bone"},
     {"Lhand_bone", "Rhand_bone"}},
};

struct V3 {
  float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// A zero vector has no direction, so it becomes +z instead of dividing by zero; a tube whose ends
// coincide therefore still gets an axis.
V3 Unit(V3 a) {
  float l = Length(a);
  return l > 0 ? a * (1.0f / l) : V3{0, 0, 1};
}
// Points are written for the left side (+x); side 1 flips x to give the right one.
V3 Mirror(V3 a, int side) { return side == 0 ? a : V3{-a.x, a.y, a.z}; }

// Roles of the skeleton's bones; a kind's motions pose roles, its model
// names them.
enum Role : int {
  // Roles index both Body::role and Pose::rot. The three neck roles and the five tail roles must
  // stay consecutive, since loops reach them as kNeck1 + i and kTail1 + i.
  kRoot,
  kHips,
  kChest,
  kChest2,
  kNeck1,
  kNeck2,
  kNeck3,
  kHead,
  kJaw,
  kTail1,
  kTail2,
  kTail3,
  kTail4,
  kTail5,
  kLegRoot,  // L then R: root, thigh, shin, foot (4 a side)
  // Eight slots are two sides of kLimbBones bones. With kLegRoot at 14, the right shin is Leg(1,
  // 2) = 14 + 4 + 2 = 20.
  kArmRoot = kLegRoot + 8,
  kRoles = kArmRoot + 8,
};
constexpr int kLimbBones = 4;
int Leg(int side, int b) { return kLegRoot + side * kLimbBones + b; }
int Arm(int side, int b) { return kArmRoot + side * kLimbBones + b; }

// A node's own index in Body::nodes is its identity: parents, matrix palettes, the name list and
// motion tracks refer to it by that number. Bind poses have positions but no rotation, which keeps
// the offsets in BodyObject plain subtractions.
struct Node {
  std::string name;
  int parent;
  V3 at;          // bind position in model space
  float radius;   // hit sphere, 0 none
};

// One tube of the body: from a to b with elliptic sections (half width,
// half height) at each end, a swelling in the middle, on node and material.
struct Tube {
  // Index into Body::nodes of the one node that moves the whole tube; a tube is rigid and does not
  // bend across joints.
  int node;
  V3 a, b;
  // Half sizes, not full ones. Zero at the b end brings the tube to a point, as the horns, spikes
  // and claws do.
  float wa, ha, wb, hb;
  float swell;
  int material;
};

struct Body {
  std::vector<Node> nodes;
  std::vector<Tube> tubes;
  // Not initialised here; BuildBody fills each slot. A role added to the enum needs its node
  // assigned there before DinoMotion reads it.
  int role[kRoles];
};

// Appends and returns the new index, which callers hand on as the parent of the next node, so a
// parent precedes its children in the list. Changing the order of calls renumbers nodes in models
// and motions alike.
int AddNode(Body& b, const std::string& name, int parent, V3 at, float radius = 0) {
  b.nodes.push_back({name, parent, at, radius});
  return static_cast<int>(b.nodes.size() - 1);
}

// A hit part: a node at the part's centre below bone, named with its zone
// suffixes, carrying the tube.
void Part(Body& b, int bone, const std::string& name, V3 a, V3 c, float wa, float ha, float wb, float hb,
          float swell, int material) {
  // Without a name the tube hangs straight on the bone and gets no hit sphere. With one it moves
  // to a child node that no motion keys, so it follows the bone all the same.
  int node = bone;
  if (!name.empty()) {
    float r = std::max(std::max(wa, ha), std::max(wb, hb));
    // The sphere must span the part lengthwise as well as across: a tube 2 long with half sizes of
    // 0.3 gets radius 1, not 0.3.
    r = std::max(r, Length(c - a) * 0.5f);
    node = AddNode(b, name, bone, (a + c) * 0.5f, r);
  }
  b.tubes.push_back({node, a, c, wa, ha, wb, hb, swell, material});
}

float Rad(float deg) { return deg * kPi / 180.0f; }

// The order is shared with the cols array and the per-material triangle lists in BodyObject, which
// are indexed by these values.
enum Material { kSkin, kBelly, kAccent, kEye };

// Places the bones first and the tubes after, because the parts read joint positions back from the
// nodes. kind must be from 0 to kEnemyKinds - 1, as it indexes kShapes directly.
Body BuildBody(int kind) {
  const DinoShape& s = kShapes[kind];
  Body b;
  const float hip = s.hip, w = s.girth * s.width;
  const V3 hips{0, hip, 0};
  // A biped's shoulder sits a little above the hip: trex 4.0 + 1.5 * 0.35 = 4.525. Otherwise the
  // front limb's length decides, but not below 85% of the hip height: the stegosaurus takes
  // max(2.15, 2.55) = 2.55, the triceratops max(2.3, 1.87) = 2.3.
  const float shoulder_y = s.biped ? hip + s.girth * 0.35f : std::max(s.arm + s.arm_r, hip * 0.85f);
  const V3 shoulder{0, shoulder_y, s.body};
  b.role[kRoot] = AddNode(b, s.root, -1, {0, 0, 0});
  // Chest, tail and legs hang below the hips, and neck and arms below the chest, so turning or
  // moving this one node carries the entire body.
  b.role[kHips] = AddNode(b, "west_root", b.role[kRoot], hips);
  b.role[kChest] = AddNode(b, "chest_root", b.role[kHips], (hips + shoulder) * 0.5f);
  b.role[kChest2] = AddNode(b, "chest_bone2", b.role[kChest], shoulder);
  AddNode(b, "chest_eff", b.role[kChest2], shoulder - V3{0, s.girth * 0.6f, 0});
  // Neck in three bones, rising at the kind's angle.
  const V3 neck_dir{0, std::sin(Rad(s.neck_rise)), std::cos(Rad(s.neck_rise))};
  // Starts ahead of the shoulder and slightly above it, so the base of the neck is sunk into the
  // chest.
  const V3 neck0 = shoulder + V3{0, s.girth * 0.2f, s.girth * 0.3f};
  const char* neck_names[3] = {"neck_root", "neck_bone1", "neck_bone2"};
  int parent = b.role[kChest2];
  // The joints sit at 0, 1/3 and 2/3 of the neck; for the 9 long apatosaurus neck that is 0, 3 and
  // 6. The chained assignment records the role and makes the new bone the next one's parent. The
  // head then goes at the full length.
  for (int i = 0; i < 3; i++) parent = b.role[kNeck1 + i] = AddNode(b, neck_names[i], parent, neck0 + neck_dir * (s.neck * i / 3.0f));
  const V3 head0 = neck0 + neck_dir * s.neck;
  b.role[kHead] = AddNode(b, "head_root", parent, head0);
  b.role[kJaw] = AddNode(b, "jaw_bone", b.role[kHead], head0 + V3{0, -s.head_r * 0.4f, s.head_r * 0.3f});
  // Tail in five bones, drooping a little.
  parent = b.role[kHips];
  for (int i = 0; i < 5; i++) {
    // The drop grows with i up to 0.4 of the root's half height. For trex the fifth joint lies at
    // y = 4.0 - 0.4 = 3.6 and z = -0.9 - 5.2 = -6.1.
    V3 at = hips + V3{0, -s.tail_r * 0.4f * i / 4.0f, -s.girth * 0.6f - s.tail * i / 5.0f};
    parent = b.role[kTail1 + i] = AddNode(b, "tail_bone" + std::to_string(i + 1), parent, at);
    // A side node beside the chain: parent is left alone, so the next tail bone hangs on this bone
    // and not on the tail_eff node.
    AddNode(b, "tail_eff" + std::to_string(i + 1), parent, at + V3{0, 0, -s.tail * 0.1f});
  }
  // Legs: root at the hip joint, thigh, shin (knee), foot (ankle).
  for (int side = 0; side < 2; side++) {
    const char* lr = side == 0 ? "L" : "R";
    const float x = w * 0.75f;
    // Heights are shares of the hip height, with the knee ahead of the hip and the ankle just
    // behind it. For trex: knee at y 1.92, z 0.48; ankle at y 0.4, z -0.2.
    V3 hipj = Mirror({x, hip, 0}, side), knee = Mirror({x, hip * 0.48f, hip * 0.12f}, side),
       ankle = Mirror({x, hip * 0.1f, -hip * 0.05f}, side);
    int root = b.role[Leg(side, 0)] = AddNode(b, std::string(lr) + "leg_root", b.role[kHips], hipj);
    // Shares the hip joint with the root bone. Poses turn bones 1 to 3 of a leg and leave bone 0
    // at rest; the arms follow the same pattern.
    int thigh = b.role[Leg(side, 1)] = AddNode(b, std::string(lr) + "leg_bone1", root, hipj);
    int shin = b.role[Leg(side, 2)] = AddNode(b, std::string(lr) + "leg_bone2", thigh, knee);
    int foot = b.role[Leg(side, 3)] = AddNode(b, s.hind_foot[side], shin, ankle);
    // Leaves are placed in front of the foot just above the ground, and the null entries of
    // shorter lists are passed over.
    for (const char* leaf : s.hind_leaves[side])
      if (leaf) AddNode(b, leaf, foot, Mirror({x, 0.02f, hip * 0.12f}, side));
    // Front limbs.
    const float ax = s.flyer ? s.girth * 0.8f : w * 0.8f;
    V3 sh = Mirror({ax, shoulder_y - s.girth * 0.4f, s.body}, side);
    // Three layouts: a biped's arm hangs down, a flyer's wing is stretched sideways at shoulder
    // height, and a quadruped's leg goes straight down. The wing is thus spread in the bind pose,
    // which is why Wings has to fold it for standing.
    V3 elbow = s.biped ? sh + V3{0, -s.arm * 0.5f, s.arm * 0.2f}
               : s.flyer ? Mirror({ax + s.arm, shoulder_y, s.body}, side)
                         : Mirror({ax, sh.y * 0.5f, s.body + 0.05f}, side);
    // The pteranodon's hand lands at x = 0.32 + 1.3 * 2.6 = 3.7, against 1.62 for its elbow. A
    // quadruped's hand stays at 8% of the hip height, leaving room for the foot tube below it.
    V3 hand = s.biped ? elbow + V3{0, -s.arm * 0.3f, s.arm * 0.35f}
              : s.flyer ? Mirror({ax + s.arm * 2.6f, shoulder_y, s.body - s.arm * 0.3f}, side)
                        : Mirror({ax, hip * 0.08f, s.body + 0.05f}, side);
    int aroot = b.role[Arm(side, 0)] = AddNode(b, std::string(lr) + "arm_root", b.role[kChest2], sh);
    int upper = b.role[Arm(side, 1)] = AddNode(b, std::string(lr) + "arm_bone1", aroot, sh);
    int fore = b.role[Arm(side, 2)] = AddNode(b, std::string(lr) + "arm_bone2", upper, elbow);
    int palm = b.role[Arm(side, 3)] = AddNode(b, s.front_foot[side], fore, hand);
    for (const char* leaf : s.front_leaves[side])
      if (leaf) AddNode(b, leaf, palm, hand + V3{0, -0.02f, 0.05f});
  }
  // The oviraptor alone gets this node, at the end of the snout. As a child of the jaw it moves
  // when the mouth opens.
  if (kind == 4) AddNode(b, "_Egg_con", b.role[kJaw], head0 + V3{0, -s.head_r, s.head});

  // Trunk, belly, neck, head, tail.
  const int chest2 = b.role[kChest2];
  // The rear half of the trunk ends at the midpoint with half sizes w and girth, and the chest
  // part starts there with the same ones. Keep the two equal or a step appears in the body.
  Part(b, b.role[kHips], "west_Coll_West", hips + V3{0, 0, -s.girth * 0.7f}, (hips + shoulder) * 0.5f,
       w * 0.7f, s.girth * 0.75f, w, s.girth, 0.1f, kSkin);
  Part(b, b.role[kChest], "chest_Coll_Chest_Vital_Cdisp", (hips + shoulder) * 0.5f, shoulder + V3{0, 0, s.girth * 0.4f},
       w, s.girth, w * 0.8f, s.girth * 0.8f, 0.08f, kSkin);
  // A lower, smaller tube in the belly colour. It has no name, so the chest part above remains the
  // hit shape.
  Part(b, b.role[kChest], "", (hips + shoulder) * 0.5f + V3{0, -s.girth * 0.45f, 0},
       shoulder + V3{0, -s.girth * 0.45f, 0}, w * 0.75f, s.girth * 0.5f, w * 0.6f, s.girth * 0.4f, 0.1f, kBelly);
  // The neck is at least 80% of the head's half height and 35% of the trunk's, so a small head
  // does not give a thread-like neck. Trex: max(0.76, 0.525) = 0.76.
  float neck_r = std::max(s.head_r * 0.8f, s.girth * 0.35f);
  // The apatosaurus's small head would give only 0.77 by the rule above; this makes it 2.2 * 0.42
  // = 0.924.
  if (kind == 8) neck_r = s.girth * 0.42f;
  for (int i = 0; i < 3; i++) {
    // A segment's end radius equals the next one's start, factors 1.3, 1.05, 0.8 and 0.55 from
    // base to head. For trex that runs from 0.988 down to 0.418. The apatosaurus's line keeps the
    // same rule with 1.0, 0.8, 0.6 and 0.4, so change both radii together.
    float r0 = neck_r * (1.3f - 0.25f * i), r1 = neck_r * (1.05f - 0.25f * i);
    if (kind == 8) r0 = neck_r * (1.0f - 0.2f * i), r1 = neck_r * (0.8f - 0.2f * i);
    // Segments overlap by 0.05 at the joints, so that a bent neck does not open at once, and the
    // first reaches back into the trunk by 0.4 of its half height.
    Part(b, b.role[kNeck1 + i], i == 1 ? "neck_Coll_Neck" : "neck" + std::to_string(i) + "_Coll_Neck",
         b.nodes[b.role[kNeck1 + i]].at - neck_dir * (i == 0 ? s.girth * 0.4f : 0.05f),
         b.nodes[b.role[kNeck1 + i]].at + neck_dir * (s.neck / 3.0f + 0.05f), r0 * 0.9f, r0, r1 * 0.9f, r1, 0.05f,
         kSkin);
  }
  // The head: a box-ish snout forward and a little down.
  const V3 fwd = Unit(V3{0, std::sin(Rad(std::min(s.neck_rise, 10.0f)) * -1.0f - 0.25f), 1});
  const float hr = s.head_r, hl = s.head;
  const bool big = s.features & kBigHead;
  Part(b, b.role[kHead], "head_Coll_Head_Vital_Vdisp", head0 - fwd * (hr * 0.4f), head0 + fwd * hl,
       hr * (big ? 0.9f : 0.8f), hr * (big ? 1.2f : 1.0f), hr * 0.5f, hr * 0.5f, big ? 0.15f : 0.05f, kSkin);
  // Hangs on the jaw bone and not on the head, so that a negative pitch of kJaw in the poses opens
  // the mouth.
  Part(b, b.role[kJaw], "", head0 + V3{0, -hr * 0.55f, 0}, head0 + fwd * (hl * 0.9f) + V3{0, -hr * 0.45f, 0},
       hr * 0.65f, hr * 0.4f, hr * 0.35f, hr * 0.2f, 0.0f, kBelly);
  // Very short tubes set out to either side of the head; being unnamed, they add no hit spheres.
  for (int side = 0; side < 2; side++)  // eyes
    Part(b, b.role[kHead], "", head0 + Mirror({hr * 0.72f, hr * 0.35f, hl * 0.15f}, side),
         head0 + Mirror({hr * 0.8f, hr * 0.35f, hl * 0.22f}, side), hr * 0.15f, hr * 0.15f, hr * 0.12f, hr * 0.12f,
         0.3f, kEye);
  for (int i = 0; i < 5; i++) {
    const V3 a = b.nodes[b.role[kTail1 + i]].at;
    // The last bone has no successor, so its end is made up: one more fifth of the tail length,
    // slightly lower.
    const V3 c = i < 4 ? b.nodes[b.role[kTail1 + i + 1]].at : a + V3{0, -s.tail_r * 0.1f, -s.tail / 5.0f};
    // The radius falls by 19% of the root per bone. The end gets 0.02 extra, which keeps the tip
    // from vanishing: trex ends at 1.0 * 0.05 + 0.02 = 0.07.
    const float r0 = s.tail_r * (1.0f - 0.19f * i), r1 = s.tail_r * (1.0f - 0.19f * (i + 1)) + 0.02f;
    Part(b, b.role[kTail1 + i], "tail" + std::to_string(i + 1) + "_Coll_Tail", a + V3{0, 0, 0.1f}, c, r0 * 0.8f, r0,
         r1 * 0.8f, r1, 0.05f, kSkin);
  }
  // Limbs.
  for (int side = 0; side < 2; side++) {
    const char* lr = side == 0 ? "L" : "R";
    const V3 hj = b.nodes[b.role[Leg(side, 1)]].at, kn = b.nodes[b.role[Leg(side, 2)]].at,
             an = b.nodes[b.role[Leg(side, 3)]].at;
    // Mind the two similar names: lr is the side's letter for node names, lr_ the thigh radius.
    const float lr_ = s.leg_r;
    // Starts above the joint so the top of the thigh is buried in the trunk. The name comes out as
    // Lthigh_Coll_Lleg on the left.
    Part(b, b.role[Leg(side, 1)], std::string(lr) + "thigh_Coll_" + lr + "leg", hj + V3{0, lr_ * 0.5f, 0}, kn,
         lr_ * 0.9f, lr_ * 1.3f, lr_ * 0.6f, lr_ * 0.6f, 0.15f, kSkin);
    Part(b, b.role[Leg(side, 2)], std::string(lr) + "shin_Coll_" + lr + "leg", kn, an, lr_ * 0.55f, lr_ * 0.6f,
         lr_ * 0.35f, lr_ * 0.35f, 0.0f, kSkin);
    // Subtracting the ankle's own height puts the far end at y = 0.05 whatever the kind's size, so
    // the sole rests at the ground.
    Part(b, b.role[Leg(side, 3)], "", an + V3{0, -0.05f, -lr_ * 0.3f}, an + V3{0, -an.y + 0.05f, hip * 0.18f + lr_},
         lr_ * 0.5f, an.y * 0.5f + 0.05f, lr_ * 0.6f, 0.06f, 0.0f, kBelly);
    const V3 sh = b.nodes[b.role[Arm(side, 1)]].at, el = b.nodes[b.role[Arm(side, 2)]].at,
             ha = b.nodes[b.role[Arm(side, 3)]].at;
    const float ar = s.arm_r;
    const std::string zone = std::string("_Coll_") + lr + "arm";
    Part(b, b.role[Arm(side, 1)], std::string(lr) + "upperarm" + zone, sh, el, ar, ar * 1.1f, ar * 0.7f, ar * 0.7f,
         0.1f, kSkin);
    Part(b, b.role[Arm(side, 2)], std::string(lr) + "forearm" + zone, el, ha, ar * 0.7f, ar * 0.7f, ar * 0.5f,
         ar * 0.5f, 0.0f, kSkin);
    // Only a quadruped stands on its front limbs and needs feet there; the same subtraction of the
    // hand's height brings them to the ground.
    if (!s.biped && !s.flyer)
      Part(b, b.role[Arm(side, 3)], "", ha + V3{0, 0.05f, 0}, ha + V3{0, -ha.y + 0.04f, ar * 0.6f}, ar * 0.6f,
           ha.y * 0.5f + 0.04f, ar * 0.7f, 0.06f, 0.0f, kBelly);
    if (s.features & kClaws) {
      // The hand claws and the raised sickle claw of the second toe.
      Part(b, b.role[Arm(side, 3)], "", ha, ha + V3{0, -s.arm * 0.25f, s.arm * 0.25f}, 0.04f, 0.04f, 0.0f, 0.0f,
           0, kAccent);
      // Rises by 0.2 while going forward, and its zero end sizes make it a point.
      Part(b, b.role[Leg(side, 3)], "", an + Mirror({0.03f, 0.02f, 0.1f}, side),
           an + Mirror({0.03f, 0.22f, 0.26f}, side), 0.045f, 0.05f, 0.0f, 0.0f, 0, kAccent);
    }
    if (s.features & kWings) {
      // A membrane from the wing finger back to the hips, in two flat tubes.
      Part(b, b.role[Arm(side, 2)], std::string(lr) + "wing_Coll_" + lr + "arm", el + V3{0, 0, -0.2f},
           ha + V3{0, 0, -0.1f}, 0.05f, s.arm * 0.55f, 0.02f, s.arm * 0.15f, 0.0f, kAccent);
      // The inner piece rides on the upper arm, the outer one above on the forearm, so the two
      // fold separately when Wings turns the joints.
      Part(b, b.role[Arm(side, 1)], "", sh + Mirror({0, 0, -s.body * 0.6f}, side), el + V3{0, 0, -s.arm * 0.3f},
           0.03f, s.arm * 0.35f, 0.04f, s.arm * 0.5f, 0.0f, kAccent);
    }
  }
  // Features.
  const float top = hip + s.girth;
  if (s.features & kPlates) {
    for (int i = 0; i < 7; i++) {
      // Seven steps from near the shoulders to beyond the tail's root. The stegosaurus has a
      // spacing of 5.15 / 6 = 0.858, so z goes from 3.06 to -2.09.
      float z = s.body * 0.9f - i * (s.body + s.tail * 0.35f) / 6.0f;
      // Tallest in the middle: sin is 1 at i = 3, giving 1.4 * 1.05 = 1.47, and about 0.93 at both
      // ends.
      float h = s.girth * (0.55f + 0.5f * std::sin(kPi * (i + 0.5f) / 7.0f));
      // Follows the falling back line: a gentle slope away from a point ahead of the hips, plus
      // half a girth for plate 5 and a full one for plate 6, which stand over the tail.
      float y = top - (i > 4 ? s.girth * 0.5f * (i - 4) : 0.0f) - std::fabs(z - s.body * 0.3f) * 0.12f;
      // A plate must ride on the bone beneath it or it would slide over the skin when the back
      // bends. For the stegosaurus, plates 0 and 1 go to the chest, 2 to 5 to the hips and 6 to
      // the tail.
      int bone = z > s.body * 0.5f ? b.role[kChest2] : z > -s.girth ? b.role[kHips] : b.role[kTail1];
      for (int side = 0; side < 2; side++) {
        // Staggers the rows: even plates go left and odd ones right, four and three.
        if (i % 2 != side) continue;
        Part(b, bone, "plate" + std::to_string(i) + "_Coll_Fin", Mirror({0.12f, y - 0.1f, z}, side),
             Mirror({0.2f, y + h, z - 0.1f}, side), 0.05f, h * 0.5f, 0.02f, h * 0.1f, 0.2f, kAccent);
      }
    }
  }
  if (s.features & kTailSpikes) {
    // This is the fifth bone's joint, not the tail's tip; the tail runs on for another fifth of
    // its length behind it.
    const V3 end = b.nodes[b.role[kTail5]].at;
    for (int side = 0; side < 2; side++)
      for (int k = 0; k < 2; k++)
        Part(b, b.role[kTail5], "", end + V3{0, 0.1f, -0.3f * k}, end + Mirror({1.0f, 0.45f, -0.3f * k - 0.3f}, side),
             0.07f, 0.07f, 0.0f, 0.0f, 0, kAccent);
  }
  // Hung on the head so the shield turns with it. It widens upwards and backwards, from 0.975 to
  // 1.425 in half width for the triceratops.
  if (s.features & kFrill)
    Part(b, b.role[kHead], "frill_Coll_Horn", head0 + V3{0, hr * 0.2f, -hr * 0.2f},
         head0 + V3{0, hr * 1.6f, -hr * 1.0f}, hr * 1.3f, 0.08f, hr * 1.9f, 0.06f, 0.1f, kAccent);
  if (s.features & kHorns) {
    for (int side = 0; side < 2; side++)
      Part(b, b.role[kHead], side == 0 ? "Lhorn_Coll_Horn" : "Rhorn_Coll_Horn",
           head0 + Mirror({hr * 0.45f, hr * 0.6f, hl * 0.2f}, side),
           head0 + Mirror({hr * 0.65f, hr * 1.3f, hl * 0.95f}, side), 0.12f, 0.12f, 0.0f, 0.0f, 0, kAccent);
    // The nose horn follows the snout's direction instead of fixed offsets, so it stays on the
    // surface of the sloping head. It has no name and so no hit sphere.
    Part(b, b.role[kHead], "", head0 + fwd * (hl * 0.8f) + V3{0, hr * 0.3f, 0},
         head0 + fwd * (hl * 0.95f) + V3{0, hr * 0.9f, 0}, 0.09f, 0.09f, 0.0f, 0.0f, 0, kAccent);
  }
  if (s.features & kArmour) {
    // A wide shell over the back, spikes along its rim.
    Part(b, b.role[kHips], "back_Coll_West_Hard", hips + V3{0, s.girth * 0.6f, -s.girth * 0.6f},
         hips + V3{0, s.girth * 0.55f, s.body * 0.55f}, w * 1.05f, s.girth * 0.45f, w * 1.1f, s.girth * 0.5f, 0.05f,
         kAccent);
    // Begins where the rear shell ends, with the same half sizes, so the two read as one back
    // although they move with different bones.
    Part(b, b.role[kChest2], "shell_Coll_Chest_Hard", hips + V3{0, s.girth * 0.55f, s.body * 0.55f},
         shoulder + V3{0, s.girth * 0.4f, s.girth * 0.3f}, w * 1.1f, s.girth * 0.5f, w * 0.9f, s.girth * 0.45f, 0.05f,
         kAccent);
    for (int side = 0; side < 2; side++)
      for (int i = 0; i < 5; i++) {
        // Spikes run from the shoulders, z = 1.0 of the body length, back to -0.28. The first two
        // lie over the chest and the other three over the hips, which the choice of bone below
        // follows.
        float z = s.body * 1.0f - i * s.body * 0.32f;
        int bone = i < 2 ? b.role[kChest2] : b.role[kHips];
        Part(b, bone, "", Mirror({w * 0.95f, hip + s.girth * 0.3f, z}, side),
             Mirror({w * 1.35f, hip + s.girth * 0.4f, z - 0.1f}, side), 0.12f, 0.12f, 0.0f, 0.0f, 0, kBelly);
      }
  }
  if (s.features & kClub) {
    // Moves back from the last joint so that the club encloses the tail's end: for the
    // ankylosaurus it covers 0.2 to 0.9 behind the joint, while the tail stops at 0.6.
    const V3 end = b.nodes[b.role[kTail5]].at + V3{0, 0, -s.tail * 0.15f};
    Part(b, b.role[kTail5], "club_Coll_Tail_Hard", end + V3{0, 0, 0.25f}, end + V3{0, 0, -0.45f}, 0.5f, 0.3f,
         0.45f, 0.25f, 0.5f, kAccent);
  }
  if (s.features & kCrest)
    Part(b, b.role[kHead], "crest_Coll_Head", head0 + V3{0, hr * 0.6f, hl * 0.3f},
         head0 + V3{0, hr * 3.0f, -hl * 1.1f}, hr * 0.22f, hr * 0.35f, hr * 0.15f, hr * 0.25f, 0.05f, kAccent);
  // Uses the same part name as the tube crest. No row sets both bits, so the name stays single
  // within a body.
  if (s.features & kBackCrest)
    Part(b, b.role[kHead], "crest_Coll_Head", head0 + V3{0, hr * 0.2f, 0}, head0 + V3{0, hr * 1.5f, -hl * 0.9f},
         0.04f, hr * 0.6f, 0.02f, hr * 0.3f, 0.0f, kAccent);
  if (s.features & kBeak) {
    Part(b, b.role[kHead], "", head0 + fwd * (hl * 0.6f), head0 + fwd * (hl * 1.25f) + V3{0, -hr * 0.4f, 0},
         hr * 0.45f, hr * 0.6f, 0.0f, 0.0f, 0, kAccent);
    Part(b, b.role[kHead], "", head0 + V3{0, hr * 0.5f, hl * 0.3f}, head0 + V3{0, hr * 1.6f, hl * 0.4f}, 0.03f,
         hr * 0.4f, 0.02f, hr * 0.2f, 0.1f, kAccent);
  }
  if (s.features & kDome)
    Part(b, b.role[kHead], "dome_Coll_Head_Vital", head0 + V3{0, hr * 0.4f, -hr * 0.3f},
         head0 + V3{0, hr * 1.1f, hl * 0.35f}, hr * 1.1f, hr * 0.9f, hr * 0.7f, hr * 0.5f, 0.5f, kAccent);
  (void)chest2;
  return b;
}

// The light baked into the vertex colours: from above, ahead and the left.
const V3 kLight = {0.36f, 0.80f, 0.48f};

// Clamps at 1 so that a factor above 1 cannot push a channel out of range.
Rgb Scaled(Rgb c, float k) { return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k)}; }

// The colours of a form: rare forms are pale gold, the king darker and
// redder, the sub form a shade greener.
struct Palette {
  Rgb skin, belly, accent;
};
// form is an index into kFormSuffix: 1 changes the skin only, 2 replaces all three colours
// whatever the kind, and 3 replaces skin and belly but keeps the kind's accent. Any other value
// leaves the row's colours as they are.
Palette FormColours(const DinoShape& s, int form) {
  Palette p{s.skin, s.belly, s.accent};
  if (form == 1) p.skin = {s.skin.r * 0.85f, s.skin.g * 1.05f, s.skin.b * 0.8f};
  if (form == 2) p = {{0.45f, 0.14f, 0.10f}, {0.30f, 0.22f, 0.18f}, {0.95f, 0.85f, 0.30f}};
  if (form == 3) p = {Scaled({0.95f, 0.80f, 0.35f}, 1.0f), {1.0f, 0.95f, 0.75f}, s.accent};
  return p;
}

// Writes 12 bytes, the stride given for positions and normals when the lists are put together.
void Push(std::vector<uint8_t>& out, V3 v) {
  const float f[3] = {v.x, v.y, v.z};
  AppendBytes(out, f, 3);
}

// Ring of a tube at parameter u: centre and the two section axes.
struct Section {
  V3 c, u, v;
  float w, h;
};

// Meshes a body in bind pose. Nodes keep their order, so node i here is node i in the name list
// and in the motion tracks.
ObjectDesc BodyObject(const Body& body, const Palette& pal) {
  ObjectDesc o;
  o.flags = kZvObjSeparateArrays;
  o.version = 3;
  // One matrix per node, hit nodes included, since a node's matrix index is its own position in
  // the list.
  o.paletteSize = static_cast<int32_t>(body.nodes.size());
  // Indexed by Material. The eyes have a fixed dark colour in every form.
  const Rgb cols[4] = {pal.skin, pal.belly, pal.accent, {0.08f, 0.06f, 0.04f}};
  for (int m = 0; m < 4; m++) {
    // The vertex colours carry the kind's colours (with a baked light) both
    // lit, through the colour material, and unlit.
    zvColorBlock block = ColorDesc(1, 1, 1, 1);
    block.flags |= 1;
    block.colorMaterialMode = kAmbientAndDiffuse;
    o.colors.push_back(block);
    MaterialDesc d;
    d.kind = 1;
    // Material m points at colour block m, pushed in the same pass; the two lists must stay the
    // same length and order.
    d.color = m;
    d.blend = 0;
    o.materials.push_back(d);
  }
  o.blends.push_back(BlendDesc());

  // Nodes with their tree links and inverse bind translations.
  const size_t n = body.nodes.size();
  // Child and sibling links rebuilt from the parent indexes, with -1 meaning none.
  std::vector<int> first(n, -1), next(n, -1);
  // Going backwards while putting each node at the front of its parent's list leaves siblings in
  // ascending order. For children 3 and 7, 7 is linked first, then 3 goes before it: first = 3,
  // next[3] = 7.
  for (size_t i = n; i-- > 0;) {
    int p = body.nodes[i].parent;
    if (p < 0) continue;
    next[i] = first[p];
    first[p] = static_cast<int>(i);
  }
  for (size_t i = 0; i < n; i++) {
    const Node& d = body.nodes[i];
    // Nodes store model space positions but the tree wants offsets from the parent; with no bind
    // rotations a subtraction is enough.
    V3 local = d.parent < 0 ? d.at : d.at - body.nodes[d.parent].at;
    zvNode z = NodeDesc(d.parent < 0 ? kZvNoNode : static_cast<uint16_t>(d.parent),
                        first[i] < 0 ? kZvNoNode : static_cast<uint16_t>(first[i]),
                        next[i] < 0 ? kZvNoNode : static_cast<uint16_t>(next[i]), local.x, local.y, local.z,
                        static_cast<int16_t>(i));
    // The inverse bind matrix, here only a translation: it takes a vertex from model space to the
    // node's own space. A node at height 4 gets -4, so in bind pose the two cancel and the mesh
    // stays where it was built.
    z.offset.m[12] = -d.at.x;
    z.offset.m[13] = -d.at.y;
    z.offset.m[14] = -d.at.z;
    z.boundRadius = d.radius;
    o.nodes.push_back(z);
  }

  // Tubes into vertex lists of at most 16 palette slots; one triangle list
  // per list and material.
  constexpr int kSides = 8, kRings = 5;
  MeshSetDesc set;
  set.flags = 0x201;  // opaque, skinned meshes
  // Grown by every vertex of every list, so the bounds at the end cover the complete body. The
  // start values are inside out so that the first vertex replaces both.
  V3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  size_t t = 0;
  // Each pass makes one vertex list and takes as many tubes as its palette has room for. t is
  // shared by both loops, so the next pass continues with the tube that did not fit.
  while (t < body.tubes.size()) {
    VertexListDesc v;
    std::vector<uint8_t> pos, nrm, col, wgt, mix;
    std::vector<uint16_t> palette;
    // Kept apart by material, because a mesh has one material.
    std::vector<std::vector<uint16_t>> tris(4);
    int count = 0;
    for (; t < body.tubes.size(); t++) {
      const Tube& tb = body.tubes[t];
      // Tubes on the same node share a slot, so a list can hold more tubes than it has slots.
      size_t slot = 0;
      while (slot < palette.size() && palette[slot] != tb.node) slot++;
      if (slot == palette.size()) {
        // Must come before any vertex of this tube is written: the tube then goes whole into the
        // next list. That list starts with an empty palette, so the loop moves on.
        if (palette.size() == static_cast<size_t>(kZvListPaletteMax)) break;
        palette.push_back(static_cast<uint16_t>(tb.node));
      }
      const V3 axis = Unit(tb.b - tb.a);
      // Gives a horizontal direction across the tube, so wa and wb are widths and ha and hb
      // heights. For an axis along +z, u is +x and vv is +y.
      V3 u = Cross({0, 1, 0}, axis);
      // Within about 11.5 degrees of vertical (sine below 0.2) the cross product gets too short to
      // trust as a direction, so +x is used for the width.
      if (Length(u) < 0.2f) u = {1, 0, 0};
      u = Unit(u);
      const V3 vv = Unit(Cross(axis, u));
      // Indexes count from the start of the vertex list and not of the tube, so the tube's first
      // vertex number is kept before any are added.
      const int base = count;
      const Rgb& tint = cols[tb.material];
      // Appends to all five streams together; a vertex missing from one of them would shift the
      // data of those after it.
      auto vertex = [&](V3 p, V3 nv) {
        Push(pos, p);
        Push(nrm, Unit(nv));
        const V3 n1 = Unit(nv);
        // kLight has length 1 (0.36, 0.80 and 0.48 squared add up to 1), so the sum is the cosine
        // to the light. Brightness runs from 0.55 facing away to 1.0 facing it.
        const float lit = 0.55f + 0.45f * std::max(0.0f, n1.x * kLight.x + n1.y * kLight.y + n1.z * kLight.z);
        const float rgba[4] = {std::min(1.0f, tint.r * lit), std::min(1.0f, tint.g * lit),
                               std::min(1.0f, tint.b * lit), 1.0f};
        AppendBytes(col, rgba, 4);
        // One full weight and two matrix indexes. Both indexes name the same slot, so however the
        // weight is split the tube's one node moves the vertex.
        wgt.push_back(255);
        mix.push_back(static_cast<uint8_t>(slot));
        mix.push_back(static_cast<uint8_t>(slot));
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        count++;
      };
      for (int r = 0; r < kRings; r++) {
        float k = r / float(kRings - 1);
        // Leaves the ends as they are and swells the middle: a swell of 0.15 gives 1.15 at the
        // middle ring and about 1.11 at the rings beside it.
        float bulge = 1.0f + tb.swell * std::sin(kPi * k);
        float ww = (tb.wa + (tb.wb - tb.wa) * k) * bulge, hh = (tb.ha + (tb.hb - tb.ha) * k) * bulge;
        // End rings pulled in a little so the ends round off.
        if (r == 0 || r == kRings - 1) ww *= 0.8f, hh *= 0.8f;
        V3 c = tb.a + (tb.b - tb.a) * k;
        for (int sd = 0; sd < kSides; sd++) {
          float an = 2 * kPi * sd / kSides;
          V3 off = u * (ww * std::cos(an)) + vv * (hh * std::sin(an));
          // The normal of an ellipse: cosine and sine are divided by the half sizes, so flat sides
          // face squarely outwards. The floor of 0.01 avoids a division by zero at pointed ends.
          V3 nn = u * (std::cos(an) / std::max(ww, 0.01f)) + vv * (std::sin(an) / std::max(hh, 0.01f));
          vertex(c + off, nn);
        }
      }
      // The cap centres must be added right after the rings, as capA and capB below count on being
      // vertices 40 and 41 of the tube. They stand out by 0.3 of the smaller half size to round
      // the end.
      vertex(tb.a - axis * (std::min(tb.wa, tb.ha) * 0.3f), axis * -1.0f);
      vertex(tb.b + axis * (std::min(tb.wb, tb.hb) * 0.3f), axis);
      std::vector<uint16_t>& out = tris[tb.material];
      // The remainder closes the ring: side 8 is side 0 again, so the callers may pass sd + 1
      // freely.
      auto at = [&](int r, int sd) { return static_cast<uint16_t>(base + r * kSides + (sd % kSides)); };
      for (int r = 0; r + 1 < kRings; r++)
        for (int sd = 0; sd < kSides; sd++)
          out.insert(out.end(), {at(r, sd), at(r + 1, sd), at(r, sd + 1), at(r, sd + 1), at(r + 1, sd),
                                 at(r + 1, sd + 1)});
      const uint16_t capA = static_cast<uint16_t>(base + kRings * kSides), capB = capA + 1;
      for (int sd = 0; sd < kSides; sd++) {
        out.insert(out.end(), {capA, at(0, sd + 1), at(0, sd)});
        out.insert(out.end(), {capB, at(kRings - 1, sd), at(kRings - 1, sd + 1)});
      }
    }
    // The flags name exactly the five attributes added below, and the strides match what the
    // vertex lambda wrote: 3 floats are 12 bytes, 4 floats are 16, then 1 and 2 bytes.
    v.flags = kZvAttrPosition | kZvAttrNormal | kZvAttrColor | kZvAttrWeights | kZvAttrMatrixIndices;
    v.vertexCount = count;
    v.Add(kZvAttrPosition, 3, kFloat, 12, pos);
    v.Add(kZvAttrNormal, 3, kFloat, 12, nrm);
    v.Add(kZvAttrColor, 4, kFloat, 16, col);
    v.Add(kZvAttrWeights, 1, kUByte, 1, wgt);
    v.Add(kZvAttrMatrixIndices, 2, kUByte, 2, mix);
    // Translates the slots stored in the vertices back to node indexes; it belongs to this list
    // and no other.
    v.palette = palette;
    const int list = static_cast<int>(o.vertexLists.size());
    o.vertexLists.push_back(v);
    for (int m = 0; m < 4; m++) {
      // A list whose tubes use fewer than four materials gets fewer meshes, since an empty
      // triangle list is not written.
      if (tris[m].empty()) continue;
      PrimListDesc p;
      p.mode = kTriangles;
      p.counts.push_back(static_cast<int32_t>(tris[m].size()));
      p.starts.push_back(0);
      AppendBytes(p.indices, tris[m].data(), tris[m].size());
      // The sizes are read before the pushes, so they are the indexes the new mesh and index list
      // are about to get. Keep this order.
      set.order.push_back(static_cast<int32_t>(set.meshes.size()));
      set.meshes.push_back(MeshDesc(0, 0, m, list, static_cast<int>(o.primLists.size())));
      o.primLists.push_back(p);
    }
  }
  o.meshSets.push_back(set);
  // The sphere encloses the bind pose's box: its centre and half its diagonal. A box of 2 by 2 by
  // 1 has a diagonal of 3 and so a radius of 1.5.
  const V3 mid = (lo + hi) * 0.5f;
  o.center[0] = mid.x;
  o.center[1] = mid.y;
  o.center[2] = mid.z;
  o.radius = Length(hi - lo) * 0.5f;
  return o;
}

// The entry's number is the node index, which ties a name to the node BodyObject wrote at the same
// place.
NodeNameListDesc BodyNames(const Body& body) {
  NodeNameListDesc l;
  l.order = 0;
  for (size_t i = 0; i < body.nodes.size(); i++) l.entries.push_back({static_cast<int32_t>(i), body.nodes[i].name});
  return l;
}

// ---------------------------------------------------------------------------
// Poses.

struct Pose {
  // Values are added up: the helpers below use +=, so several of them can be laid over each other
  // in one pose.
  float rot[kRoles][3];  // degrees about x (pitch, + nose down / limb back), y (+ left), z (+ roll right)
  V3 hips;               // offset of the hips from their rest place
};

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
bool EndsWith(const std::string& s, const char* tail) {
  size_t n = strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}
// Clamps before easing, so callers can pass a plain ramp such as (u - 0.15) / 0.5 and get 0 before
// it starts and 1 after it ends. A quarter of the way gives 0.156.
float Smooth(float x) {
  x = std::min(1.0f, std::max(0.0f, x));
  return x * x * (3 - 2 * x);
}

// What a motion does, read from its name.
enum Style {
  kIdle, kWalk, kRun, kStop, kTurn, kLook, kFlinch, kDie, kBite, kTailSwing, kRear, kEat, kLieDown, kLie,
  kGetUp, kJump, kFly, kStamp, kRage
};

Style StyleOf(const std::string& n, bool flyer) {
  // The first match wins, so narrower words are tested before the wider ones they contain:
  // TURN_AROUND and ATK_TURN before TURN, STOP before RUN. THREAT has to come before EAT, since
  // EAT is part of it. Check such overlaps before moving or adding a test.
  const bool start = Has(n, "_START"), end = Has(n, "_END");
  if (Has(n, "DIE") || Has(n, "DMG_L_") || Has(n, "FALL")) return kDie;
  // Resting motions split in three: START lies down; END, STAND or JUMP gets up; anything else
  // stays down. START is looked at first.
  if (Has(n, "SLEEP") || Has(n, "LIE_FLAT") || Has(n, "SIT") || Has(n, "DUST_BATHING") || Has(n, "WARM_EGG"))
    return start ? kLieDown : end || Has(n, "STAND") || Has(n, "JUMP") ? kGetUp : kLie;
  // Past deaths and rests, a flyer is taken to be in the air unless the name says LAND_IDLE or
  // PECK_DOWN. The tests below see a flyer's motion only with one of those words.
  if (flyer && !Has(n, "LAND_IDLE") && !Has(n, "PECK_DOWN")) return kFly;
  if (Has(n, "DMG")) return kFlinch;
  if (Has(n, "TAIL_ATK") || Has(n, "TAIL_STRIKE") || Has(n, "ATK_TURN") || Has(n, "BE_ATTACKED")) return kTailSwing;
  if (Has(n, "ATK_FOOT") || Has(n, "ATK_FEET")) return kStamp;
  if (Has(n, "RAGE")) return kRage;
  if (Has(n, "THREAT") || Has(n, "AGITATION") || Has(n, "SHOUT") || Has(n, "NECKUP")) return kRear;
  if (Has(n, "EAT") || Has(n, "PICKUP") || Has(n, "PECK")) return kEat;
  if (Has(n, "JUMP")) return kJump;
  // A charge is a strike only in its START or BEFORE motion; the plain charge goes on to the run
  // test, and its END or RETURN to the stop test.
  if (Has(n, "BITE") || Has(n, "SCRATCH") || Has(n, "FIGHT") || Has(n, "ATK") || Has(n, "LEAN_OVER") ||
      (Has(n, "CHARGE") && (start || Has(n, "BEFORE"))))
    return kBite;
  if (Has(n, "TURN_AROUND") || Has(n, "NOTICE")) return kLook;
  if (Has(n, "STOP") || Has(n, "CHARGE_END") || Has(n, "CHARGE_RETURN")) return kStop;
  if (Has(n, "RUN") || Has(n, "CHARGE") || Has(n, "DASH") || Has(n, "SHAKE")) return kRun;
  if (Has(n, "TURN")) return kTurn;
  if (Has(n, "WALK")) return kWalk;
  return kIdle;
}

// The legs' gait: phase p in turns, amplitude a (1 a full stride).
void Gait(Pose& q, const DinoShape& s, float p, float a, bool run) {
  // Degrees the thigh swings to either side at full amplitude; a quadruped's front legs use 80% of
  // it.
  const float swing = (run ? 38.0f : 26.0f) * a;
  for (int side = 0; side < 2; side++) {
    // The right leg runs half a turn behind the left.
    const float ph = 2 * kPi * (p + side * 0.5f);
    q.rot[Leg(side, 1)][0] += -swing * std::sin(ph);
    // Bends the knee only while the thigh travels forward, when the cosine is positive, so the
    // foot lifts on the way forward and the leg is straight when it pushes back.
    q.rot[Leg(side, 2)][0] += (run ? 40.0f : 25.0f) * a * std::max(0.0f, std::cos(ph));
    q.rot[Leg(side, 3)][0] += -10.0f * a * std::sin(ph);
    if (!s.biped && !s.flyer) {
      // Diagonal pairs: the front leg of a side moves with the other hind leg.
      const float fp = ph + kPi;
      q.rot[Arm(side, 1)][0] += -swing * 0.8f * std::sin(fp);
      q.rot[Arm(side, 2)][0] += -20.0f * a * std::max(0.0f, std::cos(fp));
    } else {
      // Arms that carry no weight swing lightly against the thigh of their own side.
      q.rot[Arm(side, 1)][0] += swing * 0.3f * std::sin(ph);
    }
  }
  // Two beats per turn, one for each step. The formula below only lowers the hips: a running trex
  // moves between 0 and 4.0 * 0.05 = 0.2 below its rest height.
  const float bob = std::cos(4 * kPi * p);
  q.hips.y += -s.hip * (run ? 0.05f : 0.025f) * a * (0.5f + 0.5f * bob);
  q.rot[kHips][1] += 4.0f * a * std::sin(2 * kPi * p);
  // Each joint lags the one before by 0.6 radians, so the sway travels down the tail as a wave.
  for (int i = 0; i < 5; i++) q.rot[kTail1 + i][1] += -5.0f * a * std::sin(2 * kPi * p - i * 0.6f);
  q.rot[kNeck1][0] += 3.0f * a * bob;
  if (run) q.rot[kHips][0] += s.biped ? 8.0f * a : 3.0f * a;
}

void Breathe(Pose& q, float t) {
  // Driven by the frame and not by the share of the motion, so a breath lasts 90 frames however
  // long the motion is. The neck takes back the chest's pitch, which keeps the head level.
  const float b = std::sin(2 * kPi * t / 90.0f);
  q.rot[kChest][0] += 1.5f * b;
  q.rot[kNeck1][0] += -1.5f * b;
  for (int i = 0; i < 5; i++) q.rot[kTail1 + i][1] += 2.5f * std::sin(2 * kPi * t / 150.0f - i * 0.5f);
}

// Lying on the belly: legs folded under, head low; k from 0 (standing) to 1.
void Lie(Pose& q, const DinoShape& s, float k) {
  // Brings the hips down to just over the trunk's half height, so the belly meets the ground: trex
  // goes from 4.0 to 1.575 at k = 1.
  q.hips.y += -(s.hip - s.girth * 1.05f) * k;
  for (int side = 0; side < 2; side++) {
    // The leg's three pitches, -70, +130 and -60, add up to zero, so the foot stays level while
    // the leg folds. Change one and another must make up for it.
    q.rot[Leg(side, 1)][0] += -70.0f * k;
    q.rot[Leg(side, 2)][0] += 130.0f * k;
    q.rot[Leg(side, 3)][0] += -60.0f * k;
    q.rot[Arm(side, 1)][0] += (s.biped ? 10.0f : 60.0f) * k;
    q.rot[Arm(side, 2)][0] += (s.biped ? 0.0f : -110.0f) * k;
  }
  q.rot[kNeck1][0] += 20.0f * k;
  q.rot[kHead][0] += 10.0f * k;
}

void Wings(Pose& q, float flap, float fold) {
  // flap is in degrees, positive raising both wings; fold goes from 0 spread to 1 folded. The sign
  // mirrors the turns for the right wing, which points along -x.
  for (int side = 0; side < 2; side++) {
    const float sign = side == 0 ? 1.0f : -1.0f;  // +z raises the left wing, -z the right
    q.rot[Arm(side, 1)][2] += sign * (flap - 50.0f * fold);
    q.rot[Arm(side, 1)][1] += sign * 60.0f * fold;
    q.rot[Arm(side, 2)][1] += sign * 90.0f * fold;
  }
}

// One pose at frame t, from 0 to frames, which must be above zero as it divides. Starting from
// exact zeros matters: DinoMotion drops the track of a bone whose angles stay 0 throughout.
Pose PoseAt(const DinoShape& s, const std::string& name, Style style, float t, float frames) {
  Pose q;
  memset(&q, 0, sizeof q);
  const float u = t / frames;
  // Looks at the end of the name only: _L gives 1, _R gives -1, otherwise 0. Some styles take 0 to
  // mean straight on, others fall back to a side.
  const float side = EndsWith(name, "_L") ? 1.0f : EndsWith(name, "_R") ? -1.0f : 0.0f;
  const float env = std::sin(kPi * u);  // 0 at both ends: loops and blends
  if (s.flyer && style != kFly) Wings(q, 0, 1);  // folded on the ground
  // Frames per stride, longer for higher hips: trex walks at 80 and runs at 40, while the small
  // oviraptor sits at the floors of 40 and 24.
  const float natural_walk = std::max(40.0f, 20.0f * s.hip), natural_run = std::max(24.0f, 10.0f * s.hip);
  // Rounds to whole strides, at least one, so the last frame meets the first. A 100 frame walk
  // with an 80 frame stride makes one stride, not 1.25.
  auto cycles = [&](float period) { return std::max(1.0f, std::round(frames / period)); };
  switch (style) {
    case kIdle:
      Breathe(q, t);
      if (EndsWith(name, "_B") || EndsWith(name, "_C")) {
        // A full sine over the motion, so _B looks left first and then right, and _C the other way
        // round. Neck and head take half each.
        const float look = (EndsWith(name, "_B") ? 35.0f : -35.0f) * std::sin(2 * kPi * u);
        q.rot[kNeck2][1] += look * 0.5f;
        q.rot[kHead][1] += look * 0.5f;
      }
      if (Has(name, "DMG_IDLE")) q.rot[kNeck1][0] += 15.0f, q.rot[kHead][0] += 10.0f;
      break;
    case kWalk:
      Gait(q, s, cycles(natural_walk) * u, Has(name, "DMG") ? 0.6f : 1.0f, false);
      if (Has(name, "DMG")) q.rot[kHips][2] += 6.0f, q.rot[kNeck1][0] += 12.0f;
      break;
    case kRun:
      Gait(q, s, cycles(natural_run) * u, 1.0f, true);
      if (Has(name, "TURN")) q.rot[kHips][2] += 10.0f * side, q.rot[kNeck1][1] += 20.0f * side;
      if (Has(name, "DMG")) q.rot[kChest][0] += -12.0f * env, q.rot[kHips][2] += 10.0f * env;
      if (s.flyer) Wings(q, 0, 1);
      break;
    case kStop:
      // One stride whose amplitude fades to nothing, so the motion ends in the rest pose.
      Gait(q, s, u, 1.0f - Smooth(u), Has(name, "RUN") || Has(name, "CHARGE") || Has(name, "DASH"));
      break;
    case kTurn: {
      Gait(q, s, cycles(natural_walk) * u, 0.5f, false);
      // START eases into the bend, END eases out, and any other turn holds it, so the three can
      // follow one another without a jump.
      const float bend = 25.0f * side * (Has(name, "_START") ? Smooth(u) : Has(name, "_END") ? 1 - Smooth(u) : 1);
      q.rot[kChest][1] += bend * 0.5f;
      q.rot[kNeck1][1] += bend;
      q.rot[kHead][1] += bend * 0.5f;
      for (int i = 0; i < 5; i++) q.rot[kTail1 + i][1] += bend * 0.5f;
      break;
    }
    case kLook: {
      // Turns in the first third, holds, and turns back in the last third.
      const float k = Smooth(std::min(1.0f, u * 3)) * Smooth(std::min(1.0f, (1 - u) * 3));
      // Without a side in the name the look goes left. The shares below add up to 1.25, so 70
      // becomes 87.5 degrees at the head.
      const float yaw = (side == 0 ? 1.0f : side) * (Has(name, "TURN_AROUND") ? 70.0f : 45.0f) * k;
      q.rot[kChest][1] += yaw * 0.2f;
      for (int i = 0; i < 3; i++) q.rot[kNeck1 + i][1] += yaw * 0.25f;
      q.rot[kHead][1] += yaw * 0.3f;
      q.rot[kJaw][0] += -20.0f * k;
      Breathe(q, t);
      break;
    }
    case kFlinch: {
      // The jolt peaks at u = 0.31 and is over at 0.625; the rest of the motion is still.
      const float k = std::sin(kPi * std::min(1.0f, u * 1.6f));
      const float roll = side != 0 ? side : (Has(name, "BACK") ? -1.0f : 1.0f);
      q.rot[kChest][0] += -14.0f * k;
      q.rot[kNeck1][0] += -18.0f * k;
      q.rot[kHead][1] += 25.0f * roll * k;
      q.rot[kHips][2] += 8.0f * roll * k;
      q.rot[kJaw][0] += -30.0f * k;
      if (Has(name, "FOOT")) q.rot[Leg(0, 1)][0] += -30.0f * k, q.rot[Leg(0, 2)][0] += 40.0f * k;
      if (s.flyer) Wings(q, 40.0f * k, Has(name, "FLY") ? 0 : 1);
      break;
    }
    case kDie: {
      // Stagger, then fall onto a side and lie still.
      const float fall = Smooth((u - 0.15f) / 0.5f);
      const float dir = side != 0 ? side : 1.0f;
      q.hips.y += -(s.hip - s.girth * 0.9f) * fall;
      q.rot[kHips][2] += 80.0f * dir * fall;
      q.rot[kChest][0] += -10.0f * std::sin(kPi * std::min(1.0f, u * 3));
      for (int i = 0; i < 3; i++) q.rot[kNeck1 + i][0] += 12.0f * fall;
      q.rot[kNeck1][2] += -20.0f * dir * fall;
      q.rot[kJaw][0] += -25.0f * fall;
      for (int i = 0; i < 5; i++) q.rot[kTail1 + i][0] += 4.0f * fall;
      for (int sd = 0; sd < 2; sd++) {
        q.rot[Leg(sd, 1)][0] += -25.0f * fall;
        q.rot[Leg(sd, 2)][0] += 30.0f * fall;
        q.rot[Arm(sd, 1)][0] += -20.0f * fall;
      }
      if (s.flyer) Wings(q, 20.0f * (1 - fall), fall);
      break;
    }
    case kBite: {
      // Wind up (head high), strike forward and down, recover.
      const float wind = Smooth(u / 0.35f) * (1 - Smooth((u - 0.35f) / 0.15f));
      const float strike = Smooth((u - 0.35f) / 0.15f) * (1 - Smooth((u - 0.6f) / 0.35f));
      q.rot[kChest][0] += -8.0f * wind + 10.0f * strike;
      q.rot[kNeck1][0] += -20.0f * wind + 25.0f * strike;
      q.rot[kHead][0] += -10.0f * wind + 15.0f * strike;
      q.rot[kJaw][0] += -35.0f * strike - 15.0f * wind;
      q.hips.z += s.body * 0.15f * strike;
      for (int sd = 0; sd < 2; sd++) q.rot[Arm(sd, 1)][0] += -50.0f * strike * (s.biped ? 1.0f : 0.2f);
      if (Has(name, "CHARGE") || Has(name, "FIGHT")) Gait(q, s, cycles(natural_run) * u, 0.5f, true);
      break;
    }
    case kTailSwing: {
      const float dir = side != 0 ? side : 1.0f;
      // A squared sine starts and stops without speed, unlike env. At its peak the five joints add
      // up to 70 degrees of swing.
      const float k = std::sin(kPi * u) * std::sin(kPi * u);
      for (int i = 0; i < 5; i++) q.rot[kTail1 + i][1] += 14.0f * dir * k;
      q.rot[kHips][1] += -12.0f * dir * k;
      q.rot[kNeck1][1] += 15.0f * dir * k;
      Gait(q, s, 2 * u, 0.4f, false);
      break;
    }
    case kRear: {
      const float k = env;
      q.rot[kChest][0] += -12.0f * k;
      q.rot[kNeck1][0] += -25.0f * k;
      q.rot[kHead][0] += -15.0f * k;
      // Shakes the jaw every 20 frames between 20% and 100% of its opening, 8 to 40 degrees at
      // full k.
      q.rot[kJaw][0] += -40.0f * k * (0.6f + 0.4f * std::sin(2 * kPi * t / 20.0f));
      if (!s.biped && !s.flyer) q.rot[Arm(0, 1)][0] += -25.0f * k * std::max(0.0f, std::sin(2 * kPi * t / 40.0f));
      break;
    }
    case kEat: {
      // START gets there at about 77% of the motion and holds, END does the reverse, and DURING
      // stays down, so the three join up. Other names dip and come back in a single motion.
      const float k = Has(name, "_START") ? Smooth(u * 1.3f) : Has(name, "_END") ? 1 - Smooth(u * 1.3f) : Has(name, "DURING") ? 1.0f : env;
      const float reach = s.neck_rise > 20 ? 50.0f : 30.0f;
      q.rot[kChest][0] += 10.0f * k;
      q.rot[kNeck1][0] += reach * 0.5f * k;
      q.rot[kNeck2][0] += reach * 0.3f * k;
      q.rot[kHead][0] += 25.0f * k;
      q.rot[kJaw][0] += -20.0f * k * (0.5f + 0.5f * std::sin(2 * kPi * t / 24.0f));
      if (s.biped) q.rot[kHips][0] += 20.0f * k, q.rot[Leg(0, 2)][0] += 15.0f * k, q.rot[Leg(1, 2)][0] += 15.0f * k;
      if (s.flyer) Wings(q, 0, 1);
      break;
    }
    case kLieDown:
      // Finished at about 83% of the motion, leaving a moment of lying still. Getting up runs the
      // same curve backwards.
      Lie(q, s, Smooth(u * 1.2f));
      break;
    case kLie:
      Lie(q, s, 1.0f);
      Breathe(q, t);
      if (Has(name, "DUST")) q.rot[kHips][2] += 25.0f * std::sin(2 * kPi * u);
      break;
    case kGetUp:
      Lie(q, s, 1.0f - Smooth(u * 1.2f));
      break;
    case kJump: {
      // The order of tests decides: a name with BEFORE or LANDING crouches and recovers, even if
      // it also has UP. The jump's height is not made here, as the hips are only ever lowered.
      float crouch = Has(name, "BEFORE") || Has(name, "LANDING") ? env : Has(name, "UP") ? 0.3f : 0.0f;
      float tuck = Has(name, "UP") ? 1.0f : Has(name, "DOWN") ? 0.4f : 0.0f;
      q.hips.y += -s.hip * 0.25f * crouch;
      for (int sd = 0; sd < 2; sd++) {
        q.rot[Leg(sd, 1)][0] += -35.0f * crouch - 50.0f * tuck;
        q.rot[Leg(sd, 2)][0] += 60.0f * crouch + 70.0f * tuck;
        q.rot[Arm(sd, 1)][0] += -40.0f * tuck;
      }
      q.rot[kHips][0] += -10.0f * tuck;
      for (int i = 0; i < 5; i++) q.rot[kTail1 + i][0] += -3.0f * tuck;
      break;
    }
    case kFly: {
      const bool fast = Has(name, "HSPEED") || (Has(name, "CHARGE") && !Has(name, "BEFORE"));
      const bool glide = Has(name, "AERIAL") || Has(name, "FLY_C");
      const float rate = fast ? 30.0f : glide ? 70.0f : 45.0f;
      const float flap = (fast ? 25.0f : glide ? 12.0f : 40.0f) * std::sin(2 * kPi * cycles(rate) * u);
      // A landing eases from 0 to 1, which lets the flapping die away while the wings fold and the
      // trailing legs come back down.
      const float land = Has(name, "LANDING") || Has(name, "TO_LAND") ? Smooth(u) : 0.0f;
      Wings(q, flap * (1 - land), land);
      for (int sd = 0; sd < 2; sd++) q.rot[Leg(sd, 1)][0] += 70.0f * (1 - land);
      q.hips.y += s.hip * 0.05f * std::sin(2 * kPi * cycles(rate) * u + 1.5f) * (1 - land);
      q.rot[kHips][2] += 20.0f * side * env;
      if (Has(name, "DMG")) q.rot[kHips][2] += (side != 0 ? side : 1) * 30.0f * env, q.rot[kNeck1][0] += -20.0f * env;
      if (Has(name, "PECK") || Has(name, "CHARGE_BEFORE")) q.rot[kNeck1][0] += 35.0f * env, q.rot[kJaw][0] += -25.0f * env;
      if (Has(name, "NOTICE") || Has(name, "TURN_AROUND")) q.rot[kNeck1][1] += 40.0f * (side != 0 ? side : 1) * env;
      break;
    }
    case kStamp: {
      // Rear on the hind legs and bring one front foot (or both) down.
      const bool up = Has(name, "_UP");
      // The _UP motion ends with k at 1, where the other one starts, so the foot is raised in one
      // and slammed down in the first third of the next.
      const float k = up ? Smooth(u * 1.3f) : 1 - Smooth(u * 3.0f);
      const bool both = Has(name, "FEET"), right = Has(name, "_R_");
      q.rot[kHips][0] += -12.0f * k;
      q.hips.y += s.hip * 0.1f * k;
      for (int sd = 0; sd < 2; sd++) {
        // Side 1 is the right. Without FEET one foot is lifted: the right if the name has _R_
        // inside it, otherwise the left.
        if (!both && (sd == 1) != right) continue;
        q.rot[Arm(sd, 1)][0] += -55.0f * k;
        q.rot[Arm(sd, 2)][0] += 40.0f * k;
      }
      q.rot[kNeck1][0] += -10.0f * k;
      break;
    }
    case kRage: {
      // Seven rearing stamps with the neck thrown up.
      const float k = Smooth(u * 8) * Smooth((1 - u) * 8);
      const float beat = 0.5f + 0.5f * std::cos(2 * kPi * 7 * u);
      q.rot[kHips][0] += -14.0f * k * beat;
      q.hips.y += s.hip * 0.12f * k * beat;
      for (int sd = 0; sd < 2; sd++) q.rot[Arm(sd, 1)][0] += -50.0f * k * beat, q.rot[Arm(sd, 2)][0] += 35.0f * k * beat;
      q.rot[kNeck1][0] += -20.0f * k;
      q.rot[kJaw][0] += -30.0f * k;
      break;
    }
  }
  return q;
}

zvKeyVector AngleKey(float frame, const float deg[3]) {
  zvKeyVector k;
  k.frame = frame;
  // Angles are stored as integers with 65536 to a full turn, hence 182.04 per degree, cut toward
  // zero: 10 degrees become 1820. PointKey stores floats in the same slots, so each kind of track
  // needs its own maker.
  for (int c = 0; c < 3; c++) k.value[c].i = static_cast<int32_t>(deg[c] * 182.04443f);
  return k;
}
zvKeyVector PointKey(float frame, V3 p) {
  zvKeyVector k;
  k.frame = frame;
  k.value[0].f = p.x;
  k.value[1].f = p.y;
  k.value[2].f = p.z;
  return k;
}

// The position is the form number that FormColours takes.
const char* const kFormSuffix[4] = {"", "_SUB", "_KING", "_RARE"};

int FormOf(const std::string& model) {
  int form = 0;
  // Starts at 1 because an empty suffix would match any name; a model without a known suffix keeps
  // form 0.
  for (int k = 1; k < 4; k++)
    if (EndsWith(model, kFormSuffix[k])) form = k;
  return form;
}

}  // namespace

std::vector<DinoModelFile> DinoModels(int kind) {
  std::vector<DinoModelFile> out;
  // An unknown kind gives an empty list and no error.
  if (kind < 0 || kind >= kEnemyKinds) return out;
  const DinoShape& s = kShapes[kind];
  // Built once: the forms of a kind share nodes and shape and differ only in colour.
  const Body body = BuildBody(kind);
  const char* const* models = kDinoKindAssets[kind].models;
  // The model list ends with a null pointer.
  for (int m = 0; models[m] != nullptr; m++) {
    DinoModelFile f;
    f.name = models[m];
    const int form = FormOf(f.name);
    std::string file = f.name;
    // Lower-cases ASCII letters for the file name only; f.name keeps its spelling.
    for (char& c : file) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    f.modelPath = "model/dino/" + file + ".bin";
    f.namePath = "model/dino/" + file + "_node_name.bin";
    f.object = BodyObject(body, FormColours(s, form));
    f.names = BodyNames(body);
    out.push_back(f);
  }
  return out;
}

bool DinoModelSkin(const std::string& model, float rgb[3]) {
  for (int kind = 0; kind < kEnemyKinds; kind++)
    for (const char* const* m = kDinoKindAssets[kind].models; *m != nullptr; m++) {
      // The full name must match, suffix included. If no kind has it, the function returns false
      // and leaves rgb untouched.
      if (model != *m) continue;
      const Rgb skin = FormColours(kShapes[kind], FormOf(model)).skin;
      rgb[0] = skin.r, rgb[1] = skin.g, rgb[2] = skin.b;
      return true;
    }
  return false;
}

std::vector<std::string> DinoNodeNames(int kind) {
  std::vector<std::string> names;
  if (kind < 0 || kind >= kEnemyKinds) return names;
  // The names come in node index order. The temporary Body lives until the loop ends, because the
  // loop's range refers to a member of it.
  for (const Node& n : BuildBody(kind).nodes) names.push_back(n.name);
  return names;
}

MotionDesc DinoMotion(int kind, const char* name, float frames) {
  const DinoShape& s = kShapes[kind];
  // Built again just as for the model, so that a role leads to the same node index in both. kind
  // must be valid here; unlike in DinoModels it is not checked.
  const Body body = BuildBody(kind);
  const std::string n = name;
  const Style style = StyleOf(n, s.flyer);
  MotionDesc m;
  m.flags = kZvMotionNode | kZvPlayLoop;
  m.start = 0;
  m.end = frames;
  m.frameRate = 60;
  std::vector<Pose> poses;
  std::vector<float> at;
  for (float f = 0; f < frames; f += kKeyStep) at.push_back(f);
  // The end always gets its own key, even off the step: 30 frames give 0, 4, and so on to 28, then
  // 30.
  at.push_back(frames);
  for (float f : at) poses.push_back(PoseAt(s, n, style, f, frames));
  // Starts after kRoot, which gets no track.
  for (int r = kHips; r < kRoles; r++) {
    bool moves = false;
    for (const Pose& q : poses)
      for (int c = 0; c < 3; c++) moves = moves || q.rot[r][c] != 0.0f;
    // A bone that never turns gets no track, which keeps the files small.
    if (!moves) continue;
    MotionTrackDesc t = TrackDesc(kZvChanRotXYZ, kZvKeyLinear, body.role[r], 0, frames);
    std::vector<zvKeyVector> keys;
    for (size_t i = 0; i < at.size(); i++) keys.push_back(AngleKey(at[i], poses[i].rot[r]));
    SetKeys(t, keys);
    m.tracks.push_back(t);
  }
  // Written for every motion, even when the offset stays zero.
  const int hips = body.role[kHips];
  // Keys hold the hips' full position, rest plus offset. The model space position serves as the
  // local one because the parent, the root, is at the origin.
  const V3 rest = body.nodes[hips].at;
  MotionTrackDesc t = TrackDesc(kZvChanTransXYZ, kZvKeyLinear, hips, 0, frames);
  std::vector<zvKeyVector> keys;
  for (size_t i = 0; i < at.size(); i++) keys.push_back(PointKey(at[i], rest + poses[i].hips));
  SetKeys(t, keys);
  m.tracks.push_back(t);
  return m;
}

std::string DinoMotionPath(const char* name) {
  std::string file = name;
  for (char& c : file) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return "motion/dino/" + file + ".bin";
}

// r is put straight in front of the paths, so it must end with a separator if it names a folder.
// The first failed write returns false; files written before it stay.
bool WriteDinoData(const std::string& r) {
  std::string models, motions;
  for (int kind = 0; kind < kEnemyKinds; kind++) {
    for (const DinoModelFile& f : DinoModels(kind)) {
      if (!WriteFileBytes(r + f.modelPath, ModelFileBytes(f.object)) ||
          !WriteFileBytes(r + f.namePath, NodeNameFileBytes(f.names)))
        return false;
      // Collects the list rows while writing, so that the lists name just the files that were
      // written.
      models += "{ \"" + f.name + "\", \"" + f.modelPath + "\", \"" + f.namePath + "\" },\n  ";
    }
    const DinoKindAssets& a = kDinoKindAssets[kind];
    for (uint32_t i = 0; i < a.motion_rows; i++) {
      const DinoMotionRow& row = a.motions[i];
      const std::string path = DinoMotionPath(row.name);
      if (!WriteFileBytes(r + path, MotionFileBytes(DinoMotion(kind, row.name, row.frames)))) return false;
      motions += "{ \"" + std::string(row.name) + "\", \"" + path + "\" },\n  ";
    }
  }
  // Every scene lists them: a scene loads its rows at once, where the boot
  // would take an update a row.
  for (int i = 0; i < kDemoSceneCount; i++) {
    const std::string dir = std::string("lua/scene/") + kDemoScenes[i] + "/";
    // Done last, after all the files exist, and the same rows go to every demo scene.
    if (!AddListRows(r, dir + "model_list.lua", dir + "motion_file.lua", models, motions)) return false;
  }
  return true;
}
