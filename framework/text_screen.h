// Debug text screens: a text-screen base class on a 53 x 24 cell grid with
// empty drawing operations, and DemoDraw, which prints through the screen-0
// text overlay and draws lines and boxes on the right-hand monitor. Nothing
// constructs them; they are the interface debug screens would draw through.
#pragma once
#include <cstddef>
#include <cstdint>

struct TextPos {
  int32_t x, y;
  void Set(int32_t nx, int32_t ny) { x = nx, y = ny; }
  void Copy(const TextPos& o) { *this = o; }
  void Add(const TextPos& o) { x += o.x, y += o.y; }
  void Subtract(const TextPos& o) { x -= o.x, y -= o.y; }
  void Offset(int32_t dx, int32_t dy) { x += dx, y += dy; }
};

enum TextAlign : int32_t {
  kTextAlignNone = 0,
  kTextAlignCentre = 1,
  kTextAlignRight = 2,
  kTextAlignCentre2 = 3,
};

class TCL_DRAW {
 public:
  TCL_DRAW();
  virtual ~TCL_DRAW();
  virtual void Reserved2() {}
  virtual void Reserved3() {}
  virtual int32_t GetMode() const { return mode_; }
  virtual int32_t Reserved5() { return 0; }
  virtual void PutText(const TextPos&, const char*) {}
  virtual void DrawText(const TextPos&, const char*, int32_t) {}
  virtual void DrawLine(float, float, float, float, uint32_t) {}
  virtual void FillBox(float, float, float, float, uint32_t) {}
  virtual void FillBoxAlt(float, float, uint32_t) {}
  virtual int32_t Reserved11() { return 0; }
  virtual int32_t Reserved12() { return 0; }

  void SetTabBlanking(uint32_t flag) { tab_blanking_ = flag; }
  // Copies src without its TABs into dst (dst_size bytes, always ended);
  // with tab blanking each TAB toggles copying the following characters as
  // blanks.
  void CopyTextDropTabs(char* dst, size_t dst_size, const char* src) const;
  // Mode 2 right-aligns at pos; 1 and 3 centre on the grid (the row count
  // when the mode flag is set); other modes keep pos.
  void AlignTextPosition(TextPos* out, const TextPos& pos, const char* text, int32_t mode) const;

  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }

 protected:
  uint32_t tab_blanking_ = 0;
  uint32_t unused_[2] = {0, 0};
  int32_t columns_;
  int32_t rows_;
  int32_t mode_ = 0;
};

class DemoDraw : public TCL_DRAW {
 public:
  DemoDraw();
  ~DemoDraw() override;
  void PutText(const TextPos& pos, const char* text) override;
  void DrawText(const TextPos& pos, const char* text, int32_t align) override;
  // Corners as normalised values v, drawn at 640 + 640 v across and
  // 480 + 480 v down on the right-hand monitor; colour 0xRRGGBBxx, opaque.
  void DrawLine(float x0, float y0, float x1, float y1, uint32_t colour) override;
  void FillBox(float x0, float y0, float x1, float y1, uint32_t colour) override;
  // An 8 x 8 pixel box at the position.
  void FillBoxAlt(float x, float y, uint32_t colour) override;
};

// The text screen and the demo screen that exist now, or null.
extern TCL_DRAW* gTextScreen;
extern DemoDraw* gDemoDrawScreen;
