/*
 * Animates and draws a looping backdrop of light bands. Init builds the descriptions from three
 * key tables and starts one animator for each band; update steps them and ties each right-hand
 * band to its left partner; draw lays an opaque-white tinted gradient first and adds the bands
 * over it. Init has to run before the other two, since a band that was never started is skipped.
 */
#include "screen/menu_background.h"

#include <cstring>

#include "render/draw2d.h"
#include "screen/front_common.h"

namespace {

SpriteAnimator g_bands[kMenuBandAnimators];

constexpr float kSheet = 1024.0f, kCellWidth = 1024.0f;
const UVRect kBandCells[3] = {{0, 0, 1024, 256}, {0, 256, 1024, 256}, {0, 512, 1024, 256}};
const UVRect kGradientCell = {4, 772, 480, 16};

// Expects alpha from 0 to 1 and rounds: 0.5 gives 128, or 0x80, in the low byte.
uint32_t White(float alpha) { return 0xFFFFFF00u | static_cast<uint32_t>(alpha * 255.0f + 0.5f); }

#define BAND(x0, y0, x1, y1, h0, h1, a0, a1, n) \
  {x0, y0, x1, y1, 1.0f, h0, 1.0f, h1, 0.0f, 0.0f, White(a0), White(a1), n}
const SpriteAnimKey kBand0[] = {
    BAND(-7, 72, -240, -40, 1.6f, 2.0f, 0.5f, 0.7f, 350),
    BAND(-240, -40, -640, 130, 2.0f, 1.0f, 0.7f, 0.2f, 300),
    BAND(-640, 130, -320, -150, 1.0f, 3.0f, 0.2f, 0.4f, 300),
    BAND(-320, -150, -7, 72, 3.0f, 1.6f, 0.4f, 0.5f, 250),
};
// All three tables last 1200 frames. This one ends at x -380 and restarts at -1404, exactly 1024
// less; the right band then stands where the left one was, so the jump does not show.
const SpriteAnimKey kBand2[] = {
    BAND(-1404, 40, -1334, 4, 2.0f, 1.6f, 0.5f, 0.4f, 300),
    BAND(-1334, 4, -1014, 116, 1.6f, 1.4f, 0.4f, 0.6f, 300),
    BAND(-1014, 116, -704, -10, 1.4f, 2.0f, 0.6f, 0.4f, 300),
    BAND(-704, -10, -380, 40, 2.0f, 2.0f, 0.4f, 0.5f, 300),
};
const SpriteAnimKey kBand4[] = {
    BAND(-2, -70, -252, -30, 2.0f, 1.6f, 1.0f, 0.1f, 250),
    BAND(-252, -30, -512, 5, 1.6f, 1.5f, 0.1f, 0.3f, 300),
    BAND(-512, 5, -852, 95, 1.5f, 1.0f, 0.3f, 0.5f, 300),
    BAND(-852, 95, -1026, -70, 1.0f, 2.0f, 0.5f, 1.0f, 350),
};
#undef BAND

// The odd band of each pair starts one cell further right; its x is then
// kept at its partner's plus the cell width.
SpriteAnimKey g_right_keys[3][4];
// Module-wide because the running animators keep pointers to their descriptions.
SpriteAnimDesc g_descs[kMenuBands];

void BuildDescs() {
  const SpriteAnimKey* left[3] = {kBand0, kBand2, kBand4};
  for (int pair = 0; pair < 3; ++pair) {
    for (int k = 0; k < 4; ++k) {
      g_right_keys[pair][k] = left[pair][k];
      g_right_keys[pair][k].x_from += kCellWidth;
      g_right_keys[pair][k].x_to += kCellWidth;
    }
    g_descs[2 * pair] = SpriteAnimDesc{0, left[pair], static_cast<uint32_t>(pair), 4, {0, 0, 0}, 0, kSpriteAnimLoop};
    g_descs[2 * pair + 1] =
        SpriteAnimDesc{0, g_right_keys[pair], static_cast<uint32_t>(pair), 4, {0, 0, 0}, 0, kSpriteAnimLoop};
  }
}

}  // namespace

void MenuBackgroundInit() {
  memset(g_bands, 0, sizeof g_bands);
  BuildDescs();
  for (int b = 0; b < kMenuBands; ++b) SpriteAnimStart(&g_bands[b], &g_descs[b]);
}

void MenuBackgroundUpdate() {
  for (int b = 0; b < kMenuBands; ++b) {
    if (!g_bands[b].active) continue;
    SpriteAnimStep(&g_bands[b]);
    // The even band has already been stepped in this loop, so its new x is used and no gap opens
    // between the two.
    if (b & 1) g_bands[b].x = g_bands[b - 1].x + kCellWidth;
  }
}

void MenuBackgroundDraw() {
  BlendNormal();
  float uv[8];
  MakeQuadUVFlip(uv, kGradientCell, kSheet, kSheet, kUVFlipU | kUVFlipV | kUVQuarterTurn);
  // The 480 x 16 cell is turned upright to 16 x 480, then widened 40 times: 16 x 40 = 640.
  DrawStaticTexUVScaled(0.0f, 0.0f, 16.0f, 480.0f, 40.0f, 1.0f, kMenuBackgroundTexture, uv, kOpaqueWhite);
  BlendAdditive();
  for (int b = 0; b < kMenuBands; ++b) {
    const SpriteAnimator& a = g_bands[b];
    if (!a.active) continue;
    DrawStaticCell(kMenuBackgroundTexture, kSheet, kSheet, kBandCells[a.cell % 3], a.x, a.y, a.width, a.height,
                   SpriteAnimColour(&a), 0);
  }
  // Puts normal blending back for whatever the screen draws next.
  BlendNormal();
}

const SpriteAnimator* MenuBand(int band) { return band >= 0 && band < kMenuBands ? &g_bands[band] : nullptr; }
