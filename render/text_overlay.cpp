/*
 * Draws the text records and the credit queue as textured quads, with a 640 x 480 viewport for
 * each screen named in a record's mask. Both passes walk a packed buffer: copy the header out,
 * take the text behind it, draw, then step by the record's size. Credit sprites go through one
 * helper that also notes the message sprites, which are logged after the pass. Once GLUT is
 * running, each pass ends with SetCameraProjection, even with nothing to draw.
 */
#include "render/text_overlay.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "framework/bitset.h"
#include "framework/game_work.h"
#include "render/render_init.h"
#include "render/scene_fence.h"
#include "render/scene_render.h"

namespace {
constexpr float kCreditY = 455.0f;
constexpr float kFigureStep = 10.0f;

void OverlayState() {
  Begin2D();
  // The overlay covers whatever depth is there and writes none itself; the passes turn depth
  // writes back on when they finish.
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
}

// The banners and top-line prompts (credit sprites 0 to 5) each monitor
// showed when they were last reported: what a player reads there is the
// sheet's art, so the program names the sprites it chose, once per phase
// and change.
constexpr int kCreditMessageSprites = 6;
struct CreditMessageReport {
  uint8_t drawn[2];     // sprites 0 to 5 drawn this pass, one bit each
  uint8_t reported[2];  // the last non-empty set logged
  int32_t phase[2];     // the phase it was logged in
};
CreditMessageReport g_credit_report;

void NoteCreditSprite(int screen, int n) {
  // Sprites from 6 up, the credit line's label and figures, are left out: the set has bits for 0
  // to 5.
  if (n >= 0 && n < kCreditMessageSprites) g_credit_report.drawn[screen] |= static_cast<uint8_t>(1u << n);
}

void ReportCreditMessages() {
  for (int s = 0; s < 2; ++s) {
    const uint8_t drawn = g_credit_report.drawn[s];
    g_credit_report.drawn[s] = 0;
    // The dark half of the blink draws none: only a new message is news.
    const int32_t phase = gGameWork.current_phase;
    // The reported set survives an empty pass, so sprite 3 shown, blanked and shown again in one
    // phase is logged once.
    if (drawn == 0 || (drawn == g_credit_report.reported[s] && phase == g_credit_report.phase[s])) continue;
    g_credit_report.reported[s] = drawn;
    g_credit_report.phase[s] = phase;
    char list[3 * kCreditMessageSprites + 1] = "";
    for (int n = 0, at = 0; n < kCreditMessageSprites; ++n)
      if (drawn & (1u << n)) at += snprintf(list + at, sizeof list - static_cast<size_t>(at), " %d", n);
    printf("DrawCreditQueue: phase %d screen %d shows credit sprites%s\n", static_cast<int>(phase), s, list);
  }
}

// Unpacks 0xRRGGBBAA: 0xFF000080 is red at about half alpha.
void EdgeColour(uint32_t c) { glColor4ub(c >> 24, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

void Glyphs(const TextEntry& e, const char* text) {
  float x = e.x;
  SceneFenceNoteDraw();
  glBegin(GL_QUADS);
  for (const char* c = text; *c; ++c) {
    const unsigned ch = static_cast<unsigned char>(*c);
    // The font sheet has cells for 0 to 127; a higher byte draws nothing but still takes one glyph
    // width.
    if (ch < 128) {
      float uv[4];
      GetGlyphUV(static_cast<int>(ch), uv);
      // The top colour goes on the two upper corners and the bottom colour on the lower two, so
      // differing colours blend down the glyph.
      EdgeColour(e.top_colour);
      glTexCoord2f(uv[0], uv[1]);
      glVertex3f(x, e.y, 1.0f);
      glTexCoord2f(uv[2], uv[1]);
      glVertex3f(x + e.glyph_w, e.y, 1.0f);
      EdgeColour(e.bottom_colour);
      glTexCoord2f(uv[2], uv[3]);
      glVertex3f(x + e.glyph_w, e.y + e.glyph_h, 1.0f);
      glTexCoord2f(uv[0], uv[3]);
      glVertex3f(x, e.y + e.glyph_h, 1.0f);
    }
    x += e.glyph_w;
  }
  glEnd();
}

void Sprite(int screen, int n, float x, float y) {
  NoteCreditSprite(screen, n);
  float w, h, u0, u1, v0, v1;
  GetCreditSpriteRect(n, &w, &h, &u0, &u1, &v0, &v1);
  DrawCreditSpriteQuad(x, y, w, h, u0, u1, v0, v1);
}

void TopLine(int screen, uint8_t parameter, float x_wide, float x_narrow) {
  if (parameter == 1) Sprite(screen, 3, x_wide, 14.0f);
  else if (parameter == 0) Sprite(screen, 4, x_narrow, 14.0f);
  else if (parameter == 2) Sprite(screen, 5, x_narrow, 14.0f);
}

void CreditLine(int screen, uint8_t parameter, const char* text) {
  if (parameter == 0) {
    Sprite(screen, 6, 268.0f, kCreditY);
    return;
  }
  const int length = static_cast<int>(strlen(text));
  // Centres the line on x 320: the label takes 94 and each character 10, so half the width is 47 +
  // 5 * length. For "3/5" the label starts at 320 - 62 = 258, the figures at 352, and the line
  // ends at 382.
  const float label = 320.0f - static_cast<float>(5 * length + 47);
  Sprite(screen, 7, label, kCreditY);
  float x = label + 94.0f;
  for (const char* c = text; *c; ++c) {
    if (*c >= '0' && *c <= '9') {
      // Each figure is two sprites at one place, the later one on top: '3' draws 21, then 11.
      // Other characters, apart from '/', just leave a gap of one step.
      Sprite(screen, 18 + (*c - '0'), x, kCreditY);
      Sprite(screen, 8 + (*c - '0'), x, kCreditY);
    } else if (*c == '/') {
      Sprite(screen, 29, x, kCreditY);
      Sprite(screen, 28, x, kCreditY);
    }
    x += kFigureStep;
  }
}

void CreditRecord(int screen, const CreditQueueEntry& e, const char* text) {
  switch (e.kind) {
    case kCreditKindBanner:
      if (e.parameter <= 2) Sprite(screen, e.parameter, 122.0f, 260.0f);
      break;
    case kCreditKindTopLeft: TopLine(screen, e.parameter, kTopLineWideX[0], kTopLineNarrowX[0]); break;
    case 2:
    case 3:
    case 4: TopLine(screen, e.parameter, kTopLineWideX[1], kTopLineNarrowX[1]); break;
    case kCreditKindLine: CreditLine(screen, e.parameter, text); break;
    default: break;
  }
}
}  // namespace

void DrawTextEntry(const TextEntry* e, const char* text, int direct) {
  glBindTexture(GL_TEXTURE_2D, GetFontTexture(e->size_class));
  for (int s = 0; s < 2; ++s) {
    if ((e->screen_mask & (1 << s)) == 0) continue;
    int half = s;
    if (!direct) {
      // On the window the halves are mirrored: screen 0 gets half 1, x 640, unless the swap
      // setting turns it back to x 0.
      half = 1 - s;
      if (BitSetTest(gGameWork.SettingsBits, kSettingScreensSwapped)) half = 1 - half;
    }
    glViewport(640 * half, 0, 640, 480);
    Glyphs(*e, text);
  }
}

void DrawTextEntryDirect(const TextEntry* e, const char* text) { DrawTextEntry(e, text, 1); }

void DrawTextBuffer(int buffer) {
  const TextBuffer* b = GetTextBuffer(buffer);
  // Without an initialised GLUT no GL call may be made, so the pass leaves before touching any
  // state.
  if (!b || !glutGet(GLUT_INIT_STATE)) return;
  if (b->used > 0) {
    OverlayState();
    uint32_t offset = 0;
    while (offset + kTextEntryTextOffset < b->used) {
      TextEntry e;
      // Copied out rather than read in place, so the header needs no alignment or aliasing
      // guarantee from the byte buffer.
      memcpy(&e, b->data + offset, sizeof e);
      const char* text = reinterpret_cast<const char*>(b->data + offset + kTextEntryTextOffset);
      const uint32_t room = b->used - offset - kTextEntryTextOffset;
      // The buffer number doubles as the direct flag: 1 selects the target's layout, 0 the
      // window's.
      DrawTextEntry(&e, text, buffer);
      offset += TextEntrySize(static_cast<uint32_t>(strnlen(text, room)));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
  }
  SetCameraProjection();
}

void DrawCreditQueue() {
  const CreditDisplayQueue* q = GetCreditDisplayQueue();
  if (!glutGet(GLUT_INIT_STATE)) return;
  if (q->used > 0) {
    OverlayState();
    uint32_t offset = 0;
    while (offset + kCreditEntryTextOffset < q->used) {
      CreditQueueEntry e;
      memcpy(&e, q->data + offset, sizeof e);
      const char* text = reinterpret_cast<const char*>(q->data + offset + kCreditEntryTextOffset);
      const uint32_t room = q->used - offset - kCreditEntryTextOffset;
      glBindTexture(GL_TEXTURE_2D, GetCreditTexture());
      for (int s = 0; s < 2; ++s) {
        if ((e.screen_mask & (1 << s)) == 0) continue;
        // Screen s goes straight to half s; the swap setting has no part here, as the queue is
        // drawn into the target.
        glViewport(640 * s, 0, 640, 480);
        CreditRecord(s, e, text);
      }
      offset += CreditQueueEntrySize(static_cast<uint32_t>(strnlen(text, room)));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    // Must follow the whole walk: it reads and then clears the bits that Sprite gathered from this
    // pass's records.
    ReportCreditMessages();
  }
  SetCameraProjection();
}
