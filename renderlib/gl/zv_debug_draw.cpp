/*
 * Draws the bounding volumes of an object's nodes as wireframes, and holds the small primitive
 * drawer that they use. The node tree is walked with a matrix stack; a node's sphere or box is put
 * through the zvNodeClip test and the result picks the line colour. The primitive setters store
 * into g_prim, zvBeginPrimitives turns that into GL state, and zvDrawPrimitives reads its records
 * in the format given at begin, so the order is setters, begin, draw. The colour tables and g_prim
 * are file-wide and unlocked.
 */
#include "renderlib/gl/zv_debug_draw.h"

#include <cstring>

#include "renderlib/gl/zv_draw_waiting.h"
#include "renderlib/gl/zv_fog.h"
#include "renderlib/gl/zv_view.h"
#include "renderlib/gl/zv_texlist.h"
#include "renderlib/scene/zv_cull.h"
#include "renderlib/scene/zv_gl.h"
#include "renderlib/scene/zv_hierarchy.h"

namespace {

// Angles of the circle points: 18 degrees apart as binary angles.
constexpr float kDegreesToAngle = 182.04443f;

// Three circles of 20 segments with two end points each: 120 vertices for GL_LINES.
float g_sphere[kZvDebugSphereVertices][3];
bool g_sphereBuilt;

// Twelve edges as vertex pairs: four at z = -1, four at z = 1, then the four joining them. The
// half extents are 1, so scaling by a box's half extents gives its true size.
const float kBox[kZvDebugBoxVertices][3] = {
    {-1, -1, -1}, {1, -1, -1}, {1, -1, -1}, {1, 1, -1},  {1, 1, -1},  {-1, 1, -1}, {-1, 1, -1}, {-1, -1, -1},
    {-1, -1, 1},  {1, -1, 1},  {1, -1, 1},  {1, 1, 1},   {1, 1, 1},   {-1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},
    {-1, -1, -1}, {-1, -1, 1}, {1, -1, -1}, {1, -1, 1},  {1, 1, -1},  {1, 1, 1},   {-1, 1, -1}, {-1, 1, 1},
};

// Indexed by zvDebugResultColorIndex: green, magenta, yellow, white, cyan, red, black, until
// zvSetDebugStructureColor changes an entry.
float g_results[7][4] = {{0, 1, 0, 0.3f}, {1, 0, 1, 0.3f}, {1, 1, 0, 0.3f}, {1, 1, 1, 0.3f},
                         {0, 1, 1, 0.3f}, {1, 0, 0, 0.3f}, {0, 0, 0, 0.3f}};
float g_results2[7][4] = {{0, 1, 0, 0.3f}, {1, 0, 1, 0.3f}, {1, 1, 0, 0.3f}, {1, 1, 1, 0.3f},
                          {0, 1, 1, 0.3f}, {1, 0, 0, 0.3f}, {0, 0, 0, 0.3f}};
float g_root[4] = {1, 1, 1, 0.3f};

// Values kept between draws. A change reaches GL at the next zvBeginPrimitives; colour serves as
// the plain colour when unlit and as the diffuse material when lit.
struct PrimitiveState {
  zvMatrix matrix;
  float colour[4];
  float ambient[4], specular[4], emission[4];
  float shininess;
  int32_t format;
  int32_t blend;
  uint32_t alphaFunc;
  float alphaRef;
  uint32_t depthFunc;
  uint8_t depthMask;
};

PrimitiveState g_prim = {
    {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0.0f, 0, 1, GL_GREATER, 0.0f, GL_LEQUAL, 1};

// Bytes per record: 12 for a position, 24 with a normal, 32 with normal and texture coordinates;
// 16 for position and packed colour, 24 when texture coordinates follow.
const int32_t kFormatBytes[5] = {12, 24, 16, 32, 24};

enum : uint32_t {
  kOptRootSphere = 0x100,
  kOptNodeBounds = 0x200,
  kOptSpheresOnly = 0x8000,
  kOptCulledToo = 0x10000,
};

void Lines(const float (*points)[3], int32_t count, const zvMatrix* m, const float colour[4], int32_t blend) {
  // The matrix has to be stored before the begin call, which is what loads it into GL. It replaces
  // the caller's primitive matrix for good.
  zvSetPrimitiveMatrix(m);
  zvBeginLinePrimitives(colour, blend);
  zvDrawPrimitiveLines(0, points, count);
  zvEndPrimitives();
}

// Scale first, then the move to c, then m: with sx = 3 and c[0] = 10, a table x of 1 becomes 13
// before m applies. The local t lets out and m be the same matrix, as in zvDrawDebugSphere.
void TranslateScale(zvMatrix* out, const zvMatrix* m, const float c[3], float sx, float sy, float sz) {
  zvMatrix t;
  zvMatIdentity(&t);
  t.m[0] = sx, t.m[5] = sy, t.m[10] = sz;
  t.m[12] = c[0], t.m[13] = c[1], t.m[14] = c[2];
  zvMatMultiply(out, m, &t);
}

// The result may point at the caller's identity variable, so that must outlive its use.
const zvMatrix* OrIdentity(const zvMatrix* m, zvMatrix* identity) { return m ? m : zvMatIdentity(identity); }

void NodeBounds(const zvNode& n, const zvMatrix* m, uint32_t options) {
  // A box needs 0x200000 set, 0x400000 clear and no spheres-only option. Otherwise the node falls
  // back to its sphere, and a radius of 0 draws nothing.
  bool box = (n.flags & 0x200000) && !(n.flags & 0x400000) && !(options & kOptSpheresOnly);
  if (box)
    zvDrawDebugBox(n.boundCenter, n.boundHalf[0], n.boundHalf[1], n.boundHalf[2], m);
  else if (n.boundRadius != 0.0f)
    zvDrawDebugBoundingSphere(n.boundCenter, n.boundRadius, m);
}

// Depth-first over the child and sibling links; nodes with flag 0x10 are
// not tested, nor the subtrees of nodes with 0x20.
void Walk(const zvObject* obj, int32_t i, zvMatStack* stack, uint32_t options) {
  // Siblings are handled by the loop and children by recursion, so call depth follows the depth of
  // the tree, not the number of nodes.
  for (uint32_t c = static_cast<uint32_t>(i); c != kZvNoNode; c = obj->nodes[c].nextSibling) {
    const zvNode& n = obj->nodes[c];
    // Every node gets its own stack entry, and both ways out of the loop body pop it; a missed pop
    // would place the next sibling relative to this node instead of their parent.
    zvMatStackPush(stack, nullptr);
    zvMatrix* m = zvMatStackGetTop(stack);
    zvApplyNodeRest(m, &n, stack->base);
    // The node's own bounds are skipped along with its children, while its siblings are still
    // visited.
    if (n.flags & 0x20) {
      zvMatStackPop(stack);
      continue;
    }
    if ((options & kOptNodeBounds) && !(n.flags & 0x10)) NodeBounds(n, m, options);
    if (n.firstChild != kZvNoNode) Walk(obj, n.firstChild, stack, options);
    zvMatStackPop(stack);
  }
}

void DrawStructure(const zvObject* obj, const zvMatrix* modelview, zvMatStack* stack,
                   uint32_t mode) {
  if (mode == 0 || obj->nodeCount <= 0) return;
  zvMatrix identity;
  const zvMatrix* base = OrIdentity(modelview, &identity);
  // Whatever the caller had on the stack is discarded.
  zvMatStackReset(stack);
  zvMatStackSetTop(stack, base);
  if (mode == kOptRootSphere || (mode & kOptRootSphere)) {
    zvMatStackPush(stack, nullptr);
    // Node 0's rest matrix is applied because the object's centre and radius are used in that
    // node's space.
    zvApplyNodeRest(zvMatStackGetTop(stack), &obj->nodes[0], stack->base);
    zvMatrix m;
    TranslateScale(&m, zvMatStackGetTop(stack), obj->center, obj->radius, obj->radius, obj->radius);
    Lines(g_sphere, kZvDebugSphereVertices, &m, g_root, 1);
    zvMatStackPop(stack);
    // A mode of exactly 0x100 ends here; 0x300 goes on to the node bounds.
    if (mode == kOptRootSphere) return;
  }
  Walk(obj, 0, stack, mode);
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables and colours.

void zvBuildDebugSphereTable() {
  if (g_sphereBuilt) return;
  g_sphereBuilt = true;
  int v = 0;
  for (int circle = 0; circle < 3; circle++)
    for (int s = 0; s < 20; s++) {
      for (int e = 0; e < 2; e++) {
        // Neighbouring segments share a step, so the circle has no gaps. Angles are cut to whole
        // units, 65536 to a turn: step 1 is 18 * 182.04443 = 3276.8, stored as 3276, and step 20
        // is 65535.
        int step = s + e;
        // The third circle's half turn is 32767, as its angles are formed.
        zvAngle a = static_cast<zvAngle>(step == 10 && circle == 2 ? 32767 : static_cast<int32_t>(step * 18 * kDegreesToAngle));
        float sn, cs;
        zvSinCos(a, &sn, &cs);
        float* p = g_sphere[v++];
        // The circles lie in the xy, yz and zx planes.
        if (circle == 0) p[0] = cs, p[1] = sn, p[2] = 0;
        if (circle == 1) p[0] = 0, p[1] = cs, p[2] = sn;
        if (circle == 2) p[0] = sn, p[1] = 0, p[2] = cs;
      }
    }
}

const float (*zvDebugSphereTable())[3] {
  zvBuildDebugSphereTable();
  return g_sphere;
}

const float (*zvDebugBoxTable())[3] { return kBox; }

int32_t zvDebugResultColorIndex(uint32_t r) {
  // Bit 16 forces bit 1, so 16 and 17 both end up at index 2. Combinations without a case, such as
  // 3 or 18, share index 6.
  if (r & 16) r |= 1;
  switch (r) {
    case 0: return 0;
    case 1: return 1;
    case 2:
    case 34: return 3;
    case 4: return 5;
    case 17: return 2;
    case 32: return 4;
    default: return 6;
  }
}

void zvSetDebugStructureColor(uint32_t category, int32_t index, const float rgba[4]) {
  float* dst = nullptr;
  // The categories have the values of the root sphere and node bounds options, plus 1024. The root
  // colour ignores index; an unknown category or an index outside 0 to 6 changes nothing.
  if (category == 256) dst = g_root;
  if (category == 512 && index >= 0 && index < 7) dst = g_results[index];
  if (category == 1024 && index >= 0 && index < 7) dst = g_results2[index];
  if (dst) memcpy(dst, rgba, 4 * sizeof(float));
}

void zvSetDebugStructureColor2(uint32_t category, int32_t index, const float rgba[4]) {
  zvSetDebugStructureColor(category, index, rgba);
}

// Returns the live table entry, not a copy, so later colour changes show through the pointer. Null
// for an unknown category or index.
const float* zvDebugStructureColor(uint32_t category, int32_t index) {
  if (category == 256) return g_root;
  if (index < 0 || index >= 7) return nullptr;
  return category == 512 ? g_results[index] : category == 1024 ? g_results2[index] : nullptr;
}

// ---------------------------------------------------------------------------
// Structure drawing.

void zvDrawObjectStructure(const zvObject* obj, const zvMatrix* modelview, zvMatStack* stack, uint32_t mode) {
  DrawStructure(obj, modelview, stack, mode);
}

void zvDrawDebugBoundingSphere(const float centre[3], float radius, const zvMatrix* modelview) {
  zvMatrix identity;
  const zvMatrix* m = OrIdentity(modelview, &identity);
  // The test gets the radius already scaled, while the drawing call below gets it unscaled because
  // zvDrawDebugSphere scales it itself. With a matrix scale of 2 and radius 3 both work with 6.
  uint32_t result = zvNodeClip.sphere(centre, radius * zvGetMatrixMaxScale(m), m);
  zvDrawDebugSphere(centre, radius, m, g_results[zvDebugResultColorIndex(result)], 1);
}

void zvDrawDebugBox(const float centre[3], float hx, float hy, float hz, const zvMatrix* modelview) {
  zvMatrix identity;
  const zvMatrix* m = OrIdentity(modelview, &identity);
  uint32_t result = zvNodeClip.box(centre, hx, hy, hz, m);
  zvDrawDebugBoxAt(centre, hx, hy, hz, m, g_results[zvDebugResultColorIndex(result)], 1);
}

void zvDrawDebugSphere(const float centre[3], float radius, const zvMatrix* matrix, const float colour[4],
                       int32_t blend) {
  zvBuildDebugSphereTable();
  // Taking the largest axis scale keeps the sphere round under uneven scaling, at the size the
  // clip test used. Unlike in zvDrawDebugBoundingSphere, the matrix must not be null here.
  float r = radius * zvGetMatrixMaxScale(matrix);
  // The centre goes through the matrix; the circles stay unrotated.
  float c[3];
  for (int i = 0; i < 3; i++)
    c[i] = matrix->m[i] * centre[0] + matrix->m[4 + i] * centre[1] + matrix->m[8 + i] * centre[2] + matrix->m[12 + i];
  zvMatrix m;
  zvMatIdentity(&m);
  // c is already transformed, so the new matrix holds just a move and a uniform scale and stands
  // in for the whole modelview.
  TranslateScale(&m, &m, c, r, r, r);
  Lines(g_sphere, kZvDebugSphereVertices, &m, colour, blend);
}

void zvDrawDebugBoxAt(const float centre[3], float hx, float hy, float hz, const zvMatrix* matrix,
                      const float colour[4], int32_t blend) {
  zvMatrix m;
  // The full matrix is kept here, so the box turns and stretches with its node, unlike the sphere.
  TranslateScale(&m, matrix, centre, hx, hy, hz);
  Lines(kBox, kZvDebugBoxVertices, &m, colour, blend);
}

// ---------------------------------------------------------------------------
// Primitive drawer.

void zvSetPrimitiveMaterial(const float colour[4], const float ambient[3], float specular) {
  memcpy(g_prim.colour, colour, 4 * sizeof(float));
  // Three floats are read from ambient, and alpha is fixed at 1. Emission and shininess keep their
  // earlier values.
  memcpy(g_prim.ambient, ambient, 3 * sizeof(float));
  g_prim.ambient[3] = 1.0f;
  g_prim.specular[0] = g_prim.specular[1] = g_prim.specular[2] = specular;
  g_prim.specular[3] = 1.0f;
}

void zvSetPrimitiveMaterialFull(const float colour[4], const float ambient[4], const float specular[4],
                                float shininess, const float emission[4]) {
  memcpy(g_prim.colour, colour, 4 * sizeof(float));
  memcpy(g_prim.ambient, ambient, 4 * sizeof(float));
  memcpy(g_prim.specular, specular, 4 * sizeof(float));
  memcpy(g_prim.emission, emission, 4 * sizeof(float));
  g_prim.shininess = shininess;
}

// Stored by value, so the caller's matrix may be a local or a stack entry that is popped
// afterwards.
void zvSetPrimitiveMatrix(const zvMatrix* m) { g_prim.matrix = *m; }

void zvLoadModelviewMatrix(const zvMatrix* m) {
  zvGL.matrixMode(GL_MODELVIEW);
  zvGL.loadMatrixf(m->m);
}

void zvSetPrimitiveBlend(int32_t on) { g_prim.blend = on; }
void zvSetPrimitiveAlphaFunc(uint32_t func, float ref) {
  g_prim.alphaFunc = func;
  g_prim.alphaRef = ref;
}
void zvSetPrimitiveDepthFunc(uint32_t func) { g_prim.depthFunc = func; }
void zvSetPrimitiveDepthMask(uint8_t on) { g_prim.depthMask = on; }

// Sets the GL state for the draws that follow; the stored matrix, material and test settings must
// be in place before the call.
void zvBeginPrimitives(int32_t format, int32_t blend, int32_t lighting) {
  zvGL.shadeModel(GL_SMOOTH);
  zvGL.lightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  zvGL.enable(GL_ALPHA_TEST);
  zvGL.alphaFunc(g_prim.alphaFunc, g_prim.alphaRef);
  zvGL.enable(GL_DEPTH_TEST);
  zvGL.depthFunc(g_prim.depthFunc);
  zvGL.depthMask(g_prim.depthMask ? GL_TRUE : GL_FALSE);
  zvGL.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // zvDrawPrimitives passes pointers to client memory; with a buffer still bound, GL would read
  // them as offsets into it.
  zvGL.bindBuffer(GL_ARRAY_BUFFER, 0);
  zvGL.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  const GLuint attribs[4] = {1, 5, 6, 7};
  for (GLuint a : attribs) zvGL.disableVertexAttribArray(a);
  // An unknown format becomes 0, which also keeps the kFormatBytes lookup in range.
  g_prim.format = format < 0 || format > 4 ? 0 : format;
  zvGL.disableClientState(GL_COLOR_ARRAY);
  zvGL.disableClientState(GL_SECONDARY_COLOR_ARRAY);
  zvDisableTexCoordArrays();
  bool normals = g_prim.format == kZvPrimPosNormal || g_prim.format == kZvPrimPosNormalTex;
  // The packed colour formats are sent vertex by vertex between begin and end, so they leave the
  // vertex array off.
  bool arrays = g_prim.format == kZvPrimPos || normals;
  if (arrays)
    zvGL.enableClientState(GL_VERTEX_ARRAY);
  else
    zvGL.disableClientState(GL_VERTEX_ARRAY);
  if (normals)
    zvGL.enableClientState(GL_NORMAL_ARRAY);
  else
    zvGL.disableClientState(GL_NORMAL_ARRAY);
  // Position and normal records are textured too when the primitive texture is enabled, though
  // they carry no coordinates of their own.
  bool textured = g_prim.format == kZvPrimPosNormalTex || g_prim.format == kZvPrimPosColorTex ||
                  (g_prim.format == kZvPrimPosNormal && zvPrimitiveTextureEnabled());
  if (textured) {
    zvApplyPrimitiveTexture();
    zvGL.enable(GL_TEXTURE_2D);
  } else {
    zvGL.activeTexture(GL_TEXTURE0);
    zvGL.disable(GL_TEXTURE_2D);
  }
  // Blending needs both the argument and the stored switch, so zvSetPrimitiveBlend(0) turns it off
  // for callers that ask for it.
  if (blend == 1 && g_prim.blend) {
    zvGL.enable(GL_BLEND);
    zvGL.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    zvGL.blendEquation(GL_FUNC_ADD);
  } else {
    zvGL.disable(GL_BLEND);
  }
  zvApplyFog(zvFog.on);
  if (lighting == 0) {
    zvGL.disable(GL_LIGHTING);
    zvGL.color4fv(g_prim.colour);
  } else {
    zvGL.enable(GL_LIGHTING);
    // With colour material on, the current colour would override the material values set below.
    zvGL.disable(GL_COLOR_MATERIAL);
    zvGL.materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, g_prim.colour);
    zvGL.materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, g_prim.ambient);
    zvGL.materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, g_prim.specular);
    zvGL.materialfv(GL_FRONT_AND_BACK, GL_EMISSION, g_prim.emission);
    // Capped at the implementation's limit: 200 with a limit of 128 becomes 128. A negative value
    // is raised to 0 unless lighting is 2.
    float shininess = g_prim.shininess < zvView.caps.maxShininess ? g_prim.shininess : zvView.caps.maxShininess;
    zvGL.materialf(GL_FRONT_AND_BACK, GL_SHININESS, lighting == 2 ? shininess : (shininess < 0 ? 0 : shininess));
  }
  zvSelectPrimitiveShader(lighting != 0, textured, 0);
  // A matrix stored after this point waits for the next begin; zvLoadModelviewMatrix changes it at
  // once.
  zvLoadModelviewMatrix(&g_prim.matrix);
}

// Culling and polygon mode are left as they were by zvBeginPrimitives, so callers that depend on
// them start here. Cull 0 shows both sides, 2 drops front faces, other values drop back faces.
void zvBeginPrimitivesCull(int32_t format, int32_t blend, int32_t lighting, int32_t cull) {
  zvBeginPrimitives(format, blend, lighting);
  if (cull == 0) {
    zvGL.disable(GL_CULL_FACE);
  } else {
    zvGL.enable(GL_CULL_FACE);
    zvGL.cullFace(cull == 2 ? GL_FRONT : GL_BACK);
  }
  zvGL.polygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void zvBeginLinePrimitives(const float colour[4], int32_t blend) {
  zvBeginPrimitives(kZvPrimPos, blend, 0);
  zvGL.disable(GL_LIGHTING);
  // Replaces the colour that begin took from g_prim without altering the stored one.
  zvGL.color4fv(colour);
}

// The records must be packed in the format of the last begin call, since the stride and offsets
// come from it and nothing checks them.
void zvDrawPrimitives(uint32_t glMode, const void* records, int32_t count) {
  if (count <= 0) return;
  const uint8_t* r = static_cast<const uint8_t*>(records);
  int32_t stride = kFormatBytes[g_prim.format];
  switch (g_prim.format) {
    case kZvPrimPos:
      zvGL.vertexPointer(3, GL_FLOAT, stride, r);
      zvGL.drawArrays(glMode, 0, count);
      break;
    case kZvPrimPosNormal:
    case kZvPrimPosNormalTex:
      zvGL.vertexPointer(3, GL_FLOAT, stride, r);
      zvGL.normalPointer(GL_FLOAT, stride, r + 12);
      if (g_prim.format == kZvPrimPosNormalTex) {
        zvGL.clientActiveTexture(GL_TEXTURE0);
        // Begin switched the texture coordinate arrays off, so this one is enabled just around the
        // draw.
        zvGL.enableClientState(GL_TEXTURE_COORD_ARRAY);
        zvGL.texCoordPointer(2, GL_FLOAT, stride, r + 24);
      }
      zvGL.drawArrays(glMode, 0, count);
      if (g_prim.format == kZvPrimPosNormalTex) zvGL.disableClientState(GL_TEXTURE_COORD_ARRAY);
      break;
    default:
      zvGL.begin(glMode);
      for (int32_t i = 0; i < count; i++, r += stride) {
        uint32_t c;
        // Red is in the top byte of the 32-bit value: 0xFF800040 is red 255, green 128, blue 0,
        // alpha 64. Copying avoids any alignment demand on the records.
        memcpy(&c, r + 12, 4);
        zvGL.color4ub(static_cast<GLubyte>(c >> 24), static_cast<GLubyte>(c >> 16), static_cast<GLubyte>(c >> 8),
                      static_cast<GLubyte>(c));
        if (g_prim.format == kZvPrimPosColorTex) {
          float st[2];
          memcpy(st, r + 16, sizeof st);
          zvGL.texCoord2fv(st);
        }
        float p[3];
        memcpy(p, r, sizeof p);
        // The position goes last because glVertex emits the vertex with the colour and texture
        // coordinates current at that moment.
        zvGL.vertex3fv(p);
      }
      zvGL.end();
      break;
  }
}

void zvDrawPrimitiveLines(int32_t strip, const void* records, int32_t count) {
  // Without strip the vertices are taken in pairs: 6 give three separate lines, against five
  // joined ones as a strip.
  zvDrawPrimitives(strip ? GL_LINE_STRIP : GL_LINES, records, count);
}

void zvDrawPrimitiveTriangles(int32_t strip, const void* records, int32_t count) {
  // Six vertices give two separate triangles, or four as a strip.
  zvDrawPrimitives(strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, records, count);
}

void zvDrawPrimitivePoints(const void* records, int32_t count) { zvDrawPrimitives(GL_POINTS, records, count); }

// Restores nothing: the blend, depth, array and matrix state set at begin stays in force for
// whatever is drawn next.
void zvEndPrimitives() {}
