/*
 * Draws debug text, lines and boxes. Text goes out through PrintText8, and DrawText first drops
 * the tabs and then aligns what is left. Lines and boxes are drawn between BeginMonitorDraw and
 * EndMonitorDraw, which must stay paired because the first turns depth writes off and the second
 * turns them on again. The constructors publish the newest object in the global pointers, and the
 * destructors set them back to null.
 */
#include "framework/text_screen.h"

#include <cstring>

#include "render/render_init.h"
#include "render/scene_render.h"
#include "render/text_overlay.h"
#include "renderlib/scene/zv_gl.h"

TCL_DRAW* gTextScreen = nullptr;
DemoDraw* gDemoDrawScreen = nullptr;

namespace {

constexpr int32_t kGridColumns = 53;
constexpr int32_t kGridRows = 24;
constexpr size_t kLineBytes = 256;

// 2D state on the right-hand monitor, always on top.
void BeginMonitorDraw(uint32_t colour) {
  Begin2D();
  zvGL.depthFunc(GL_ALWAYS);
  zvGL.depthMask(GL_FALSE);
  glViewport(640, 0, 640, 480);
  zvGL.color4ub(static_cast<GLubyte>(colour >> 24), static_cast<GLubyte>(colour >> 16),
                static_cast<GLubyte>(colour >> 8), 255);
}

void EndMonitorDraw() {
  zvGL.depthMask(GL_TRUE);
  SetCameraProjection();
}

void Vertex(float vx, float vy) {
  const float p[3] = {640.0f + 640.0f * vx, 480.0f + 480.0f * vy, 0.0f};
  zvGL.vertex3fv(p);
}

void Quad(float x0, float y0, float x1, float y1) {
  zvGL.begin(GL_QUADS);
  Vertex(x0, y0);
  Vertex(x1, y0);
  Vertex(x1, y1);
  Vertex(x0, y1);
  zvGL.end();
}

}  // namespace

TCL_DRAW::TCL_DRAW() : columns_(kGridColumns), rows_(kGridRows) { gTextScreen = this; }
TCL_DRAW::~TCL_DRAW() { gTextScreen = nullptr; }

// With tab blanking on, "a", TAB, "bc", TAB, "d" comes out as "a", two blanks and "d"; with it
// off, as "abcd". Text that does not fit is cut to leave room for the ending zero.
void TCL_DRAW::CopyTextDropTabs(char* dst, size_t dst_size, const char* src) const {
  if (dst_size == 0) return;
  size_t n = 0;
  bool blank = false;
  for (; *src && n + 1 < dst_size; src++) {
    if (*src == '\t') {
      if (tab_blanking_) blank = !blank;
      continue;
    }
    dst[n++] = blank ? ' ' : *src;
  }
  dst[n] = '\0';
}

void TCL_DRAW::AlignTextPosition(TextPos* out, const TextPos& pos, const char* text, int32_t mode) const {
  int32_t length = static_cast<int32_t>(strlen(text));
  *out = pos;
  if (mode == kTextAlignRight) {
    out->x = pos.x - length;
  } else if (mode == kTextAlignCentre || mode == kTextAlignCentre2) {
    // Both halves round down: 5 characters on 53 columns start at 26 - 2 = 24. pos.x plays no part
    // here.
    out->x = (mode_ ? rows_ : columns_) / 2 - length / 2;
  }
}

DemoDraw::DemoDraw() { gDemoDrawScreen = this; }
DemoDraw::~DemoDraw() { gDemoDrawScreen = nullptr; }

// Rows are doubled for the overlay, so row 3 prints at 6. The "%s" keeps percent signs in the text
// from being read as a format.
void DemoDraw::PutText(const TextPos& pos, const char* text) { PrintText8(0, pos.x, 2 * pos.y, "%s", text); }

void DemoDraw::DrawText(const TextPos& pos, const char* text, int32_t align) {
  char line[kLineBytes];
  CopyTextDropTabs(line, sizeof line, text);
  TextPos at;
  AlignTextPosition(&at, pos, line, align);
  PrintText8(0, at.x, 2 * at.y, "%s", line);
}

void DemoDraw::DrawLine(float x0, float y0, float x1, float y1, uint32_t colour) {
  BeginMonitorDraw(colour);
  zvGL.begin(GL_LINES);
  Vertex(x0, y0);
  Vertex(x1, y1);
  zvGL.end();
  EndMonitorDraw();
}

void DemoDraw::FillBox(float x0, float y0, float x1, float y1, uint32_t colour) {
  BeginMonitorDraw(colour);
  Quad(x0, y0, x1, y1);
  EndMonitorDraw();
}

void DemoDraw::FillBoxAlt(float x, float y, uint32_t colour) {
  BeginMonitorDraw(colour);
  const float w = 8.0f / 640.0f, h = 8.0f / 480.0f;
  Quad(x, y, x + w, y + h);
  EndMonitorDraw();
}
