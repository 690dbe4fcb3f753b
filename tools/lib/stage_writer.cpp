/*
 * Turns the table of stage layouts into collision and scenery files for the demo stages. A layout
 * row becomes a mesh whose triangle strips are split by surface colour; the mesh is wrapped as a
 * one-node model object and written out, and Lua list files then name the results. Ground and
 * walls go to separate models, and the rock builder is shared between the ground mesh and a mesh
 * of its own. Scenery and motion rows are inserted into list files that may already exist, so the
 * scene's motion list has to be on disk before a stage with a moving sky is written.
 */
#include "tools/lib/stage_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include <GL/gl.h>

#include "render/stage_parts.h"
#include "tools/lib/bridge_deck.h"
#include "tools/lib/chunk_writer.h"
#include "tools/lib/demo_models.h"

namespace {

constexpr float kGroundHalf = kStageGroundHalf;
constexpr int kGroundQuads = 16;
constexpr int kWallSides = 16;
constexpr float kWallBottom = -5.0f, kWallTop = 10.0f;
constexpr float kPi = 3.14159265f;

// Surface colours (exact: the collision builder compares them).
#define GRASS {0.5f, 1.0f, 1.0f}   // footstep A
#define DIRT {1.0f, 0.5f, 1.0f}    // footstep B
#define BONUS {1.0f, 0.0f, 1.0f}   // the bonus stage's player floor
#define NONE {0.0f, 0.0f, 0.0f}
// The macros above expand to brace lists, because the table's colour fields need initialisers;
// these are arrays, because they are passed as pointers.
const float kWater[3] = {0.5f, 0.5f, 1.0f};
const float kRock[3] = {0.4f, 0.4f, 0.4f};  // no kind of its own
const float kWall[3] = {1.0f, 0.0f, 0.0f};
const float kBridge[3] = {1.0f, 0.5f, 0.0f};  // the bridge's planks

}  // namespace

// Across the straight way from the middle waypoint to the one at (40, 52).
const float kRuinWall[4] = {10.0f, 25.0f, 40.0f, 25.0f};
// The foot lies below the terrain along the wall: x is positive there, so the height formula gives
// no less than 0 for the layouts, and pond cells lie at -0.5.
const float kRuinWallBottom = -1.0f, kRuinWallTop = 4.0f;

// The colour pair is ground then paths, followed by the pond as x, z and radius, the rock as x and
// z, the wall radius, the hill height, the inner wall colour and the bridge flag. The first row
// thus has a pond of radius 18 at (-60, 60), a rock at (30, -30) and walls at 118.
const StageLayout kDemoStageLayouts[] = {
    {"jungle_a_01", 10, GRASS, DIRT, {-60, 60, 18}, {30, -30}, 118, 1.0f, NONE, false},
    {"jungle_a_02", 11, GRASS, DIRT, {60, 60, 15}, {-40, 20}, 116, 1.5f, NONE, false},
    {"jungle_a_03", 12, DIRT, GRASS, {0, 80, 20}, {50, 0}, 118, 2.0f, NONE, false},
    {"jungle_b_01", 13, GRASS, DIRT, {-70, -20, 16}, {20, 40}, 114, 1.0f, NONE, false},
    {"jungle_b_02", 14, DIRT, GRASS, {70, -30, 18}, {-20, -45}, 118, 2.5f, NONE, false},
    {"jungle_b_03", 15, GRASS, DIRT, {30, 75, 14}, {-50, 30}, 118, 1.2f, {1.0f, 1.0f, 1.0f}, false},
    {"meadow_01", 16, GRASS, GRASS, {-50, -70, 20}, {45, 45}, 118, 0.5f, NONE, false},
    {"meadow_02", 17, GRASS, DIRT, {75, 10, 16}, {-45, -10}, 116, 0.8f, {0.0f, 0.0f, 1.0f}, false},
    {"meadow_03", 18, DIRT, GRASS, {-20, -80, 18}, {10, 55}, 118, 0.6f, NONE, false},
    {"ruins_01", 19, DIRT, DIRT, {80, 70, 12}, {-30, 50}, 112, 0.3f, NONE, false},
    {"ruins_02", 20, DIRT, GRASS, {-80, 70, 14}, {35, -55}, 114, 0.4f, NONE, false},
    {"ruins_03", 21, GRASS, DIRT, {0, -85, 16}, {-55, -40}, 118, 0.2f, NONE, false},
    {"final_01", 22, DIRT, DIRT, {40, 85, 15}, {-25, -25}, 116, 1.8f, NONE, false},
    {"bonus_01", 100, GRASS, DIRT, {70, 70, 14}, {-35, 35}, 118, 0.0f, NONE, false},
    {"bonus_02", 101, BONUS, BONUS, {-70, 70, 14}, {35, 35}, 118, 0.0f, NONE, false},
    {"bonus_03", 102, GRASS, DIRT, {0, 90, 12}, {40, -20}, 118, 0.0f, NONE, true},
};
const int kDemoStageLayoutCount = sizeof kDemoStageLayouts / sizeof kDemoStageLayouts[0];

#undef GRASS
#undef DIRT
#undef BONUS
#undef NONE

namespace {

// Finds the strip of a colour or starts one, keeping strips and colours parallel. It returns an
// index because a later new strip may move the vector's elements, which would break a kept
// pointer. Equal colours share a strip: in meadow_01 the paths join the ground.
int StripFor(StageMesh* m, std::map<std::array<float, 3>, int>* byColour, const float* c) {
  std::array<float, 3> key = {c[0], c[1], c[2]};
  auto it = byColour->find(key);
  if (it != byColour->end()) return it->second;
  m->strips.emplace_back();
  m->colours.push_back(key);
  return (*byColour)[key] = static_cast<int>(m->strips.size() - 1);
}

// Indices are 16 bits wide, so a mesh can hold at most 65536 vertices. Quads don't share corners:
// the ground takes 16 x 16 x 4 = 1024 and the rock 9 more.
uint16_t AddVertex(StageMesh* m, float x, float y, float z) {
  m->positions.insert(m->positions.end(), {x, y, z});
  return static_cast<uint16_t>(m->positions.size() / 3 - 1);
}

// Appends a four-index strip (one quad, a b c d = two triangles) to a list,
// joined to what is there by repeated indices so that it starts at an even
// position and keeps its winding.
void AppendQuad(std::vector<uint16_t>* strip, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  // With 0 1 2 3 present, adding 4 5 6 7 gives 0 1 2 3 3 4 4 5 6 7. The triangles across the joint
  // repeat an index and so have no area, and the new quad starts at position 6. Each call adds 4
  // or 6 indices, which keeps the length even for the next one.
  if (!strip->empty()) {
    uint16_t last = strip->back();
    strip->insert(strip->end(), {last, a});
  }
  strip->insert(strip->end(), {a, b, c, d});
}

// Depends on the position alone, so neighbouring dry cells agree along their shared edge. The
// result stays within plus or minus hills, and a layout with hills 0 is flat.
float Height(const StageLayout& l, float x, float z) { return l.hills * sinf(x / 37.0f) * cosf(z / 53.0f); }

// The corners lie on the radius, so the flat sides come closer to the centre: at radius 118 the
// middle of a side is about 115.7 away. Side 0 runs from (118, 0) to about (109, 45.2).
void AppendRing(StageMesh* m, float radius, const float* colour, float top, std::map<std::array<float, 3>, int>* byColour) {
  int s = StripFor(m, byColour, colour);
  for (int i = 0; i < kWallSides; i++) {
    float a0 = 2.0f * kPi * static_cast<float>(i) / kWallSides;
    float a1 = 2.0f * kPi * static_cast<float>(i + 1) / kWallSides;
    float x0 = radius * cosf(a0), z0 = radius * sinf(a0), x1 = radius * cosf(a1), z1 = radius * sinf(a1);
    // The far end first, so the faces look into the ring.
    uint16_t b1 = AddVertex(m, x1, kWallBottom, z1), t1 = AddVertex(m, x1, top, z1);
    uint16_t b0 = AddVertex(m, x0, kWallBottom, z0), t0 = AddVertex(m, x0, top, z0);
    AppendQuad(&m->strips[s], b1, t1, b0, t0);
  }
}

// Declared early for StageGroundMesh; the body follows in the reopened unnamed namespace.
void AppendRock(StageMesh* m, std::map<std::array<float, 3>, int>* byColour, const StageLayout& l);

}  // namespace

// Each grid cell has a single colour, chosen before its vertices are made, because the colour
// decides the strip the quad joins.
StageMesh StageGroundMesh(const StageLayout& l, bool withRock) {
  StageMesh m;
  std::map<std::array<float, 3>, int> byColour;
  const float step = 2.0f * kGroundHalf / kGroundQuads;
  for (int i = 0; i < kGroundQuads; i++) {
    for (int j = 0; j < kGroundQuads; j++) {
      float x0 = -kGroundHalf + step * static_cast<float>(i), x1 = x0 + step;
      float z0 = -kGroundHalf + step * static_cast<float>(j), z1 = z0 + step;
      // The cell's centre is measured against the pond, so a cell is wholly water or wholly dry
      // and the shore follows the grid.
      float cx = (x0 + x1) * 0.5f - l.pond[0], cz = (z0 + z1) * 0.5f - l.pond[1];
      const float* colour = l.groundColour;
      bool water = cx * cx + cz * cz < l.pond[2] * l.pond[2];
      // Water wins where a path crosses the pond. Index 8 starts at coordinate 0, so a path is one
      // cell wide and lies on the positive side of the axis, not centred on it.
      if (water) colour = kWater;
      else if (i == kGroundQuads / 2 || j == kGroundQuads / 2) colour = l.pathColour;  // the cross of paths
      auto y = [&](float x, float z) { return water ? -0.5f : Height(l, x, z); };
      int s = StripFor(&m, &byColour, colour);
      // In the order a, b, c the first triangle runs along +z and then +x, which makes it face up.
      // Swapping b and c would turn the ground over.
      uint16_t a = AddVertex(&m, x0, y(x0, z0), z0), b = AddVertex(&m, x0, y(x0, z1), z1);
      uint16_t c = AddVertex(&m, x1, y(x1, z0), z0), d = AddVertex(&m, x1, y(x1, z1), z1);
      AppendQuad(&m.strips[s], a, b, c, d);
    }
  }
  if (withRock) AppendRock(&m, &byColour, l);
  return m;
}

StageMesh StageCollisionGroundMesh(const StageLayout& l) {
  StageMesh m = StageGroundMesh(l);
  if (!l.bridgeDeck) return m;
  // A strip of its own colour.
  m.strips.emplace_back();
  // Pushed directly, since the colour map was local to StageGroundMesh. Strip and colour must be
  // added together to stay parallel, and the new strip is then the last one, which the quad below
  // relies on.
  m.colours.push_back({kBridge[0], kBridge[1], kBridge[2]});
  const float x0 = -kBridgeDeckHalfLength, x1 = kBridgeDeckHalfLength;
  const float z0 = kBridgeDeckZ - kBridgeDeckHalfWidth, z1 = kBridgeDeckZ + kBridgeDeckHalfWidth;
  uint16_t a = AddVertex(&m, x0, kBridgeDeckY, z0), b = AddVertex(&m, x0, kBridgeDeckY, z1);
  uint16_t c = AddVertex(&m, x1, kBridgeDeckY, z0), d = AddVertex(&m, x1, kBridgeDeckY, z1);
  AppendQuad(&m.strips.back(), a, b, c, d);
  return m;
}

// Uses the same placement as the rock in the ground mesh, but with indices that start at 0.
StageMesh StageRockMesh(const StageLayout& l) {
  StageMesh m;
  std::map<std::array<float, 3>, int> byColour;
  AppendRock(&m, &byColour, l);
  return m;
}

namespace {

void AppendRock(StageMesh* mp, std::map<std::array<float, 3>, int>* byColourP, const StageLayout& l) {
  StageMesh& m = *mp;
  std::map<std::array<float, 3>, int>& byColour = *byColourP;
  // A four-sided pyramid, faces outward and up.
  int s = StripFor(&m, &byColour, kRock);
  // The apex is 6 above the terrain height at the rock's centre and the base 1 below it. With the
  // table's largest hills, 2.5, that height changes by less than 0.6 across the 5 units to a base
  // edge in x and z together, so the base corners stay buried.
  float rx = l.rock[0], rz = l.rock[1], ry = Height(l, rx, rz);
  uint16_t top = AddVertex(&m, rx, ry + 6.0f, rz);
  const float corner[4][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
  // The modulo joins the last corner back to the first. Only the four sides are built; the base
  // has no face.
  for (int k = 0; k < 4; k++) {
    const float* p = corner[k];
    const float* q = corner[(k + 1) % 4];
    uint16_t a = AddVertex(&m, rx + p[0], ry - 1.0f, rz + p[1]);
    uint16_t b = AddVertex(&m, rx + q[0], ry - 1.0f, rz + q[1]);
    // Triangle (a, top, b) faces out: a single triangle padded to a quad's parity.
    AppendQuad(&m.strips[s], a, top, b, b);
  }
}

}  // namespace

StageMesh StageWallMesh(const StageLayout& l) {
  StageMesh m;
  std::map<std::array<float, 3>, int> byColour;
  AppendRing(&m, l.wallRadius, kWall, kWallTop, &byColour);
  // Black means no inner ring. Only jungle_b_03 and meadow_02 have one, at radius 112 and 110, and
  // it reaches up to 1 instead of 10.
  const float* inner = l.innerWallColour;
  if (inner[0] != 0.0f || inner[1] != 0.0f || inner[2] != 0.0f)
    AppendRing(&m, l.wallRadius - 6.0f, inner, 1.0f, &byColour);
  const float* w = kRuinWall;
  // The ring above already made this colour's strip, so the ruin wall is joined to it. Its front
  // looks towards negative z, the side of the stage's middle.
  int s = StripFor(&m, &byColour, kWall);
  uint16_t a = AddVertex(&m, w[0], kRuinWallBottom, w[1]), b = AddVertex(&m, w[0], kRuinWallTop, w[1]);
  uint16_t c = AddVertex(&m, w[2], kRuinWallBottom, w[3]), d = AddVertex(&m, w[2], kRuinWallTop, w[3]);
  AppendQuad(&m.strips[s], a, b, c, d);
  return m;
}

// Adds one primitive list, one colour and one material per strip. Called in strip order on an
// empty object, as below, it gives all three the strip's own index.
void AddStageStrip(ObjectDesc* o, const StageMesh& mesh, size_t i) {
  PrimListDesc p;
  p.counts.push_back(static_cast<int32_t>(mesh.strips[i].size()));
  p.starts.push_back(0);
  AppendBytes(p.indices, mesh.strips[i].data(), mesh.strips[i].size());
  o->primLists.push_back(p);
  o->colors.push_back(ColorDesc(mesh.colours[i][0], mesh.colours[i][1], mesh.colours[i][2], 1.0f));
  MaterialDesc mat;
  mat.color = static_cast<int>(o->colors.size() - 1);
  mat.blend = 0;
  o->materials.push_back(mat);
}

ObjectDesc StageCollisionObject(const StageMesh& mesh) {
  ObjectDesc o;
  o.radius = 180.0f;
  o.blends.push_back(BlendDesc());
  VertexListDesc v;
  v.flags = kZvAttrPosition;
  v.vertexCount = static_cast<int32_t>(mesh.positions.size() / 3);
  // Three floats of 4 bytes make the stride of 12, matching the tightly packed positions.
  v.attribs.push_back({kZvAttrPosition, 3, GL_FLOAT, 12, 0});
  AppendBytes(v.data, mesh.positions.data(), mesh.positions.size());
  o.vertexLists.push_back(v);
  for (size_t i = 0; i < mesh.strips.size(); i++) AddStageStrip(&o, mesh, i);
  o.nodes.push_back(NodeDesc(kZvNoNode, kZvNoNode, kZvNoNode, 0, 0, 0, -1, 0));
  o.nodes[0].boundRadius = o.radius;
  return o;
}

// Both the file written and its row in the collision list take their path from here, so the two
// cannot drift apart.
std::string StageGroundPath(const StageLayout& l) { return std::string("model/stage/") + l.scene + "/ground_col.bin"; }
std::string StageWallPath(const StageLayout& l) { return std::string("model/stage/") + l.scene + "/wall_col.bin"; }

namespace {

// Puts rows in front of a list file's closing row; a missing file is first
// made from fallback (empty: a missing file fails).
bool InsertListRows(const std::string& path, const char* closing, const std::string& rows,
                    const std::string& fallback) {
  // The fallback is dropped as soon as the file opens, so an existing but empty file fails at the
  // search below instead of being refilled.
  std::string list = fallback;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    list.clear();
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) list.append(buf, n);
    fclose(f);
  }
  // The match is on exact text, spacing included, and the first hit is used. Without one the file
  // is left untouched.
  size_t end = list.find(std::string("{ \"") + closing + "\" }");
  if (end == std::string::npos) return false;
  // The closing row's indentation now precedes the first new row, which is why callers end each
  // row with a line break and two spaces. Rows already present are kept.
  list.insert(end, rows);
  return WriteFileBytes(path, std::vector<uint8_t>(list.begin(), list.end()));
}

// Adds the scenery rows in front of the closing row of the model list the
// scene files already hold (or of a list of their own).
bool WriteSceneryModels(const std::string& r, const StageLayout& l) {
  // Rows are collected first and the list is changed only after all the models are written, so a
  // failed model write leaves the list as it was.
  std::string rows;
  const std::vector<TextureDesc> groundTextures = StageGroundTextures();
  for (const StageModel& m : StageSceneryModels(l)) {
    if (!WriteFileBytes(r + StageModelPath(l, m.name),
                        ModelFileBytes(StageSceneryObject(m.mesh, m.textured, m.sky), m.textured ? &groundTextures : nullptr)))
      return false;
    if (m.textured && !WriteFileBytes(r + "model/stage/" + l.scene + "/ground.dds", StageGroundTextureBytes()))
      return false;
    rows += std::string("{ \"") + m.name + "\", \"" + StageModelPath(l, m.name) + "\", \"dummy\" },\n  ";
  }
  return InsertListRows(r + "lua/scene/" + l.scene + "/model_list.lua", "MDL_END", rows,
                        std::string("-- Models of ") + l.scene + ".\n\nmodel_list = {\n  { \"MDL_END\" },\n}\n");
}

// The sky turns slowly (the demo box's idle turn) under the part's motion
// name of the scene, when the scene has a row in the stage parts' table.
bool WriteSceneryMotions(const std::string& r, const StageLayout& l) {
  // A scene without a sky motion counts as success. Otherwise the empty fallback makes a missing
  // motion list an error.
  const char* sky = StagePartMotionName(l.scene, kStagePartSky);
  if (sky == nullptr) return true;
  return InsertListRows(r + "lua/scene/" + l.scene + "/motion_file.lua", "MOT_END",
                        std::string("{ \"") + sky + "\", \"" + kDemoBoxIdleMotionPath + "\" },\n  ", "");
}

}  // namespace

bool WriteDemoStages(const char* root) {
  std::string r = root;
  // An empty root stays empty, which makes the paths relative to the working directory.
  if (!r.empty() && r.back() != '/') r += '/';
  for (int i = 0; i < kDemoStageLayoutCount; i++) {
    const StageLayout& l = kDemoStageLayouts[i];
    // The ground row must come first, since a row's position is its mesh number. Unlike the model
    // and motion lists, this file is replaced whole.
    std::string list = std::string("-- Collision of ") + l.scene + ": mesh 0 the ground, mesh 1 the walls.\n\n" +
                       "colision_list = {\n  { \"" + l.scene + "_ground\", \"" + StageGroundPath(l) + "\" },\n" +
                       "  { \"" + l.scene + "_wall\", \"" + StageWallPath(l) + "\" },\n  { \"COLISION_END\" },\n}\n";
    std::vector<uint8_t> text(list.begin(), list.end());
    if (!WriteFileBytes(r + StageGroundPath(l), ModelFileBytes(StageCollisionObject(StageCollisionGroundMesh(l)))) ||
        !WriteFileBytes(r + StageWallPath(l), ModelFileBytes(StageCollisionObject(StageWallMesh(l)))) ||
        !WriteFileBytes(r + "lua/scene/" + l.scene + "/colision_file.lua", text))
      return false;
    // The first failure ends the run; files of earlier stages stay on disk.
    if (!WriteSceneryModels(r, l) || !WriteSceneryMotions(r, l)) return false;
  }
  return true;
}
