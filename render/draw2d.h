// Immediate-mode 2D drawing in the 640 x 480 coordinates of Begin2D (y
// downward): filled and framed rectangles, lines and circles, UV rectangles
// with flips and the quarter turn, textured quads (plain, scaled, centred,
// turned) from the scene or static texture table, the gun cursor, and the
// stage map's transform. Colours are 0xRRGGBBAA. Textured forms leave
// texturing off (inside a steady run: on, with a white texel bound); line
// forms leave the GL line width as they found it. Every form notes its draw
// with SceneFenceNoteDraw.
#pragma once
#include <cstdint>

// MakeQuadUVf flags; the quarter turn applies after the flips.
enum QuadUVFlag : uint32_t {
  kUVFlipV = 1,
  kUVFlipU = 2,
  kUVQuarterTurn = 4,
};

// Pixel rectangle of a texture.
struct UVRect {
  int32_t x, y, w, h;
};

void FillRect(float x, float y, float w, float h, float z, uint32_t colour);
void FillRectCentered(float x, float y, float w, float h, float z, uint32_t colour);
void DrawLine(float x0, float y0, float x1, float y1, float line_width, float z, uint32_t colour);
void DrawRectFrame(float x, float y, float w, float h, float z, float line_width, uint32_t colour);
void DrawRectFrameCentered(float x, float y, float w, float h, float z, float line_width, uint32_t colour);
// 37 points at depth 1.0, every colour component halved.
void DrawCircle(float x, float y, float radius, uint32_t colour);

// uv = TL, TR, BL, BR (u, v) pairs of the pixel rectangle on a tw x th texture.
void MakeQuadUVf(float uv[8], float x, float y, float w, float h, float tw, float th, uint32_t flags = 0);
void MakeQuadUVFlip(float uv[8], const UVRect& r, float tw, float th, uint32_t flags);
void MakeQuadUV(float uv[8], const UVRect& r, float tw, float th);

// Below 0, or a number without a texture in its table: texturing off.
void BindTextureNo(int32_t number, bool static_table);
// uv in MakeQuadUVf order (TL, TR, BL, BR).
void DrawTexQuadScaled(float x, float y, float w, float h, float sx, float sy, const float uv[8], int32_t texture,
                       uint32_t colour, bool static_table);
void DrawTexQuadCenteredScaled(float x, float y, float w, float h, float sx, float sy, const float uv[8],
                               int32_t texture, uint32_t colour, bool static_table);
// points and uv both in the order TL, TR, BR, BL.
void DrawTexQuadPoints(const float points[8], const float uv[8], int32_t texture, uint32_t colour, bool static_table);
// The same with a GL texture name (0: untextured), for a screen that keeps
// the textures its own list loaded.
void DrawTexNameQuadPoints(const float points[8], const float uv[8], uint32_t gl_name, uint32_t colour);
// Corners TL, TR, BR, BL of the w x h rectangle centred on (x, y), turned
// clockwise on the screen by a positive angle.
void RotatedRectCorners(float points[8], float x, float y, float w, float h, float degrees);

void DrawTex(float x, float y, float w, float h, int32_t texture, uint32_t colour);
void DrawStaticTex(float x, float y, float w, float h, int32_t texture, uint32_t colour);
void DrawTexCentered(float x, float y, float w, float h, int32_t texture, uint32_t colour);
void DrawStaticTexCentered(float x, float y, float w, float h, int32_t texture, uint32_t colour);
void DrawTexUV(float x, float y, float w, float h, int32_t texture, const float uv[8], uint32_t colour);
void DrawStaticTexUV(float x, float y, float w, float h, int32_t texture, const float uv[8], uint32_t colour);
void DrawTexUVScaled(float x, float y, float w, float h, float sx, float sy, int32_t texture, const float uv[8],
                     uint32_t colour);
void DrawStaticTexUVScaled(float x, float y, float w, float h, float sx, float sy, int32_t texture,
                           const float uv[8], uint32_t colour);
void DrawTexUVCentered(float x, float y, float w, float h, int32_t texture, const float uv[8], uint32_t colour);
void DrawStaticTexUVCentered(float x, float y, float w, float h, int32_t texture, const float uv[8],
                             uint32_t colour);
void DrawTexUVCenteredScaled(float x, float y, float w, float h, float sx, float sy, int32_t texture,
                             const float uv[8], uint32_t colour);
void DrawStaticTexUVCenteredScaled(float x, float y, float w, float h, float sx, float sy, int32_t texture,
                                   const float uv[8], uint32_t colour);
void DrawTexRotated(float x, float y, float w, float h, int32_t texture, float degrees, uint32_t colour);
void DrawStaticTexRotated(float x, float y, float w, float h, int32_t texture, float degrees, uint32_t colour);
void DrawTexRotatedUV(float x, float y, float w, float h, int32_t texture, const float uv[8], float degrees,
                      uint32_t colour);
void DrawStaticTexRotatedUV(float x, float y, float w, float h, int32_t texture, const float uv[8], float degrees,
                            uint32_t colour);

// The player's aim sprite centred on (x, y); nothing while the gun points
// off the screen.
void DrawGunCursor(float x, float y, int player);

// A steady run: until its end, the forms that would switch texturing off
// bind a 1 x 1 white texel instead (the modulating texture stage turns it
// into the draw's own colour, so every picture stays the same). Switching
// texturing changes the driver's fragment program, and every draw after a
// change stores a new state record in the driver's scene; in a run, sprites
// of one texture, and the shapes between them, change nothing. Only where
// the texture stage modulates (the 2D state's), else the run is a plain one.
// The end leaves texturing off with no texture bound.
void Begin2DSteadyTexturing();
void End2DSteadyTexturing();

// Stage x / z to stage-map pixels (common stage parameters).
float StageToMapX(float stage_x);
float StageToMapY(float stage_z);
void DrawMapCircle(float stage_x, float stage_z, float radius, uint32_t colour);
void DrawMapFan(float stage_x, float stage_z, float radius, float centre_degrees, float spread_degrees,
                uint32_t colour);

void SetBit0(uint32_t* word, int flag);
// 1 when P lies within radius of the segment AB.
int SegmentNearPoint(const float a[3], const float b[3], const float p[3], float radius);
