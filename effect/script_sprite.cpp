// Script sprites, dinosaur name panels and the warning blink.
#include "effect/script_sprite.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "effect/overlay_kinds.h"
#include "effect/overlay_links.h"
#include "enemy/enemy_query.h"
#include "framework/game_work.h"
#include "framework/task.h"
#include "render/draw2d.h"
#include "render/render_init.h"
#include "render/scene_render.h"
#include "sound/sound_voices.h"

namespace {

enum {
  kImageCount = 4,
  kImageTextureBase = 5001,  // images 0 to 3 are textures 5001 to 5004
  kNameTexture = 5000,
  kWarningTexture = 5,
  kWarningVoice = 1189,
  kBlinkFrames = 30,
  kNamedSpecies = 10,  // name cells exist for species 0 to 9
};

// ClearScriptSprites empties the sprites and panels but leaves the blink, which has its own reset.
// Panels are indexed by species; the eleventh has no name cell, and StartDinoNamePanel refuses it.
struct SpriteRecords {
  ScriptSprite sprites[kScriptSprites];
  DinoNamePanel panels[kNamePanels];
  WarningBlink blink;
};
SpriteRecords g_sprites;

// Row of each species in the name sheet, 48 apart with cells 44 high. A row holds two cells, the
// copy's from x 4 and the plate's from 496, so one y serves both.
const int32_t kNameCellY[kNamedSpecies] = {388, 292, 340, 244, 100, 436, 148, 4, 52, 196};
const float kCellW = 488.0f, kCellH = 44.0f;
const float kCopyCellX = 4.0f, kPlateCellX = 496.0f;

struct BlinkKey {
  uint32_t start, end;
  float from, to;
};
// The keys must follow on without gaps and reach kBlinkFrames: the update takes the first one
// whose end lies past the frame, and a frame without a key would keep the old alpha.
const BlinkKey kBlinkKeys[] = {{0, 10, 0.0f, 0.75f}, {10, 15, 0.75f, 0.75f}, {15, 25, 0.75f, 0.0f},
                               {25, 30, 0.0f, 0.0f}};

struct WarningPiece {
  UVRect source;
  float x, y;
};
const WarningPiece kWarningMain[] = {{{824, 36, 196, 56}, 222, 66}};
// Drawn in this order, so the last two lie over the backdrop. The backdrop pieces meet edge to
// edge from y 8 to 398: 60, seven times 40, 30 and 20 high.
const WarningPiece kWarningTouch[] = {
    {{4, 4, 612, 60}, 14, 8},    {{4, 64, 612, 40}, 14, 68},  {{4, 64, 612, 40}, 14, 108},
    {{4, 64, 612, 40}, 14, 148}, {{4, 64, 612, 40}, 14, 188}, {{4, 64, 612, 40}, 14, 228},
    {{4, 64, 612, 40}, 14, 268}, {{4, 64, 612, 40}, 14, 308}, {{4, 64, 612, 30}, 14, 348},
    {{4, 104, 612, 20}, 14, 378}, {{620, 4, 400, 28}, 103, 357}, {{824, 36, 196, 56}, 222, 12},
};

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }
float Min(float a, float b) { return a < b ? a : b; }
float Max(float a, float b) { return a > b ? a : b; }

// One step of a fade: a fade of 0 frames jumps to its end.
float FadeStep(float alpha, float fade, float direction) {
  if (fade <= 0.0f) return direction > 0.0f ? 1.0f : 0.0f;
  return direction > 0.0f ? Min(alpha + 1.0f / fade, 1.0f) : Max(alpha - 1.0f / fade, 0.0f);
}

// The life is counted down before the fade looks at it. With 60 frames and a fade of 10, alpha
// climbs by 0.1 to 1, turns when frames_left is 10 and is back at 0 when it is 1; the next update
// frees the slot. With 12 frames and the same fade it gets one step up before it turns.
void StepSprite(ScriptSprite* s) {
  if (--s->frames_left <= 0) s->used = 0;
  if (s->flags & kSpriteFadeIn) s->alpha = FadeStep(s->alpha, s->fade, 1.0f);
  if (s->flags & kSpriteFadeOut) s->alpha = FadeStep(s->alpha, s->fade, -1.0f);
  if (s->flags & kSpriteFadeInOut) {
    if (static_cast<float>(s->frames_left) <= s->fade) s->alpha = FadeStep(s->alpha, s->fade, -1.0f);
    else if (s->alpha < 1.0f) s->alpha = FadeStep(s->alpha, s->fade, 1.0f);
  }
  if (s->flags & kSpriteMove) {
    s->x += s->dx;
    s->y += s->dy;
  }
}

// Picks a value by band, whatever it measures: PanelAction also takes the copy's target x from it.
float BandY(const DinoNamePanel& p, float upper, float lower) { return p.position == 0 ? upper : lower; }

void SetTo(PanelPart* part, float x, float y, float scale, float r, float g, float b, float a) {
  part->to = PanelValues{x, y, kCellW * scale, kCellH * scale, scale, r, g, b, a};
}
void SetCounts(PanelPart* part, float move, float colour) {
  part->move_left = part->move_total = move;
  part->scale_left = part->scale_total = move;
  part->colour_left = part->colour_total = colour;
}

// Timeline by frame: from 1 the plate slides in over 14 steps; at 15 the copy splits off and the
// plate settles its colour over 4; at 20 the plate and at 40 the copy is put exactly on its end.
// At the duration the plate starts a fade of 29 steps, and 30 frames later the slot is freed.
void PanelAction(DinoNamePanel* p) {
  PanelPart* plate = &p->plate;
  PanelPart* copy = &p->copy;
  switch (p->frame) {
    case 1:
      plate->from = plate->current;
      SetTo(plate, 74, BandY(*p, 40, 390), 1.0f, 0.5f, 1.0f, 1.0f, 1.0f);
      SetCounts(plate, 14, 14);
      break;
    case 15:
      plate->current = plate->to;
      plate->from = plate->current;
      SetTo(plate, 74, BandY(*p, 40, 390), 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
      SetCounts(plate, 0, 4);
      copy->from = copy->current;
      SetTo(copy, BandY(*p, 324, -271), BandY(*p, 36, 386), 1.2f, 1.0f, 1.0f, 1.0f, 0.0f);
      SetCounts(copy, 34, 34);
      copy->active = 1;
      break;
    case 20:
      plate->current = plate->to;
      break;
    case 40:
      // The copy has made 25 of its 34 steps here. Its alpha drops to 0 at once, and the clamp in
      // StepPart holds it there through the 9 steps left.
      copy->current = copy->to;
      break;
    default:
      break;
  }
  if (p->frame == p->duration) {
    plate->current = plate->to;
    // The plate's from still holds the values of frame 15, with red at 0.5, so red keeps getting a
    // positive step; Clamp01 holds it at 1 while alpha falls by 1 / 29 a frame.
    SetTo(plate, 74, BandY(*p, 40, 390), 1.0f, 1.0f, 1.0f, 1.0f, 0.0f);
    SetCounts(plate, 0, 29);
  } else if (p->frame - p->duration >= 30) {
    p->used = 0;
  }
}

void StepPart(PanelPart* part) {
  PanelValues& c = part->current;
  const PanelValues &f = part->from, &t = part->to;
  if (part->move_left > 0.0f) {
    c.x += (t.x - f.x) / part->move_total;
    c.y += (t.y - f.y) / part->move_total;
    part->move_left -= 1.0f;
  }
  if (part->scale_left > 0.0f) {
    c.scale += (t.scale - f.scale) / part->scale_total;
    c.w = kCellW * c.scale;
    c.h = kCellH * c.scale;
    part->scale_left -= 1.0f;
  }
  if (part->colour_left > 0.0f) {
    // Walks r, g, b and a as one run of four floats, so they must stay side by side and in this
    // order in PanelValues.
    float* cv = &c.r;
    const float *fv = &f.r, *tv = &t.r;
    for (int i = 0; i < 4; ++i) cv[i] = Clamp01(cv[i] + (tv[i] - fv[i]) / part->colour_total);
    part->colour_left -= 1.0f;
  }
}

uint32_t PackColour(const PanelValues& v) {
  // Truncates, so 0.5 becomes 127. A value past 1 would wrap in the mask, which the clamp in
  // StepPart prevents.
  auto byte = [](float c) { return static_cast<uint32_t>(static_cast<int32_t>(c * 255.0f)) & 0xFFu; };
  return byte(v.r) << 24 | byte(v.g) << 16 | byte(v.b) << 8 | byte(v.a);
}

void DrawPart(const PanelPart& part, int32_t species, float cell_x) {
  if (!part.active || species >= kNamedSpecies) return;
  float uv[8];
  MakeQuadUV(uv, UVRect{static_cast<int32_t>(cell_x), kNameCellY[species], 488, 44}, 1024.0f, 512.0f);
  const PanelValues& c = part.current;
  DrawTexUV(c.x, c.y, c.w, c.h, kNameTexture, uv, PackColour(c));
}

// A frame other than 0 keeps the blink up after the warning ends, until its cycle is through.
bool BlinkShown() {
  return gGameWork.in_game == 1 && gGameWork.play.head.banner_done &&
         (g_sprites.blink.was_warning == 1 || g_sprites.blink.frame != 0);
}

void DrawPieces(const WarningPiece* pieces, int count) {
  if (!BlinkShown()) return;
  uint32_t colour = 0xFFFFFF00u | (static_cast<uint32_t>(static_cast<int32_t>(g_sprites.blink.alpha * 255.0f)) & 0xFFu);
  for (int i = 0; i < count; ++i) {
    const WarningPiece& p = pieces[i];
    float uv[8];
    MakeQuadUVFlip(uv, p.source, 1024.0f, 128.0f, 0);
    DrawTexUV(p.x, p.y, static_cast<float>(p.source.w), static_cast<float>(p.source.h), kWarningTexture, uv, colour);
  }
}

ScriptSprite Request(int32_t image, float x, float y, float w, float h, uint32_t colour, int32_t frames, float fade) {
  ScriptSprite r;
  memset(&r, 0, sizeof r);
  r.image = image;
  r.x = x;
  r.y = y;
  r.w = w;
  r.h = h;
  r.colour = colour;
  r.flags = kSpriteFadeInOut;
  r.frames_left = frames;
  r.fade = fade;
  return r;
}

}  // namespace

void ClearScriptSprites() {
  memset(g_sprites.sprites, 0, sizeof g_sprites.sprites);
  memset(g_sprites.panels, 0, sizeof g_sprites.panels);
}

int32_t AddScriptSprite(const ScriptSprite& request) {
  ScriptSprite s = request;
  // Scripts name the images by their texture numbers as well as by 0 to 3.
  if (s.image >= kImageTextureBase && s.image < kImageTextureBase + kImageCount) s.image -= kImageTextureBase;
  // Only too large a number is refused: 5003 has become 2 by now, 5005 fails, and a negative one
  // passes as a plain rectangle.
  if (s.image >= kImageCount) {
    printf("AddScriptSprite: image %d is not one of the %d images\n", request.image, kImageCount);
    return -1;
  }
  for (int32_t i = 0; i < kScriptSprites; ++i) {
    if (g_sprites.sprites[i].used) continue;
    g_sprites.sprites[i] = s;
    g_sprites.sprites[i].used = 1;
    return i;
  }
  return -1;
}

int32_t StartDinoNamePanel(int32_t species, uint8_t position, int32_t frames) {
  if (species < 0 || species >= kNamedSpecies) {
    printf("StartDinoNamePanel: species %d has no name plate\n", species);
    return 0;
  }
  DinoNamePanel* p = &g_sprites.panels[species];
  if (p->used) return 0;
  memset(p, 0, sizeof *p);
  float upper = position == 0;
  p->copy.current = PanelValues{74, upper ? 40.0f : 390.0f, kCellW, kCellH, 1.0f, 1, 1, 1, 1};
  // Starts outside the 640-wide screen: from x -595 a width of 585.6 ends at -9.4, and the lower
  // band's plate begins at 665.
  p->plate.current = PanelValues{upper ? -595.0f : 665.0f, upper ? 36.0f : 386.0f, kCellW * 1.2f, kCellH * 1.2f,
                                 1.2f, 1.0f, 1.0f, 0.5f, 0.5f};
  p->plate.active = 1;
  // The minimum lets the entrance finish before the fade begins; at 40 the panel is freed at frame
  // 70.
  p->duration = frames < 40 ? 40 : frames;
  p->used = 1;
  p->position = position;
  return 1;
}

const ScriptSprite* GetScriptSprite(int slot) {
  return slot >= 0 && slot < kScriptSprites ? &g_sprites.sprites[slot] : nullptr;
}
const DinoNamePanel* GetNamePanel(int species) {
  return species >= 0 && species < kNamePanels ? &g_sprites.panels[species] : nullptr;
}

void ScriptSpriteInit(TaskObject* task) {
  task->visible = 1;
  SetTaskUpdate(task, ScriptSpriteUpdate);
  SetTaskDraw(task, ScriptSpriteDraw);
}

void ScriptSpriteUpdate(TaskObject*) {
  for (ScriptSprite& s : g_sprites.sprites)
    if (s.used) StepSprite(&s);
  for (DinoNamePanel& p : g_sprites.panels) {
    if (!p.used) continue;
    // Counted up first, so a new panel acts on frame 1. The action comes before the steps so that
    // the counts it sets are used in the same frame.
    p.frame++;
    PanelAction(&p);
    StepPart(&p.copy);
    StepPart(&p.plate);
  }
}

void ScriptSpriteDraw(TaskObject*) {
  BeginOverlay2D(kViewMonitor0);
  for (const ScriptSprite& s : g_sprites.sprites) {
    if (!s.used) continue;
    // Alpha is merged with an or, so the low byte of the sprite's colour must be 0.
    uint32_t colour = s.colour | (static_cast<uint32_t>(static_cast<int32_t>(s.alpha * 255.0f)) & 0xFFu);
    if (s.image < 0) {
      FillRectCentered(s.x, s.y, s.w, s.h, 1.0f, colour);
    } else {
      float uv[8];
      MakeQuadUV(uv, UVRect{0, 0, 640, 480}, 640.0f, 480.0f);
      DrawTexUVCentered(s.x, s.y, s.w, s.h, kImageTextureBase + s.image, uv, colour);
    }
  }
  for (int32_t species = 0; species < kNamePanels; ++species) {
    const DinoNamePanel& p = g_sprites.panels[species];
    if (!p.used) continue;
    // The copy goes first, so the plate covers it while both still share a place at frame 15.
    DrawPart(p.copy, species, kCopyCellX);
    DrawPart(p.plate, species, kPlateCellX);
  }
  SetCameraProjection();
}

int32_t ScriptDrawTexSprite(float x, float y, float w, float h, int32_t image, int32_t frames, float fade) {
  return AddScriptSprite(Request(image, x, y, w, h, 0xFFFFFF00u, frames, fade));
}
int32_t ScriptDrawPolySprite(float x, float y, float w, float h, uint32_t rgb, int32_t frames, float fade) {
  return AddScriptSprite(Request(-1, x, y, w, h, rgb << 8, frames, fade));
}
int32_t ScriptSpriteMessage(int32_t image, int32_t frames, float fade) {
  return AddScriptSprite(Request(image, 320, 240, 640, 480, 0xFFFFFF00u, frames, fade));
}

void ResetWarningBlink() { memset(&g_sprites.blink, 0, sizeof g_sprites.blink); }

void UpdateWarningBlink(float scale) {
  WarningBlink* b = &g_sprites.blink;
  const GamePlayStateHead& play = gGameWork.play.head;
  if (gGameWork.in_game != 1 || !play.banner_done) return;
  if (EnemyCheckCautionWarning()) {
    // The voice sounds only for a warning that starts from rest; one that comes back while the
    // last cycle still runs blinks on in silence. The old was_warning has to be read before the
    // next line sets it.
    if (b->was_warning == 0 && b->frame == 0 && play.end_result == 0) PlayVoice(kWarningVoice);
    b->was_warning = 1;
  } else {
    b->was_warning = 0;
    if (b->frame == 0) return;
  }
  b->frame = (b->frame + 1) % kBlinkFrames;
  for (const BlinkKey& k : kBlinkKeys) {
    if (k.end <= b->frame) continue;
    // At frame 20 the third key gives 0.75 - 0.75 * 5 / 10 = 0.375. A scale of 2 doubles that to
    // 0.75, while the peak of 1.5 is cut to 1.
    float value = k.from + (k.to - k.from) * static_cast<float>(b->frame - k.start) / static_cast<float>(k.end - k.start);
    b->alpha = Clamp01(value * scale);
    break;
  }
}

void DrawWarningBlink() { DrawPieces(kWarningMain, sizeof kWarningMain / sizeof kWarningMain[0]); }
void DrawWarningBlinkTouch() { DrawPieces(kWarningTouch, sizeof kWarningTouch / sizeof kWarningTouch[0]); }
const WarningBlink* GetWarningBlink() { return &g_sprites.blink; }
