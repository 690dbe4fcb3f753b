// The demo stages' scenery models (see stage_writer.h).
#include <GL/gl.h>

#include <cmath>
#include <cctype>
#include <cstring>
#include <utility>

#include "tools/lib/dds_writer.h"
#include "tools/lib/stage_writer.h"

namespace {

constexpr float kPi = 3.14159265f;

struct SceneryLook {
  const char* prefix;
  float grass[3], dirt[3], sky[3], hills[3];
};
// Each family has its own palette; the stages of a family differ by layout
// and by a small shift of the palette.
const SceneryLook kLooks[] = {
    {"jungle", {0.15f, 0.45f, 0.12f}, {0.40f, 0.28f, 0.15f}, {0.45f, 0.65f, 0.55f}, {0.10f, 0.30f, 0.12f}},
    {"meadow", {0.45f, 0.75f, 0.30f}, {0.65f, 0.55f, 0.35f}, {0.50f, 0.70f, 0.95f}, {0.35f, 0.55f, 0.30f}},
    {"ruins", {0.55f, 0.55f, 0.35f}, {0.70f, 0.60f, 0.45f}, {0.70f, 0.75f, 0.85f}, {0.55f, 0.45f, 0.35f}},
    {"bonus", {0.80f, 0.55f, 0.80f}, {0.85f, 0.80f, 0.50f}, {0.60f, 0.85f, 1.00f}, {0.50f, 0.40f, 0.65f}},
    {"final", {0.50f, 0.35f, 0.25f}, {0.60f, 0.30f, 0.20f}, {0.45f, 0.35f, 0.55f}, {0.35f, 0.20f, 0.18f}},
};
const float kWaterLook[3] = {0.20f, 0.40f, 0.80f};
const float kRockLook[3] = {0.45f, 0.43f, 0.40f};

const SceneryLook& LookOf(const char* scene) {
  for (const SceneryLook& l : kLooks)
    if (strncmp(scene, l.prefix, strlen(l.prefix)) == 0) return l;
  return kLooks[0];
}

// The last digit of the scene shifts the palette a little.
std::array<float, 3> Shade(const float* c, const StageLayout& l) {
  size_t n = strlen(l.scene);
  float shift = n > 0 ? static_cast<float>(l.scene[n - 1] - '1') * 0.07f : 0.0f;
  return {fminf(c[0] + shift, 1.0f), fminf(c[1] - shift * 0.5f, 1.0f), fminf(c[2] + shift * 0.5f, 1.0f)};
}

bool Same(const std::array<float, 3>& a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Surface colours to what the player sees.
void Repaint(StageMesh* m, const StageLayout& l) {
  const SceneryLook& look = LookOf(l.scene);
  for (std::array<float, 3>& c : m->colours) {
    if (c[0] == 0.5f && c[1] == 0.5f && c[2] == 1.0f)
      c = {kWaterLook[0], kWaterLook[1], kWaterLook[2]};
    else if (Same(c, l.groundColour))
      c = Shade(look.grass, l);
    else if (Same(c, l.pathColour))
      c = Shade(look.dirt, l);
    else
      c = {kRockLook[0], kRockLook[1], kRockLook[2]};
  }
}

uint16_t Vertex(StageMesh* m, float x, float y, float z) {
  m->positions.insert(m->positions.end(), {x, y, z});
  return static_cast<uint16_t>(m->positions.size() / 3 - 1);
}

void Quad(std::vector<uint16_t>* s, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  if (!s->empty()) s->insert(s->end(), {s->back(), a});
  s->insert(s->end(), {a, b, c, d});
}

// An inward-facing band of sides quads between radius r at heights y0 and
// y1(i), the top heights varying by side.
StageMesh Band(int sides, float r, float y0, float y1, float wave, const float* colour) {
  StageMesh m;
  m.strips.emplace_back();
  m.colours.push_back({colour[0], colour[1], colour[2]});
  for (int i = 0; i < sides; i++) {
    float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
    float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
    float h0 = y1 + wave * sinf(static_cast<float>(i) * 1.7f), h1 = y1 + wave * sinf(static_cast<float>(i + 1) * 1.7f);
    uint16_t b1 = Vertex(&m, r * cosf(a1), y0, r * sinf(a1)), t1 = Vertex(&m, r * cosf(a1), h1, r * sinf(a1));
    uint16_t b0 = Vertex(&m, r * cosf(a0), y0, r * sinf(a0)), t0 = Vertex(&m, r * cosf(a0), h0, r * sinf(a0));
    Quad(&m.strips[0], b1, t1, b0, t0);
  }
  return m;
}

// A flat ring, facing up, from radius r0 to r1 at height y: a strip of its
// own colour.
void AddFloorRing(StageMesh* m, int sides, float r0, float r1, float y, const float* colour) {
  m->strips.emplace_back();
  m->colours.push_back({colour[0], colour[1], colour[2]});
  std::vector<uint16_t>* s = &m->strips.back();
  for (int i = 0; i < sides; i++) {
    float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
    float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
    uint16_t o0 = Vertex(m, r1 * cosf(a0), y, r1 * sinf(a0)), i0 = Vertex(m, r0 * cosf(a0), y, r0 * sinf(a0));
    uint16_t o1 = Vertex(m, r1 * cosf(a1), y, r1 * sinf(a1)), i1 = Vertex(m, r0 * cosf(a1), y, r0 * sinf(a1));
    Quad(s, o0, i0, o1, i1);
  }
}

// The hills, with a plain running out to them under the ground's edge:
// past the ground's square nothing else stands between the eye and the
// bare background. The plain starts inside the square's edge, below the
// lowest ground and the pond's bed, so it shows only past the edge.
StageMesh Distant(const StageLayout& l) {
  std::array<float, 3> hills = Shade(LookOf(l.scene).hills, l);
  StageMesh m = Band(24, 320.0f, -10.0f, 45.0f, 20.0f, hills.data());
  AddFloorRing(&m, 24, kStageGroundHalf - 4.0f, 321.0f, -l.hills - 1.0f, hills.data());
  return m;
}

StageMesh Sky(const StageLayout& l) {
  std::array<float, 3> c = Shade(LookOf(l.scene).sky, l);
  StageMesh m = Band(12, 900.0f, -100.0f, 500.0f, 0.0f, c.data());
  // The lid: a fan from the middle, faces down into the dome.
  uint16_t mid = Vertex(&m, 0, 600, 0);
  for (int i = 0; i < 12; i++) {
    float a0 = 2 * kPi * static_cast<float>(i) / 12.0f, a1 = 2 * kPi * static_cast<float>(i + 1) / 12.0f;
    uint16_t p = Vertex(&m, 900 * cosf(a0), 500, 900 * sinf(a0)), q = Vertex(&m, 900 * cosf(a1), 500, 900 * sinf(a1));
    Quad(&m.strips[0], p, mid, q, q);
  }
  return m;
}

StageMesh Water(const StageLayout& l) {
  StageMesh m;
  m.strips.emplace_back();
  m.colours.push_back({0.55f, 0.75f, 1.0f});
  float cx = l.pond[0], cz = l.pond[1], r = l.pond[2] + 2.0f;
  uint16_t mid = Vertex(&m, cx, 0.05f, cz);
  for (int i = 0; i < 16; i++) {
    float a0 = 2 * kPi * static_cast<float>(i) / 16.0f, a1 = 2 * kPi * static_cast<float>(i + 1) / 16.0f;
    uint16_t p = Vertex(&m, cx + r * cosf(a0), 0.05f, cz + r * sinf(a0));
    uint16_t q = Vertex(&m, cx + r * cosf(a1), 0.05f, cz + r * sinf(a1));
    // Counter-clockwise seen from above, so the face and its normal look
    // up: the other way round the back-face culling drops the whole pond.
    Quad(&m.strips[0], p, mid, q, q);
  }
  return m;
}

// Per-vertex normals from the faces each vertex belongs to, in strip winding.
std::vector<float> Normals(const StageMesh& m) {
  std::vector<float> n(m.positions.size(), 0.0f);
  const float* X = m.positions.data();
  for (const std::vector<uint16_t>& s : m.strips) {
    for (size_t k = 0; k + 2 < s.size(); k++) {
      uint16_t i0 = s[k], i1 = s[k + 1], i2 = s[k + 2];
      if (i0 == i1 || i1 == i2 || i0 == i2) continue;
      if (k % 2) std::swap(i1, i2);
      float e1[3], e2[3];
      for (int a = 0; a < 3; a++) {
        e1[a] = X[i1 * 3 + a] - X[i0 * 3 + a];
        e2[a] = X[i2 * 3 + a] - X[i0 * 3 + a];
      }
      float f[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      for (uint16_t v : {i0, i1, i2})
        for (int a = 0; a < 3; a++) n[v * 3 + a] += f[a];
    }
  }
  for (size_t v = 0; v < n.size(); v += 3) {
    float len = sqrtf(n[v] * n[v] + n[v + 1] * n[v + 1] + n[v + 2] * n[v + 2]);
    if (len > 0) {
      n[v] /= len;
      n[v + 1] /= len;
      n[v + 2] /= len;
    } else {
      n[v + 1] = 1.0f;
    }
  }
  return n;
}

}  // namespace

std::vector<StageModel> StageSceneryModels(const StageLayout& l) {
  StageMesh base = StageGroundMesh(l, false);
  Repaint(&base, l);
  StageMesh rock = StageRockMesh(l);
  Repaint(&rock, l);
  // The ruin wall, seen from both sides.
  const float* w = kRuinWall;
  uint16_t a = Vertex(&rock, w[0], kRuinWallBottom, w[1]), b = Vertex(&rock, w[0], kRuinWallTop, w[1]);
  uint16_t c = Vertex(&rock, w[2], kRuinWallBottom, w[3]), d = Vertex(&rock, w[2], kRuinWallTop, w[3]);
  uint16_t a2 = Vertex(&rock, w[0], kRuinWallBottom, w[1]), b2 = Vertex(&rock, w[0], kRuinWallTop, w[1]);
  uint16_t c2 = Vertex(&rock, w[2], kRuinWallBottom, w[3]), d2 = Vertex(&rock, w[2], kRuinWallTop, w[3]);
  Quad(&rock.strips[0], a, b, c, d);
  Quad(&rock.strips[0], c2, d2, a2, b2);
  return {{"STAGE_BASE", base, true, false},
          {"STAGE_SOBJ", rock, false, false},
          {"STAGE_DISTANT", Distant(l), false, false},
          {"STAGE_SKY", Sky(l), false, true},
          {"STAGE_EFFECT", Water(l), false, false}};
}

std::vector<TextureDesc> StageGroundTextures() {
  TextureDesc t;
  t.file = "ground.dds";
  return {t};
}

std::vector<uint8_t> StageGroundTextureBytes() {
  DdsImage img = MakeDdsImage(64, 64, 0xFFFFFFFF);
  for (uint32_t y = 0; y < img.height; y++)
    for (uint32_t x = 0; x < img.width; x++) {
      // Two octaves of hashed cells: blotches of 8 and speckles of 2 texels.
      auto hash = [](uint32_t a, uint32_t b) {
        uint32_t h = a * 73856093u ^ b * 19349663u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        return (h ^ (h >> 15)) & 0xFFu;
      };
      uint32_t v = 170 + (hash(x / 8, y / 8) * 50 + hash(x / 2 + 100, y / 2) * 35) / 255;
      uint8_t* p = img.At(x, y);
      p[0] = p[1] = p[2] = static_cast<uint8_t>(v);
      p[3] = 0xFF;
    }
  return WriteDdsPlain(img, 7, 0);
}

ObjectDesc StageSceneryObject(const StageMesh& mesh, bool textured, bool sky) {
  ObjectDesc o;
  float r2 = 0;
  for (size_t i = 0; i < mesh.positions.size(); i += 3)
    r2 = fmaxf(r2, mesh.positions[i] * mesh.positions[i] + mesh.positions[i + 1] * mesh.positions[i + 1] +
                       mesh.positions[i + 2] * mesh.positions[i + 2]);
  o.radius = sqrtf(r2);
  o.blends.push_back(BlendDesc());
  std::vector<float> normals = Normals(mesh);
  VertexListDesc v;
  const int32_t stride = textured ? 32 : 24;
  v.flags = kZvAttrPosition | kZvAttrNormal;
  if (textured) v.flags |= kZvAttrTexCoord0;
  v.vertexCount = static_cast<int32_t>(mesh.positions.size() / 3);
  v.attribs = {{kZvAttrPosition, 3, GL_FLOAT, stride, 0}, {kZvAttrNormal, 3, GL_FLOAT, stride, 12}};
  if (textured) v.attribs.push_back({kZvAttrTexCoord0, 2, GL_FLOAT, stride, 24});
  for (size_t i = 0; i < mesh.positions.size(); i += 3) {
    AppendBytes(v.data, &mesh.positions[i], 3);
    AppendBytes(v.data, &normals[i], 3);
    const float uv[2] = {mesh.positions[i] / 8.0f, mesh.positions[i + 2] / 8.0f};
    if (textured) AppendBytes(v.data, uv, 2);
  }
  o.vertexLists.push_back(v);
  MeshSetDesc set;
  set.flags = 0x101;  // opaque pass, drawn with the node matrix
  for (size_t i = 0; i < mesh.strips.size(); i++) {
    AddStageStrip(&o, mesh, i);
    if (sky) {
      // The sky glows its own colour whatever the lights.
      zvColorBlock& c = o.colors.back();
      memcpy(c.emission, c.diffuse, sizeof c.emission);
      memset(c.ambient, 0, sizeof c.ambient);
      memset(c.diffuse, 0, 3 * sizeof(float));
      memset(c.specular, 0, sizeof c.specular);
    }
    if (textured) {
      TexEntry1Desc t;
      t.entry.coordFlags = 0x100;  // coordinate set 0
      t.entry.texture = 0;
      t.entry.envMode = 0x2100;  // GL_MODULATE: the surface colour tints the detail
      t.entry.scaleU = t.entry.scaleV = 1;
      t.entry.wrapS = t.entry.wrapT = 0x2901;  // GL_REPEAT
      o.materials.back().tex1.push_back(t);
    }
    set.meshes.push_back(MeshDesc(0, 0, static_cast<int32_t>(i), 0, static_cast<int32_t>(i)));
    set.order.push_back(static_cast<int32_t>(i));
  }
  o.nodes.push_back(NodeDesc(kZvNoNode, kZvNoNode, kZvNoNode, 0, 0, 0, -1, 0x8));
  o.nodes[0].boundRadius = o.radius;
  o.meshSets.push_back(set);
  return o;
}

std::string StageModelPath(const StageLayout& l, const char* name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return std::string("model/stage/") + l.scene + "/" + lower + ".bin";
}
