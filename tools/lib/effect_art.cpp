/*
 * Draws a numbered set of effect textures in code and writes each one to its own DDS file. A table
 * of runs is expanded into one row per number, and the row's shape picks a painter: either a
 * radial profile evaluated per texel or a frame function built from discs and strokes. Both kinds
 * end in one blending routine that clips to the image, so a painter may draw past the edges.
 * Scattered placement comes from a hash of fixed integers, so the same table gives the same
 * pictures each time, and the frames of a flip-book can share a layout while their time value
 * moves it on.
 */
#include "tools/lib/effect_art.h"

#include <cmath>
#include <cstdio>

#include "tools/lib/chunk_writer.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// A run of consecutive numbers that share a shape and colour; flip-books
// number their frames along the run.
struct EffectRun {
  // Goes into the file name and is also the base of the seed in EffectTextureImage.
  uint32_t first;
  uint32_t count;
  EffectShape shape;
  // Packed as 0xRRGGBBAA: Channel reads red at shift 24 and alpha at shift 0.
  uint32_t colour;
  // When false, each number of the run is a still of its own with frame 0 of 1, as with 711 and
  // 712.
  bool flip_book;
  // Edge length in texels. Images are square, and the painters rely on it by taking both half
  // extents from the width.
  uint16_t size;
};

// The white has alpha 0xC0, so a single stroke in it covers at most 192 / 255, about 0.75, of what
// lies below.
const uint32_t kBloodRed = 0xA00808FF, kBloodYellow = 0xC8C020FF, kScratchWhite = 0xF0F0F0C0;

// Ranges must not overlap: RunOf stops at the first match, and a number listed twice would have
// its file written twice. Gaps are fine. Keep count below 256, since frame numbers and counts are
// narrowed to 8 bits.
const EffectRun kRuns[] = {
    {200, 1, kShapePuff, 0xB8A888FF, false, 64},    // dust
    {201, 10, kShapeBurst, 0xFFE0A0FF, true, 128},  // rifle hit sparks
    {211, 10, kShapeBurst, 0xFFC080FF, true, 128},
    {221, 8, kShapeBurst, 0xFFF0C0FF, true, 128},
    {229, 10, kShapeBurst, 0xFFD090FF, true, 128},
    {246, 6, kShapeBurst, 0xE0E0FFFF, true, 128},
    {252, 5, kShapeBurst, 0xFFE0A0FF, true, 128},
    {257, 5, kShapeBurst, 0xC0FFC0FF, true, 128},
    {273, 1, kShapeStar, 0xFFF0D0FF, false, 64},  // rifle mark
    {274, 1, kShapeGlow, 0xFFE0A0FF, false, 32},  // spark
    {275, 1, kShapeRing, 0xFF8080FF, false, 64},  // misses, player 1 / 2
    {277, 1, kShapeStar, 0xFFFFFFFF, false, 64},
    {278, 1, kShapeStreak, 0xFFF8E0FF, false, 64},
    {279, 1, kShapeGlow, 0xFFD0A080, false, 64},  // halo
    {280, 9, kShapeBurst, 0xFFFFE0FF, true, 128},  // shot gun hit sparks; 280 and 281 are also the marker burst
    {300, 16, kShapeLeaves, 0x60A030FF, true, 128},  // surface impacts
    {316, 9, kShapeSplash, 0xC0D8F0FF, true, 128},
    {520, 19, kShapeSplat, kBloodRed, true, 128},  // flesh, RED
    {540, 19, kShapeSplat, kBloodYellow, true, 128},  // flesh, YELLOW
    {560, 8, kShapeBlood, kBloodRed, true, 256},  // blood overlays
    {600, 1, kShapePuff, 0x909090FF, false, 64},  // rocket smoke
    {601, 1, kShapeFlame, 0xFFA030FF, false, 64},
    {602, 1, kShapePuff, 0xE0D8D0FF, false, 64},  // rising puff
    {604, 1, kShapeRing, 0x8080FFFF, false, 64},
    {605, 1, kShapeRing, 0xFF8080FF, false, 64},
    {606, 1, kShapeRing, 0x8080FFFF, false, 64},
    {609, 1, kShapeStar, 0xC0D0FFFF, false, 64},
    {610, 1, kShapeStar, 0xE0FFE0FF, false, 64},
    {612, 1, kShapeRing, 0xFF8080FF, false, 64},
    {613, 1, kShapeRing, 0x8080FFFF, false, 64},
    {620, 8, kShapeBlood, kBloodYellow, true, 256},
    {640, 1, kShapeGlow, 0xFF6060FF, false, 64},  // kill markers, player 1 / 2
    {641, 1, kShapeGlow, 0x6080FFFF, false, 64},
    {650, 8, kShapeBlood, 0x706050C0, true, 256},  // OFF: mud
    {660, 6, kShapeClaw, kBloodRed, true, 256},
    {670, 6, kShapeClaw, kBloodYellow, true, 256},
    {680, 6, kShapeClaw, kScratchWhite, true, 256},
    {710, 1, kShapeSplat, kBloodRed, false, 64},  // kill particles
    {711, 2, kShapeDrop, kBloodRed, false, 32},
    {713, 1, kShapeSplat, kBloodYellow, false, 64},
    {714, 2, kShapeDrop, kBloodYellow, false, 32},
    {720, 1, kShapeStreak, 0xFF9090FF, false, 64},  // miss overlays
    {721, 1, kShapeStreak, 0x9090FFFF, false, 64},
    {805, 1, kShapeChip, 0x807868FF, false, 16},
    {900, 7, kShapeBite, kBloodRed, true, 256},
    {910, 7, kShapeBite, kBloodYellow, true, 256},
    {920, 7, kShapeBite, kScratchWhite, true, 256},
};

float Channel(uint32_t c, int shift) { return ((c >> shift) & 0xFF) / 255.0f; }

// A repeatable value in [0, 1) from two integers.
float Hash(uint32_t a, uint32_t b) {
  // Unsigned arithmetic wraps by definition, so overflow here is harmless. The low 24 bits are
  // kept because a float holds them exactly, which keeps the result below 1.
  uint32_t h = a * 374761393u + b * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0f;
}

// Blends colour c at coverage k over the texel (premultiplied "over").
void Paint(DdsImage& img, int x, int y, uint32_t c, float k) {
  // Clipping here lets callers pass any coordinates, and coverage at or below zero leaves the
  // texel untouched. Profiles and edge formulas can therefore return values outside 0 to 1.
  if (x < 0 || y < 0 || x >= static_cast<int>(img.width) || y >= static_cast<int>(img.height) || k <= 0.0f) return;
  if (k > 1.0f) k = 1.0f;
  uint8_t* t = img.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  const float a = Channel(c, 0) * k;
  const float old_a = t[3] / 255.0f;
  const float out_a = a + old_a * (1.0f - a);
  for (int i = 0; i < 3; ++i) {
    const float src = Channel(c, 24 - 8 * i);
    const float dst = t[i] / 255.0f;
    // Dividing by the resulting alpha stores straight colour, not colour multiplied by alpha. Over
    // a texel of alpha 0 the old colour drops out and the source colour is kept as it is. The test
    // avoids 0 / 0 when both alphas are zero.
    const float v = out_a > 0.0f ? (src * a + dst * old_a * (1.0f - a)) / out_a : 0.0f;
    t[i] = static_cast<uint8_t>(v * 255.0f + 0.5f);
  }
  t[3] = static_cast<uint8_t>(out_a * 255.0f + 0.5f);
}

// A disc of radius r with a soft edge of `soft` texels.
void Disc(DdsImage& img, float cx, float cy, float r, float soft, uint32_t c) {
  for (int y = static_cast<int>(cy - r - soft); y <= static_cast<int>(cy + r + soft) + 1; ++y)
    for (int x = static_cast<int>(cx - r - soft); x <= static_cast<int>(cx + r + soft) + 1; ++x) {
      const float d = hypotf(x + 0.5f - cx, y + 0.5f - cy);
      // Coverage is full up to r and falls to 0 at r + soft, so the soft edge lies outside the
      // radius. With r 10 and soft 4, a texel at distance 12 gets 0.5. A soft of 0 gives a hard
      // edge and avoids the division.
      Paint(img, x, y, c, soft > 0.0f ? (r + soft - d) / soft : (d <= r ? 1.0f : 0.0f));
    }
}

// A segment of width w, tapering to `tip` of its width at the far end.
void Stroke(DdsImage& img, float x0, float y0, float x1, float y1, float w, float tip, uint32_t c) {
  const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  const int minx = static_cast<int>(fminf(x0, x1) - w) - 1, maxx = static_cast<int>(fmaxf(x0, x1) + w) + 1;
  const int miny = static_cast<int>(fminf(y0, y1) - w) - 1, maxy = static_cast<int>(fmaxf(y0, y1) + w) + 1;
  for (int y = miny; y <= maxy; ++y)
    for (int x = minx; x <= maxx; ++x) {
      const float px = x + 0.5f - x0, py = y + 0.5f - y0;
      // Position of the texel's nearest point along the segment. Clamping it to 0 to 1 rounds both
      // ends, and a segment of zero length becomes a dot instead of dividing by zero.
      float t = len2 > 0.0f ? (px * dx + py * dy) / len2 : 0.0f;
      t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
      const float d = hypotf(px - dx * t, py - dy * t);
      // Half the width at that point: with w 4 and tip 0.25 it runs from 2 at the start to 0.5 at
      // the far end. Swapping the end points therefore flips the taper.
      const float half = 0.5f * w * (1.0f - (1.0f - tip) * t);
      // The edge fades over one texel, from full at half - 0.25 to nothing at half + 0.75, so thin
      // strokes stay smooth.
      Paint(img, x, y, c, half + 0.75f - d);
    }
}

// Multiplies the colour's own alpha by a rather than replacing it, so a translucent colour stays
// translucent while it fades.
uint32_t WithAlpha(uint32_t c, float a) {
  const float v = Channel(c, 0) * (a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a));
  return (c & 0xFFFFFF00u) | static_cast<uint32_t>(v * 255.0f);
}

// Brightens or darkens red, green and blue, capped at full, and keeps alpha.
uint32_t Scaled(uint32_t c, float k) {
  uint32_t out = c & 0xFFu;
  for (int shift = 8; shift <= 24; shift += 8) {
    float v = Channel(c, shift) * k;
    v = v > 1.0f ? 1.0f : v;
    out |= static_cast<uint32_t>(v * 255.0f) << shift;
  }
  return out;
}

void RadialFill(DdsImage& img, uint32_t c, float (*profile)(float d, float angle, uint32_t seed), uint32_t seed) {
  const float half = img.width / 2.0f;
  for (uint32_t y = 0; y < img.height; ++y)
    for (uint32_t x = 0; x < img.width; ++x) {
      const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
      Paint(img, static_cast<int>(x), static_cast<int>(y), c, profile(hypotf(dx, dy), atan2f(dy, dx), seed));
    }
}

float PuffProfile(float d, float angle, uint32_t seed) {
  float wobble = 0.0f;
  // Whole multiples of the angle (3, 6 and 9) make the outline close without a seam at plus and
  // minus pi. The amplitudes 0.06, 0.03 and 0.02 add up to 0.11, so the radius stays between 0.74
  // and 0.96, inside the image.
  for (int k = 1; k <= 3; ++k) wobble += 0.06f * sinf(k * 3 * angle + Hash(seed, k) * 6.28f) / k;
  const float r = 0.85f + wobble;
  const float v = 1.0f - d / r;
  // The hash adds a fine grain of up to 20 percent. The angle goes through int first because
  // converting a negative float straight to unsigned is undefined.
  return v > 0.0f ? v * v * (0.8f + 0.2f * Hash(static_cast<uint32_t>(d * 40), static_cast<uint32_t>(static_cast<int>(angle * 20)))) : 0.0f;
}

float GlowProfile(float d, float, uint32_t) {
  const float v = 1.0f - d;
  return v > 0.0f ? v * v * v + (d < 0.15f ? 1.0f : 0.0f) : 0.0f;
}

float StarProfile(float d, float angle, uint32_t) {
  // The cosine of twice the angle peaks along the two axes, giving four rays, and the high power
  // makes them narrow. The glow in the middle is shrunk to end at 0.625.
  const float rays = powf(fabsf(cosf(2.0f * angle)), 24.0f) * fmaxf(0.0f, 1.0f - d);
  return GlowProfile(d * 1.6f, angle, 0) + rays;
}

float RingProfile(float d, float, uint32_t) {
  // Brightest at 0.7 of the half width, fading to nothing at 0.58 and 0.82.
  const float v = 1.0f - fabsf(d - 0.7f) / 0.12f;
  return v > 0.0f ? v : 0.0f;
}

float FlameProfile(float d, float angle, uint32_t) {
  // Taller than wide: the tongue reaches up (negative y in the image).
  const float stretch = 1.0f + 0.6f * fmaxf(0.0f, -sinf(angle));
  const float v = 1.0f - d / stretch;
  return v > 0.0f ? v * v * 1.5f : 0.0f;
}

// Adds green inside half the radius and blue inside a third, so the flame turns pale towards its
// centre. It changes colour only, not alpha, and must follow RadialFill, whose painting would
// replace the tint.
void FlameColour(DdsImage& img) {
  const float half = img.width / 2.0f;
  for (uint32_t y = 0; y < img.height; ++y)
    for (uint32_t x = 0; x < img.width; ++x) {
      uint8_t* t = img.At(x, y);
      const float d = hypotf(x + 0.5f - half, y + 0.5f - half) / half;
      t[1] = static_cast<uint8_t>(fminf(255.0f, t[1] + 120.0f * fmaxf(0.0f, 1.0f - 2.0f * d)));
      t[2] = static_cast<uint8_t>(fminf(255.0f, t[2] + 160.0f * fmaxf(0.0f, 1.0f - 3.0f * d)));
    }
}

// Flip-book families: t runs from 0 at the first frame to 1 at the last.
void BurstFrame(DdsImage& img, uint32_t c, float t, uint32_t seed) {
  const float half = img.width / 2.0f;
  Disc(img, half, half, half * 0.25f * (1.0f - t), half * 0.15f, WithAlpha(c, 1.0f - t));
  for (int i = 0; i < 12; ++i) {
    const float a = Hash(seed, i) * 2 * kPi, speed = 0.5f + 0.5f * Hash(seed, i + 50);
    // The outer end travels with t and the inner end follows at 0.55 of it, so sparks lengthen as
    // they fly. Angle and speed depend only on the seed, which keeps each spark on its line from
    // frame to frame.
    const float r1 = half * 0.9f * speed * (0.2f + 0.8f * t), r0 = r1 * 0.55f;
    Stroke(img, half + cosf(a) * r0, half + sinf(a) * r0, half + cosf(a) * r1, half + sinf(a) * r1,
           3.0f * (1.0f - 0.6f * t), 0.3f, WithAlpha(c, 1.0f - t * t));
  }
}

void LeavesFrame(DdsImage& img, uint32_t c, float t, uint32_t seed) {
  const float half = img.width / 2.0f;
  Disc(img, half, half * 1.3f, half * (0.2f + 0.5f * t), half * 0.3f, WithAlpha(0x8C7050FF, 0.6f * (1.0f - t)));
  for (int i = 0; i < 14; ++i) {
    // Angles from -0.1 pi to -0.9 pi throw the leaves upwards, as y grows downwards; the t * t
    // term below then pulls them back down.
    const float a = -kPi * (0.1f + 0.8f * Hash(seed, i)), speed = 0.4f + 0.6f * Hash(seed, i + 30);
    const float r = half * speed * (0.3f + t);
    const float x = half + cosf(a) * r, y = half * 1.2f + sinf(a) * r + half * 0.8f * t * t;
    const uint32_t leaf = i % 3 == 0 ? 0x6A5030FF : Scaled(c, 0.7f + 0.6f * Hash(seed, i + 70));
    const float turn = Hash(seed, i + 90) * kPi + t * 4.0f;
    Stroke(img, x - cosf(turn) * 4, y - sinf(turn) * 4, x + cosf(turn) * 4, y + sinf(turn) * 4, 4.0f, 0.2f,
           WithAlpha(leaf, 1.0f - t * t));
  }
}

void SplashFrame(DdsImage& img, uint32_t c, float t, uint32_t seed) {
  const float half = img.width / 2.0f;
  for (int i = 0; i < 16; ++i) {
    // Drops sit 2 pi / 16, about 0.39 radians, apart and the jitter stays below 0.3, so they keep
    // their order round the ring. The 0.6 on y flattens the ring as if seen at a slant.
    const float a = i * 2 * kPi / 16 + Hash(seed, i) * 0.3f;
    const float r = half * (0.15f + 0.7f * t) * (0.8f + 0.2f * Hash(seed, i + 20));
    Disc(img, half + cosf(a) * r, half + sinf(a) * r * 0.6f, 3.5f * (1.0f - 0.5f * t), 1.5f, WithAlpha(c, 1.0f - t));
  }
  Disc(img, half, half, half * 0.2f * (1.0f - t), 4.0f, WithAlpha(c, 0.8f * (1.0f - t)));
}

void SplatFrame(DdsImage& img, uint32_t c, float t, uint32_t seed) {
  const float half = img.width / 2.0f;
  // The square root makes the splat spread fast at first: at t 0.25 half of the growth is done.
  const float grow = 0.25f + 0.55f * sqrtf(t);
  const float fade = 1.0f - 0.7f * t * t;
  Disc(img, half, half, half * 0.35f * grow, half * 0.1f, WithAlpha(Scaled(c, 0.7f), fade));
  for (int i = 0; i < 9; ++i) {
    const float a = Hash(seed, i) * 2 * kPi, r = half * grow * (0.5f + 0.5f * Hash(seed, i + 10));
    Stroke(img, half, half, half + cosf(a) * r, half + sinf(a) * r, half * 0.18f * grow, 0.25f, WithAlpha(c, fade));
    Disc(img, half + cosf(a) * r * 1.15f, half + sinf(a) * r * 1.15f, 2.5f + 2.0f * Hash(seed, i + 40), 1.0f,
         WithAlpha(c, fade));
  }
}

void ClawFrame(DdsImage& img, uint32_t c, float t, uint32_t) {
  // The slashes tear across in the first frames and stay, then fade at the end.
  const float n = img.width;
  // The slashes reach full length at t 0.4. In a run of six frames that is the fourth, after
  // reaches of 0, 0.42 and 0.83.
  const float reach = fminf(1.0f, t * 2.5f);
  for (int i = 0; i < 3; ++i) {
    const float x0 = n * (0.25f + 0.18f * i), y0 = n * 0.12f;
    const float x1 = x0 - n * 0.3f, y1 = n * 0.88f;
    const float xe = x0 + (x1 - x0) * reach, ye = y0 + (y1 - y0) * reach;
    // A wide dark stroke goes down first and a narrower one in the full colour on top, which
    // leaves a dark rim. The order matters.
    Stroke(img, x0, y0, xe, ye, n * 0.05f, 0.2f, WithAlpha(Scaled(c, 0.6f), 1.0f));
    Stroke(img, x0, y0, xe, ye, n * 0.025f, 0.2f, c);
  }
}

void BiteFrame(DdsImage& img, uint32_t c, float t, uint32_t seed) {
  // The jaws are closed from t 1/3 on; the rows then rest at 0.35 and 0.65 of the height.
  const float n = img.width, close = fminf(1.0f, t * 3.0f);
  for (int row = 0; row < 2; ++row) {
    const float base = row == 0 ? n * (0.1f + 0.25f * close) : n * (0.9f - 0.25f * close);
    for (int i = 0; i < 7; ++i) {
      const float x = n * (0.14f + 0.12f * i);
      const float arc = n * 0.08f * sinf(kPi * i / 6.0f);
      const float y = row == 0 ? base + arc : base - arc;
      const float tooth = n * (0.07f + 0.03f * Hash(seed, i + row * 7));
      // Each stroke starts at the root and ends at y, so the taper puts the point towards the
      // middle of the image in both rows.
      Stroke(img, x, y - (row == 0 ? tooth : -tooth), x, y, n * 0.05f, 0.1f, c);
    }
  }
}

void BloodFrame(DdsImage& img, uint32_t c, float t, uint32_t seed) {
  const float n = img.width;
  for (int i = 0; i < 7; ++i) {
    // Position depends on the seed alone, so a drop stays in place while its radius and its run
    // grow with t.
    const float x = n * (0.15f + 0.7f * Hash(seed, i)), y = n * (0.15f + 0.5f * Hash(seed, i + 9));
    const float r = n * (0.05f + 0.08f * Hash(seed, i + 20)) * (0.5f + t);
    Disc(img, x, y, r, 3.0f, WithAlpha(c, 0.9f));
    // Runs drip down as the frames go on.
    Stroke(img, x, y, x, y + r + n * 0.35f * t * Hash(seed, i + 30), r * 0.5f, 0.4f, WithAlpha(c, 0.9f));
  }
}

// Returns the offset within the run. 0 is also the answer for a number outside the table, so
// callers must test the pointer, which is then null.
uint32_t RunOf(uint32_t number, const EffectRun** run) {
  for (const EffectRun& r : kRuns)
    if (number >= r.first && number < r.first + r.count) {
      *run = &r;
      return number - r.first;
    }
  *run = nullptr;
  return 0;
}

}  // namespace

std::vector<EffectTextureRow> EffectTextureRows() {
  std::vector<EffectTextureRow> rows;
  for (const EffectRun& r : kRuns)
    for (uint32_t i = 0; i < r.count; ++i)
      rows.push_back({r.first + i, r.shape, r.colour, static_cast<uint8_t>(r.flip_book ? i : 0),
                      static_cast<uint8_t>(r.flip_book ? r.count : 1), r.size});
  return rows;
}

std::string EffectTextureFile(uint32_t number) {
  char name[64];
  snprintf(name, sizeof name, "texture/effect/effect_%03u.dds", number);
  return name;
}

DdsImage EffectTextureImage(const EffectTextureRow& row) {
  // The fill is the effect's colour with alpha 0, so texels start out transparent.
  DdsImage img = MakeDdsImage(row.size, row.size, row.colour & 0xFFFFFF00u);
  // The last frame still shows a little: t stops one frame short of 1.
  const float t = row.frames > 1 ? row.frame / static_cast<float>(row.frames) : 0.0f;
  const EffectRun* run = nullptr;
  RunOf(row.number, &run);
  // Frames of one run share the seed of its first number; without that the pieces would jump about
  // between frames.
  const uint32_t seed = run != nullptr ? run->first : row.number;
  switch (row.shape) {
    case kShapePuff: RadialFill(img, row.colour, PuffProfile, row.number); break;
    case kShapeGlow: RadialFill(img, row.colour, GlowProfile, 0); break;
    case kShapeStar: RadialFill(img, row.colour, StarProfile, 0); break;
    case kShapeRing: RadialFill(img, row.colour, RingProfile, 0); break;
    case kShapeStreak:
      Stroke(img, row.size * 0.05f, row.size * 0.5f, row.size * 0.95f, row.size * 0.5f, row.size * 0.2f, 0.6f,
             row.colour);
      break;
    case kShapeFlame:
      RadialFill(img, row.colour, FlameProfile, 0);
      FlameColour(img);
      break;
    case kShapeChip: {
      const float s = row.size;
      Stroke(img, s * 0.2f, s * 0.3f, s * 0.8f, s * 0.7f, s * 0.45f, 0.3f, row.colour);
      break;
    }
    // Starts the burst at 0.15 so that the sparks are already on their way in the first frame; the
    // last of ten frames gets 0.915.
    case kShapeBurst: BurstFrame(img, row.colour, 0.15f + 0.85f * t, seed); break;
    case kShapeLeaves: LeavesFrame(img, row.colour, t, seed); break;
    case kShapeSplash: SplashFrame(img, row.colour, t, seed); break;
    // A single splat has no time of its own and is drawn at 0.4, partly spread. Adding the row's
    // number gives each frame its own arms, unlike the other flip-books.
    case kShapeSplat: SplatFrame(img, row.colour, row.frames > 1 ? t : 0.4f, seed + row.number); break;
    case kShapeDrop: Disc(img, row.size / 2.0f, row.size / 2.0f, row.size * 0.3f, row.size * 0.1f, row.colour); break;
    case kShapeClaw: ClawFrame(img, row.colour, t, seed); break;
    case kShapeBite: BiteFrame(img, row.colour, t, seed); break;
    case kShapeBlood: BloodFrame(img, row.colour, t, seed); break;
  }
  return img;
}

bool WriteEffectArt(const char* root) {
  std::string r = root;
  // The empty test must come first, because back() on an empty string is undefined.
  if (r.empty() || r.back() != '/') r += '/';
  // Stops at the first failed write; files written before it stay on disk.
  for (const EffectTextureRow& row : EffectTextureRows())
    if (!WriteFileBytes(r + EffectTextureFile(row.number), WriteDdsPlain(EffectTextureImage(row), 7, 0))) return false;
  return true;
}
