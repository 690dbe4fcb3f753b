// Hand-made collision for tests: triangles and wall segments installed as
// the current scene's meshes, or strip objects for the mesh builders.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/model_manager.h"
#include "render/stage_hit.h"

// Builds stage collision by hand, so that tests can query it without loading a stage. The two Make
// functions fill in every derived field of a triangle or wall, and the installers copy such
// elements, or triangles made from a strip object, into the model manager's meshes and then build
// the grid. Mesh 0 holds triangles and mesh 1 walls. The manager is shared by all tests: each
// installer clears it first, and a test that installs something should clear it again at its end.
inline CollisionTriangle MakeCollisionTriangle(zvVec a, zvVec b, zvVec c, uint32_t surface) {
  CollisionTriangle t;
  memset(&t, 0, sizeof t);
  t.v0 = a;
  t.v1 = b;
  t.v2 = c;
  t.e1 = {b.x - a.x, b.y - a.y, b.z - a.z};
  t.e2 = {c.x - a.x, c.y - a.y, c.z - a.z};
  t.e3 = {c.x - b.x, c.y - b.y, c.z - b.z};
  // The normal is e1 x e2 and is not scaled to length 1, so the vertex order decides which way the
  // triangle faces: (0,0,0), (0,0,4), (4,0,0) gives (0, 16, 0), facing up.
  t.n = {t.e1.y * t.e2.z - t.e1.z * t.e2.y, t.e1.z * t.e2.x - t.e1.x * t.e2.z, t.e1.x * t.e2.y - t.e1.y * t.e2.x};
  // The masks cover the triangle's extent in x and in z separately, so together they can name
  // cells that a slanted triangle does not touch.
  t.xCells = CollisionCellMask(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}));
  t.zCells = CollisionCellMask(std::min({a.z, b.z, c.z}), std::max({a.z, b.z, c.z}));
  t.surface = surface;
  return t;
}

// An up-facing square floor at height y from (x0, z0) to (x1, z1) as two triangles.
inline void AddFloor(std::vector<CollisionTriangle>* out, float x0, float z0, float x1, float z1, float y,
                     uint32_t surface) {
  // Both triangles are wound to face up, which holds only while x0 < x1 and z0 < z1.
  out->push_back(MakeCollisionTriangle({x0, y, z0}, {x0, y, z1}, {x1, y, z0}, surface));
  out->push_back(MakeCollisionTriangle({x1, y, z0}, {x0, y, z1}, {x1, y, z1}, surface));
}

// The normal is stored as given, neither scaled nor checked against the segment's direction; pass
// a unit vector towards the side the wall pushes to.
inline WallSegment MakeWallSegment(float x0, float z0, float x1, float z1, float nx, float nz, uint32_t surface) {
  WallSegment w;
  memset(&w, 0, sizeof w);
  w.x0 = x0;
  w.z0 = z0;
  w.x1 = x1;
  w.z1 = z1;
  w.dx = x1 - x0;
  w.dz = z1 - z0;
  w.nx = nx;
  w.nz = nz;
  w.length = sqrtf(w.dx * w.dx + w.dz * w.dz);
  w.xCells = CollisionCellMask(std::min(x0, x1), std::max(x0, x1));
  w.zCells = CollisionCellMask(std::min(z0, z1), std::max(z0, z1));
  w.surface = surface;
  return w;
}

// The copy comes from malloc because ClearStageCollision releases it with free, and it is made
// bytewise, so T must be a plain struct. An empty list gives null, to go with a count of 0.
template <typename T>
void* CopyElements(const std::vector<T>& v) {
  if (v.empty()) return nullptr;
  void* p = malloc(v.size() * sizeof(T));
  memcpy(p, v.data(), v.size() * sizeof(T));
  return p;
}

inline void ClearStageCollision() {
  ModelManager* m = GetModelManager();
  // Goes over every slot and not just those in use. Zeroing a slot after the free makes a second
  // call harmless.
  for (uint32_t i = 0; i < kMaxCollisionMeshes; i++) {
    free(m->collision[i].elements);
    memset(&m->collision[i], 0, sizeof m->collision[i]);
  }
  m->collisionCount = 0;
  // The grid was built from the meshes just released, so it has to go with them.
  FreeCollisionGrid();
}

// Mesh 0 the triangles, mesh 1 the walls, and the grid built.
inline void InstallStageCollision(const std::vector<CollisionTriangle>& tris, const std::vector<WallSegment>& walls) {
  ClearStageCollision();
  ModelManager* m = GetModelManager();
  m->collision[0].kind = kCollisionTriangles;
  m->collision[0].elements = CopyElements(tris);
  m->collision[0].elementCount = static_cast<uint32_t>(tris.size());
  m->collision[1].kind = kCollisionWalls;
  m->collision[1].elements = CopyElements(walls);
  m->collision[1].elementCount = static_cast<uint32_t>(walls.size());
  m->collisionCount = 2;
  // Comes last, since the grid is made from the kinds, elements and counts set above.
  BuildCollisionGrid();
}

// A strip object held in plain vectors: one primitive list per strip, one
// kind-1 material per strip with the given diffuse colour.
struct StripObject {
  zvObject object;
  zvVertexList vertices;
  zvVertexListEntry vertexEntry;
  // The vectors from here on own the data that the object's raw pointers lead to.
  std::vector<float> positions;
  std::vector<std::vector<uint16_t>> strips;
  std::vector<zvPrimList> lists;
  std::vector<zvPrimListEntry> listEntries;
  std::vector<zvColorBlock> colours;
  std::vector<zvMaterialKind1> kind1;
  std::vector<zvMaterial> materials;

  StripObject(std::vector<float> xyz, std::vector<std::vector<uint16_t>> s, std::vector<std::array<float, 3>> rgb)
      : positions(std::move(xyz)), strips(std::move(s)) {
    memset(&object, 0, sizeof object);
    memset(&vertices, 0, sizeof vertices);
    // Three floats make a vertex: 12 floats give 4 vertices and 48 bytes of data.
    vertices.vertexCount = static_cast<int32_t>(positions.size() / 3);
    vertices.dataSize = static_cast<uint32_t>(positions.size() * sizeof(float));
    vertices.data = positions.data();
    vertexEntry = {1, &vertices};
    // Sized in full before the loop, because the entries keep the addresses of list elements and
    // later growth would move them. The colours and materials below follow the same rule.
    lists.resize(strips.size());
    listEntries.resize(strips.size());
    for (size_t i = 0; i < strips.size(); i++) {
      memset(&lists[i], 0, sizeof lists[i]);
      // The size is in bytes, two for each index.
      lists[i].indexSize = static_cast<uint32_t>(strips[i].size() * 2);
      lists[i].indices = strips[i].data();
      listEntries[i] = {1, &lists[i]};
    }
    colours.resize(rgb.size());
    kind1.resize(rgb.size());
    materials.resize(rgb.size());
    for (size_t i = 0; i < rgb.size(); i++) {
      memset(&colours[i], 0, sizeof colours[i]);
      colours[i].diffuse[0] = rgb[i][0];
      colours[i].diffuse[1] = rgb[i][1];
      colours[i].diffuse[2] = rgb[i][2];
      colours[i].diffuse[3] = 1.0f;
      memset(&kind1[i], 0, sizeof kind1[i]);
      kind1[i].color = &colours[i];
      materials[i].kind = 1;
      materials[i].kind1 = &kind1[i];
    }
    object.materialCount = static_cast<int32_t>(materials.size());
    object.materials = materials.empty() ? nullptr : materials.data();
    object.vertexListCount = 1;
    object.vertexLists = &vertexEntry;
    object.primListCount = static_cast<int32_t>(lists.size());
    object.primLists = listEntries.empty() ? nullptr : listEntries.data();
  }
  // A copy's pointers would still lead into the object it was copied from.
  StripObject(const StripObject&) = delete;
};

// Mesh 0 built from a strip object (a stage's ground), no walls, and the grid.
inline void InstallGroundObject(const zvObject* ground) {
  ClearStageCollision();
  ModelManager* m = GetModelManager();
  m->collision[0].kind = kCollisionTriangles;
  BuildCollisionTriangles(&m->collision[0], ground);
  // The clear left this mesh without elements, so only its kind needs setting.
  m->collision[1].kind = kCollisionWalls;
  m->collisionCount = 2;
  BuildCollisionGrid();
}
