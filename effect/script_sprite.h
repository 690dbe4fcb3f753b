// Script sprites of mode-2 camera scripts (scene task kind 24), the
// dinosaur name panels, and the warning blink of both monitors.
#pragma once
#include <cstdint>

struct TaskObject;

enum { kScriptSprites = 8, kNamePanels = 11 };

enum ScriptSpriteFlag : uint32_t {
  kSpriteFadeIn = 1,
  kSpriteFadeOut = 2,
  kSpriteFadeInOut = 4,  // in, then out at the end of the life
  kSpriteMove = 8,
};

struct ScriptSprite {
  int32_t image;  // negative: a plain rectangle; 0 to 3 an image
  float x, y;     // centre
  float w, h;
  float dx, dy;     // per frame with kSpriteMove
  uint32_t colour;  // 0xRRGGBB00
  float alpha;
  float fade;  // frames
  uint32_t used;
  uint32_t flags;
  int32_t frames_left;
};

struct PanelValues {
  float x, y, w, h, scale, r, g, b, a;
};
struct PanelPart {
  PanelValues from, current, to;
  float move_left, move_total, scale_left, scale_total, colour_left, colour_total;
  uint32_t active;
};
struct DinoNamePanel {
  uint32_t used;
  uint8_t position;  // 0 upper band, 1 lower band
  int32_t frame;
  int32_t duration;  // at least 40
  PanelPart copy;    // flies off
  PanelPart plate;
};

struct WarningBlink {
  uint32_t was_warning;
  uint32_t frame;  // 0 to 29
  float alpha;
};

void ClearScriptSprites();
// Copies the request into the first free slot: its index, or -1 when all
// eight are taken (or the image is not one of the table's, see the source).
int32_t AddScriptSprite(const ScriptSprite& request);
// 1 when the panel starts; 0 while the species' panel still runs, or for a
// species outside 0 to 9.
int32_t StartDinoNamePanel(int32_t species, uint8_t position, int32_t frames);
const ScriptSprite* GetScriptSprite(int slot);
const DinoNamePanel* GetNamePanel(int species);

void ScriptSpriteUpdate(TaskObject* task);
void ScriptSpriteDraw(TaskObject* task);

// The script functions' requests, in the scripts' argument order.
int32_t ScriptDrawTexSprite(float x, float y, float w, float h, int32_t image, int32_t frames, float fade);
int32_t ScriptDrawPolySprite(float x, float y, float w, float h, uint32_t rgb, int32_t frames, float fade);
int32_t ScriptSpriteMessage(int32_t image, int32_t frames, float fade);

void ResetWarningBlink();
void UpdateWarningBlink(float scale);
void DrawWarningBlink();
void DrawWarningBlinkTouch();
const WarningBlink* GetWarningBlink();
