// Debug structure drawing and the small primitive drawer under it: the
// object's and nodes' bounds, coloured by their frustum test, and points,
// lines and triangles from vertex records with their own colour, material,
// texture and matrix state.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_object.h"

enum {
  kZvDebugSphereVertices = 120,  // 60 segments: circles in z = 0, x = 0, y = 0
  kZvDebugBoxVertices = 24,      // the cube's 12 edges
};

// The sphere table (built once, also by the library start-up) and the box.
void zvBuildDebugSphereTable();
const float (*zvDebugSphereTable())[3];
const float (*zvDebugBoxTable())[3];

// Colour-table entry of a frustum test result.
int32_t zvDebugResultColorIndex(uint32_t result);
// category 256 the root sphere colour; 512 entry index of the result table;
// 1024 entry index of the second table.
void zvSetDebugStructureColor(uint32_t category, int32_t index, const float rgba[4]);
void zvSetDebugStructureColor2(uint32_t category, int32_t index, const float rgba[4]);
const float* zvDebugStructureColor(uint32_t category, int32_t index);

// Mode 256: the object's bounding sphere in the root node's frame; other
// non-zero modes walk the nodes from their rest values and draw their
// bounds (0x100 root sphere, 0x200 node bounds, 0x8000 spheres only,
// 0x10000 culled nodes too). The stack must hold the hierarchy's depth.
void zvDrawObjectStructure(const zvObject* obj, const zvMatrix* modelview, zvMatStack* stack, uint32_t mode);

void zvDrawDebugBoundingSphere(const float centre[3], float radius, const zvMatrix* modelview);
void zvDrawDebugBox(const float centre[3], float hx, float hy, float hz, const zvMatrix* modelview);
void zvDrawDebugSphere(const float centre[3], float radius, const zvMatrix* matrix, const float colour[4],
                       int32_t blend);
void zvDrawDebugBoxAt(const float centre[3], float hx, float hy, float hz, const zvMatrix* matrix,
                      const float colour[4], int32_t blend);

// Primitive drawer. Vertex formats: 0 position; 1 position, normal; 2
// position, u32 colour 0xRRGGBBAA; 3 position, normal, texture coordinates;
// 4 position, colour, texture coordinates.
enum : int32_t {
  kZvPrimPos = 0,
  kZvPrimPosNormal = 1,
  kZvPrimPosColor = 2,
  kZvPrimPosNormalTex = 3,
  kZvPrimPosColorTex = 4,
};

void zvSetPrimitiveMaterial(const float colour[4], const float ambient[3], float specular);
void zvSetPrimitiveMaterialFull(const float colour[4], const float ambient[4], const float specular[4],
                                float shininess, const float emission[4]);
void zvSetPrimitiveMatrix(const zvMatrix* m);
void zvLoadModelviewMatrix(const zvMatrix* m);
void zvSetPrimitiveBlend(int32_t on);
void zvSetPrimitiveAlphaFunc(uint32_t func, float ref);
void zvSetPrimitiveDepthFunc(uint32_t func);
void zvSetPrimitiveDepthMask(uint8_t on);
void zvBeginPrimitives(int32_t format, int32_t blend, int32_t lighting);
// cull 0 none, 1 back faces, 2 front faces.
void zvBeginPrimitivesCull(int32_t format, int32_t blend, int32_t lighting, int32_t cull);
void zvBeginLinePrimitives(const float colour[4], int32_t blend);
void zvDrawPrimitives(uint32_t glMode, const void* records, int32_t count);
void zvDrawPrimitiveLines(int32_t strip, const void* records, int32_t count);
void zvDrawPrimitiveTriangles(int32_t strip, const void* records, int32_t count);
void zvDrawPrimitivePoints(const void* records, int32_t count);
void zvEndPrimitives();
