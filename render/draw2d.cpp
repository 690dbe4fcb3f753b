#include "render/draw2d.h"

#include <GL/gl.h>

#include "cabinet/gun_input.h"
#include "framework/game_param.h"
#include "render/angle.h"
#include "render/credit_queue.h"
#include "render/dds_texture.h"
#include "render/render_init.h"
#include "render/scene_fence.h"
#include "renderlib/scene/zv_math.h"

namespace {
const float kWholeUV[8] = {0, 0, 1, 0, 0, 1, 1, 1};
constexpr float kQuadDepth = 1.0f;

struct Draw2DWork {
  GLuint white;  // 1 x 1 white texel: what the steady forms sample for no texture
  bool steady;   // between Begin2DSteadyTexturing and its end
};
Draw2DWork g2d = {0, false};

// Made on first use (again should the context have lost it).
GLuint WhiteTexture() {
  if (g2d.white == 0 || !glIsTexture(g2d.white)) {
    const uint8_t texel[4] = {255, 255, 255, 255};
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &g2d.white);
    glBindTexture(GL_TEXTURE_2D, g2d.white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  }
  return g2d.white;
}

// Texturing with the texture `name`, or none (0): off outside a steady run,
// the white texel inside one. Mesa skips an enable or a bind that changes
// nothing.
void UseTexture(GLuint name) {
  if (name == 0 && !g2d.steady) {
    glDisable(GL_TEXTURE_2D);
    return;
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, name != 0 ? name : WhiteTexture());
}

void Colour(uint32_t c, float scale = 1.0f) {
  glColor4f(static_cast<float>(c >> 24) / 255.0f * scale, static_cast<float>((c >> 16) & 0xFF) / 255.0f * scale,
            static_cast<float>((c >> 8) & 0xFF) / 255.0f * scale, static_cast<float>(c & 0xFF) / 255.0f * scale);
}

// uv and points in the order TL, TR, BR, BL; texturing as bound, then off.
// Every textured quad lies at depth 1.0, where the shapes and the text are
// drawn too, so that under the 2D state's less-or-equal test a later 2D
// draw over it still shows.
void TexturedQuad(const float points[8], const float uv[8], uint32_t colour) {
  SceneFenceNoteDraw();
  glBegin(GL_QUADS);
  Colour(colour);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2f(uv[2 * i], uv[2 * i + 1]);
    glVertex3f(points[2 * i], points[2 * i + 1], kQuadDepth);
  }
  glEnd();
  UseTexture(0);
}

void Quad(float x0, float y0, float x1, float y1, float z, uint32_t colour) {
  SceneFenceNoteDraw();
  glBegin(GL_QUADS);
  Colour(colour);
  glVertex3f(x0, y0, z);
  glVertex3f(x1, y0, z);
  glVertex3f(x1, y1, z);
  glVertex3f(x0, y1, z);
  glEnd();
}

// Line loop through n points, the GL line width kept.
void Loop(const float* xy, int n, float z, float line_width, uint32_t colour, float scale) {
  GLfloat old = 1.0f;
  glGetFloatv(GL_LINE_WIDTH, &old);
  glLineWidth(line_width);
  SceneFenceNoteDraw();
  glBegin(GL_LINE_LOOP);
  Colour(colour, scale);
  for (int i = 0; i < n; ++i) glVertex3f(xy[2 * i], xy[2 * i + 1], z);
  glEnd();
  glLineWidth(old);
}

void Frame(float x0, float y0, float x1, float y1, float z, float line_width, uint32_t colour) {
  const float p[8] = {x1, y0, x1, y1, x0, y1, x0, y0};
  Loop(p, 4, z, line_width, colour, 1.0f);
}

// TL, TR, BL, BR to the TL, TR, BR, BL order of the point forms.
void ToPointOrder(float out[8], const float uv[8]) {
  const int order[4] = {0, 1, 3, 2};
  for (int i = 0; i < 4; ++i) {
    out[2 * i] = uv[2 * order[i]];
    out[2 * i + 1] = uv[2 * order[i] + 1];
  }
}

void Rotated(float x, float y, float w, float h, int32_t texture, const float uv[8], float degrees, uint32_t colour,
             bool static_table) {
  float points[8], ordered[8];
  RotatedRectCorners(points, x, y, w, h, degrees);
  ToPointOrder(ordered, uv);
  DrawTexQuadPoints(points, ordered, texture, colour, static_table);
}

void MapPoint(float out[2], float x, float z, float r, zvAngle a) {
  out[0] = StageToMapX(x + r * zvCos(a));
  out[1] = StageToMapY(z + r * zvSin(a));
}
}  // namespace

void FillRect(float x, float y, float w, float h, float z, uint32_t colour) { Quad(x, y, x + w, y + h, z, colour); }

void FillRectCentered(float x, float y, float w, float h, float z, uint32_t colour) {
  Quad(x - w / 2, y - h / 2, x + w / 2, y + h / 2, z, colour);
}

void DrawLine(float x0, float y0, float x1, float y1, float line_width, float z, uint32_t colour) {
  GLfloat old = 1.0f;
  glGetFloatv(GL_LINE_WIDTH, &old);
  glLineWidth(line_width);
  SceneFenceNoteDraw();
  glBegin(GL_LINES);
  Colour(colour);
  glVertex3f(x0, y0, z);
  glVertex3f(x1, y1, z);
  glEnd();
  glLineWidth(old);
}

void DrawRectFrame(float x, float y, float w, float h, float z, float line_width, uint32_t colour) {
  Frame(x, y, x + w, y + h, z, line_width, colour);
}

void DrawRectFrameCentered(float x, float y, float w, float h, float z, float line_width, uint32_t colour) {
  const float x0 = x - w / 2, y0 = y - h / 2, x1 = x + w / 2, y1 = y + h / 2;
  const float p[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
  Loop(p, 4, z, line_width, colour, 1.0f);
}

void DrawCircle(float x, float y, float radius, uint32_t colour) {
  float p[74];
  for (int i = 0; i < 37; ++i) {
    const zvAngle a = DegToAngle(10.0f * i);
    p[2 * i] = x + radius * zvCos(a);
    p[2 * i + 1] = y + radius * zvSin(a);
  }
  GLfloat width = 1.0f;
  glGetFloatv(GL_LINE_WIDTH, &width);
  Loop(p, 37, 1.0f, width, colour, 0.5f);
}

void MakeQuadUVf(float uv[8], float x, float y, float w, float h, float tw, float th, uint32_t flags) {
  float left = x / tw, right = (x + w) / tw, top = y / th, bottom = (y + h) / th;
  if (flags & kUVFlipV) {
    const float t = top;
    top = bottom;
    bottom = t;
  }
  if (flags & kUVFlipU) {
    const float t = left;
    left = right;
    right = t;
  }
  float tl[2] = {left, top}, tr[2] = {right, top}, bl[2] = {left, bottom}, br[2] = {right, bottom};
  if (flags & kUVQuarterTurn) {
    const float otl[2] = {tl[0], tl[1]}, otr[2] = {tr[0], tr[1]}, obr[2] = {br[0], br[1]};
    tl[0] = bl[0], tl[1] = bl[1];
    tr[0] = otl[0], tr[1] = otl[1];
    br[0] = otr[0], br[1] = otr[1];
    bl[0] = obr[0], bl[1] = obr[1];
  }
  const float out[8] = {tl[0], tl[1], tr[0], tr[1], bl[0], bl[1], br[0], br[1]};
  for (int i = 0; i < 8; ++i) uv[i] = out[i];
}

void MakeQuadUVFlip(float uv[8], const UVRect& r, float tw, float th, uint32_t flags) {
  MakeQuadUVf(uv, static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h),
              tw, th, flags);
}

void MakeQuadUV(float uv[8], const UVRect& r, float tw, float th) { MakeQuadUVFlip(uv, r, tw, th, 0); }

void BindTextureNo(int32_t number, bool static_table) {
  const uint32_t name =
      number < 0 ? 0 : (static_table ? GetStaticTexture(static_cast<uint32_t>(number)) : GetSceneTexture(number));
  UseTexture(name);
}

void DrawTexQuadScaled(float x, float y, float w, float h, float sx, float sy, const float uv[8], int32_t texture,
                       uint32_t colour, bool static_table) {
  float ordered[8];
  ToPointOrder(ordered, uv);
  const float points[8] = {x, y, x + w * sx, y, x + w * sx, y + h * sy, x, y + h * sy};
  DrawTexQuadPoints(points, ordered, texture, colour, static_table);
}

void DrawTexQuadCenteredScaled(float x, float y, float w, float h, float sx, float sy, const float uv[8],
                               int32_t texture, uint32_t colour, bool static_table) {
  const float hw = w * sx / 2, hh = h * sy / 2;
  float ordered[8];
  ToPointOrder(ordered, uv);
  const float points[8] = {x - hw, y - hh, x + hw, y - hh, x + hw, y + hh, x - hw, y + hh};
  DrawTexQuadPoints(points, ordered, texture, colour, static_table);
}

void DrawTexQuadPoints(const float points[8], const float uv[8], int32_t texture, uint32_t colour,
                       bool static_table) {
  BindTextureNo(texture, static_table);
  TexturedQuad(points, uv, colour);
}

void DrawTexNameQuadPoints(const float points[8], const float uv[8], uint32_t gl_name, uint32_t colour) {
  UseTexture(gl_name);
  TexturedQuad(points, uv, colour);
}

void RotatedRectCorners(float points[8], float x, float y, float w, float h, float degrees) {
  const zvAngle a = DegToAngle(degrees);
  const float c = zvCos(a), s = zvSin(a);
  const float local[8] = {-w / 2, -h / 2, w / 2, -h / 2, w / 2, h / 2, -w / 2, h / 2};
  for (int i = 0; i < 4; ++i) {
    const float lx = local[2 * i], ly = local[2 * i + 1];
    points[2 * i] = x + lx * c - ly * s;
    points[2 * i + 1] = y + lx * s + ly * c;
  }
}

void DrawTex(float x, float y, float w, float h, int32_t t, uint32_t c) {
  DrawTexQuadScaled(x, y, w, h, 1, 1, kWholeUV, t, c, false);
}
void DrawStaticTex(float x, float y, float w, float h, int32_t t, uint32_t c) {
  DrawTexQuadScaled(x, y, w, h, 1, 1, kWholeUV, t, c, true);
}
void DrawTexCentered(float x, float y, float w, float h, int32_t t, uint32_t c) {
  DrawTexQuadCenteredScaled(x, y, w, h, 1, 1, kWholeUV, t, c, false);
}
void DrawStaticTexCentered(float x, float y, float w, float h, int32_t t, uint32_t c) {
  DrawTexQuadCenteredScaled(x, y, w, h, 1, 1, kWholeUV, t, c, true);
}
void DrawTexUV(float x, float y, float w, float h, int32_t t, const float uv[8], uint32_t c) {
  DrawTexQuadScaled(x, y, w, h, 1, 1, uv, t, c, false);
}
void DrawStaticTexUV(float x, float y, float w, float h, int32_t t, const float uv[8], uint32_t c) {
  DrawTexQuadScaled(x, y, w, h, 1, 1, uv, t, c, true);
}
void DrawTexUVScaled(float x, float y, float w, float h, float sx, float sy, int32_t t, const float uv[8],
                     uint32_t c) {
  DrawTexQuadScaled(x, y, w, h, sx, sy, uv, t, c, false);
}
void DrawStaticTexUVScaled(float x, float y, float w, float h, float sx, float sy, int32_t t, const float uv[8],
                           uint32_t c) {
  DrawTexQuadScaled(x, y, w, h, sx, sy, uv, t, c, true);
}
void DrawTexUVCentered(float x, float y, float w, float h, int32_t t, const float uv[8], uint32_t c) {
  DrawTexQuadCenteredScaled(x, y, w, h, 1, 1, uv, t, c, false);
}
void DrawStaticTexUVCentered(float x, float y, float w, float h, int32_t t, const float uv[8], uint32_t c) {
  DrawTexQuadCenteredScaled(x, y, w, h, 1, 1, uv, t, c, true);
}
void DrawTexUVCenteredScaled(float x, float y, float w, float h, float sx, float sy, int32_t t, const float uv[8],
                             uint32_t c) {
  DrawTexQuadCenteredScaled(x, y, w, h, sx, sy, uv, t, c, false);
}
void DrawStaticTexUVCenteredScaled(float x, float y, float w, float h, float sx, float sy, int32_t t,
                                   const float uv[8], uint32_t c) {
  DrawTexQuadCenteredScaled(x, y, w, h, sx, sy, uv, t, c, true);
}
void DrawTexRotated(float x, float y, float w, float h, int32_t t, float d, uint32_t c) {
  Rotated(x, y, w, h, t, kWholeUV, d, c, false);
}
void DrawStaticTexRotated(float x, float y, float w, float h, int32_t t, float d, uint32_t c) {
  Rotated(x, y, w, h, t, kWholeUV, d, c, true);
}
void DrawTexRotatedUV(float x, float y, float w, float h, int32_t t, const float uv[8], float d, uint32_t c) {
  Rotated(x, y, w, h, t, uv, d, c, false);
}
void DrawStaticTexRotatedUV(float x, float y, float w, float h, int32_t t, const float uv[8], float d, uint32_t c) {
  Rotated(x, y, w, h, t, uv, d, c, true);
}

void DrawGunCursor(float x, float y, int player) {
  const GunInput* gun = GetGunInput(player);
  if (!gun || (gun->held & kGunOffScreen)) return;
  float w, h, u0, u1, v0, v1;
  GetCreditSpriteRect(kCreditSpriteCursor + (player ? 1 : 0), &w, &h, &u0, &u1, &v0, &v1);
  UseTexture(GetCreditTexture());
  DrawCreditSpriteQuad(x - w / 2, y - h / 2, w, h, u0, u1, v0, v1);
  UseTexture(0);
}

void Begin2DSteadyTexturing() {
  GLint mode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  g2d.steady = mode == GL_MODULATE;
}

void End2DSteadyTexturing() {
  if (!g2d.steady) return;
  g2d.steady = false;
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
}

namespace {
// A map without a size (a broken parameter file) shows everything at its
// centre rather than at infinity.
float MapOffset(float v, float display, float stage) { return stage > 0.0f ? v * display / stage : 0.0f; }
}  // namespace

float StageToMapX(float x) {
  const CommonStageParam* p = GetCommonStageParam();
  return p->disp_stage_x + p->disp_stage_width / 2 + MapOffset(x, p->disp_stage_width, p->stage_map_width);
}

float StageToMapY(float z) {
  const CommonStageParam* p = GetCommonStageParam();
  return p->disp_stage_y + p->disp_stage_height / 2 + MapOffset(z, p->disp_stage_height, p->stage_map_height);
}

void DrawMapCircle(float x, float z, float radius, uint32_t colour) {
  float p[74];
  for (int i = 0; i < 37; ++i) MapPoint(&p[2 * i], x, z, radius, DegToAngle(10.0f * i));
  GLfloat width = 1.0f;
  glGetFloatv(GL_LINE_WIDTH, &width);
  Loop(p, 37, 1.0f, width, colour, 0.5f);
}

void DrawMapFan(float x, float z, float radius, float centre, float spread, uint32_t colour) {
  // More than a turn of rim points adds nothing; NaN draws the centre only.
  const float steps = spread / 5.0f;
  const int n = steps >= 0.0f ? static_cast<int>(steps < 72.0f ? steps : 72.0f) + 1 : 0;
  SceneFenceNoteDraw();
  glBegin(GL_TRIANGLE_FAN);
  Colour(colour, 0.5f);
  glVertex3f(StageToMapX(x), StageToMapY(z), 1.0f);
  for (int k = 0; k < n; ++k) {
    float q[2];
    MapPoint(q, x, z, radius, DegToAngle(centre - spread / 2 + 5.0f * k));
    glVertex3f(q[0], q[1], 1.0f);
  }
  glEnd();
}

void SetBit0(uint32_t* word, int flag) {
  if (flag) *word |= 1u;
  else *word &= ~1u;
}

int SegmentNearPoint(const float a[3], const float b[3], const float p[3], float radius) {
  float ab[3], ap[3];
  for (int i = 0; i < 3; ++i) {
    ab[i] = b[i] - a[i];
    ap[i] = p[i] - a[i];
  }
  const float len2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
  const float t = len2 > 0.0f ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / len2 : 0.0f;
  float q[3];
  for (int i = 0; i < 3; ++i) q[i] = t <= 0.0f ? a[i] : (t >= 1.0f ? b[i] : a[i] + ab[i] * t);
  float d2 = 0.0f;
  for (int i = 0; i < 3; ++i) d2 += (p[i] - q[i]) * (p[i] - q[i]);
  return d2 < radius * radius ? 1 : 0;
}
