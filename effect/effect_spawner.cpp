// Effect spawners: a five-sprite flourish from the left or the right of the
// main monitor, each sprite on its own animator in the effect-sprite pool.
#include <GL/gl.h>

#include <cstring>

#include "effect/sprite_anim.h"
#include "effect/world_icon.h"
#include "framework/game_work.h"
#include "render/draw2d.h"

namespace {

enum {
  // The number of updates a spawner stays in use. The latest start frame in the sequences is 8, so
  // its sprites are launched long before the end; they run on their own and may outlast it.
  kSpawnerLength = 75,
  kSpawnerSequences = 5,
  // Lies outside the cell tables; StartSprite swaps it for a real cell, and DrawEffectSprites
  // would skip it otherwise.
  kLabelByVariant = 1000,  // cell word standing for the variant's label
  kSheetFlourish = 100,
  kSheetLabels = 0,
};

// Owner words of the descriptors: flip flags, texture, additive.
enum { kWordFlip = 0, kWordTexture = 1, kWordAdditive = 2 };

// The panel uses cell 0, its glow cell 1 and the band cell 2. The entry counts here and in
// kLabelCells are repeated as 3 and 5 in DrawEffectSprites, which must follow a change.
const UVRect kFlourishCells[3] = {{636, 448, 320, 60}, {636, 384, 320, 60}, {488, 500, 144, 8}};
const UVRect kLabelCells[5] = {{4, 244, 128, 28}, {136, 244, 128, 28}, {268, 244, 128, 28}, {400, 244, 128, 28},
                               {900, 4, 40, 32}};
// Maps a variant to its label cell: variant 0 shows cell 1, 1 shows 2, 2 shows 0 and 3 shows 3.
const uint32_t kVariantLabel[4] = {1, 2, 0, 3};

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Key helpers: a move with a size, and a hold or colour change in place.
constexpr SpriteAnimKey Move(float x0, float y0, float x1, float y1, float w0, float h0, float w1, float h1,
                             uint32_t c0, uint32_t c1, uint32_t frames) {
  return SpriteAnimKey{x0, y0, x1, y1, w0, h0, w1, h1, 0.0f, 0.0f, c0, c1, frames};
}
constexpr SpriteAnimKey Stay(float x, float y, float w, float h, uint32_t c0, uint32_t c1, uint32_t frames) {
  return Move(x, y, x, y, w, h, w, h, c0, c1, frames);
}

// One side's keys: the band, the panel, its glow, the label and the icon.
#define FLOURISH_KEYS(SIDE, BAND_X0, BAND_X1, BAND_X2, BAND_TINT, PANEL_X, PANEL_GROW_X, GLOW_X, FLASH, FADED,      \
                      LABEL_X0, LABEL_X1, LABEL_X2, ICON_X0, ICON_X1, ICON_X2)                                     \
  const SpriteAnimKey SIDE##Band[] = {                                                                              \
      Move(BAND_X0, 90, BAND_X1, 88, 3.6f, 0.5f, 8.33f, 1.0f, BAND_TINT, BAND_TINT, 8),                             \
      Move(BAND_X1, 88, BAND_X2, 88, 8.33f, 1.0f, 8.33f, 1.0f, BAND_TINT, BAND_TINT, 5)};                           \
  const SpriteAnimKey SIDE##Panel[] = {                                                                             \
      Move(PANEL_GROW_X, 79, PANEL_X, 64, 0.5f, 0.5f, 1, 1, kWhite, kWhite, 5),                                     \
      Stay(PANEL_X, 64, 1, 1, kWhite, FLASH, 3), Stay(PANEL_X, 64, 1, 1, FLASH, kWhite, 4),                        \
      Stay(PANEL_X, 64, 1, 1, kWhite, FLASH, 3), Stay(PANEL_X, 64, 1, 1, FLASH, kWhite, 4),                        \
      Stay(PANEL_X, 64, 1, 1, kWhite, FLASH, 3), Stay(PANEL_X, 64, 1, 1, FLASH, kWhite, 4),                        \
      Stay(PANEL_X, 64, 1, 1, kWhite, FLASH, 3), Stay(PANEL_X, 64, 1, 1, FLASH, kWhite, 4),                        \
      Stay(PANEL_X, 64, 1, 1, kWhite, FADED, 44)};                                                                  \
  const SpriteAnimKey SIDE##Glow[] = {Move(PANEL_GROW_X, 79, PANEL_X, 64, 0.5f, 0.5f, 1, 1, kWhite, kWhite, 5),     \
                                      Move(PANEL_X, 64, GLOW_X, 55, 1, 1, 1.1f, 1.3f, kWhite, 0xFFFFFF00u, 33)};    \
  const SpriteAnimKey SIDE##Label[] = {Move(LABEL_X0, 122, LABEL_X1, 122, 1, 1, 1, 1, kWhite, kWhite, 5),           \
                                       Move(LABEL_X1, 122, LABEL_X2, 122, 1, 1, 1, 1, kWhite, kWhite, 2),           \
                                       Stay(LABEL_X2, 122, 1, 1, kWhite, kWhite, 35),                               \
                                       Stay(LABEL_X2, 122, 1, 1, kWhite, 0xFFFFFF00u, 20)};                         \
  const SpriteAnimKey SIDE##Icon[] = {                                                                              \
      Move(ICON_X0, 120, ICON_X1, 120, 1, 1, 1, 1, kWhite, kWhite, 5),                                              \
      Move(ICON_X1, 120, ICON_X2, 120, 1, 1, 1, 1, kWhite, kWhite, 2),                                              \
      Stay(ICON_X2, 120, 1, 1, kWhite, FLASH, 2), Stay(ICON_X2, 120, 1, 1, FLASH, kWhite, 2),                      \
      Stay(ICON_X2, 120, 1, 1, kWhite, FLASH, 2), Stay(ICON_X2, 120, 1, 1, FLASH, kWhite, 2),                      \
      Stay(ICON_X2, 120, 1, 1, kWhite, FLASH, 2), Stay(ICON_X2, 120, 1, 1, FLASH, kWhite, 2),                      \
      Stay(ICON_X2, 120, 1, 1, kWhite, FLASH, 2), Stay(ICON_X2, 120, 1, 1, FLASH, kWhite, 2),                      \
      Stay(ICON_X2, 120, 1, 1, kWhite, FLASH, 2), Stay(ICON_X2, 120, 1, 1, FLASH, kWhite, 2),                      \
      Stay(ICON_X2, 120, 1, 1, kWhite, FLASH, 2), Stay(ICON_X2, 120, 1, 1, FLASH, kWhite, 2),                      \
      Stay(ICON_X2, 120, 1, 1, kWhite, FLASH, 2), Stay(ICON_X2, 120, 1, 1, FLASH, kWhite, 2),                      \
      Stay(ICON_X2, 120, 1, 1, kWhite, FLASH, 2), Stay(ICON_X2, 120, 1, 1, FLASH, kWhite, 2),                      \
      Stay(ICON_X2, 120, 1, 1, kWhite, 0xFFFFFF00u, 20)};

// The panel grows about its centre: at half size the middle is 88 + 160 / 2 = 168, at full size 8
// + 320 / 2 = 168. Label and icon overshoot by 20 before settling, as in 34 to 14 and 126 to 106.
// The key lengths add up to 13 frames for the band, 77 for the panel, 38 for the glow, 62 for the
// label and 59 for the icon.
FLOURISH_KEYS(kLeft, -529, -471, 640, 0xFFFFCCFFu, 8, 88, 0, 0xFFB2B2FFu, 0xFF333300u, -129, 34, 14, -37, 126, 106)
FLOURISH_KEYS(kRight, 640, -41, -1241, 0xCCFFFFFFu, 312, 392, 288, 0xB2B2FFFFu, 0x3333FF00u, 640, 442, 462, 732,
              564, 584)
#undef FLOURISH_KEYS

template <size_t N>
constexpr uint32_t Count(const SpriteAnimKey (&)[N]) {
  // Taken from the array type, so a key added to the macro needs no second edit of the count.
  return static_cast<uint32_t>(N);
}

// The band starts at frame 0 and the rest at 8, the length of the band's first key. Sprites
// started in one update take rising pool slots and are drawn in slot order, so the glow, label and
// icon are drawn after the panel.
#define SEQUENCE(SIDE, FLIP)                                                                                      \
  {                                                                                                               \
    {0, SIDE##Band, 2, Count(SIDE##Band), {0, kSheetFlourish, 0}, 0, kSpriteAnimStop},                            \
        {8, SIDE##Panel, 0, Count(SIDE##Panel), {0, kSheetFlourish, 0}, 0, kSpriteAnimStop},                      \
        {8, SIDE##Glow, 1, Count(SIDE##Glow), {0, kSheetFlourish, 0}, 0, kSpriteAnimStop},                        \
        {8, SIDE##Label, kLabelByVariant, Count(SIDE##Label), {FLIP, kSheetLabels, 0}, 0, kSpriteAnimStop},       \
        {8, SIDE##Icon, 4, Count(SIDE##Icon), {0, kSheetLabels, 0}, 0, kSpriteAnimStop},                          \
  }
const SpriteAnimDesc kLeftSequence[kSpawnerSequences] = SEQUENCE(kLeft, 0);
// Only the label takes the flip word, so the right side mirrors that cell and uses the others
// unflipped.
const SpriteAnimDesc kRightSequence[kSpawnerSequences] = SEQUENCE(kRight, kUVFlipU);
#undef SEQUENCE

// Keeps the timing of one flourish only: a started sprite has no link back to its spawner.
struct EffectSpawner {
  uint8_t used;
  uint8_t kind;  // 0 left, 1 right
  uint32_t frame, length, count, variant;
  const SpriteAnimDesc* sequence;
};

struct SpawnerPools {
  EffectSpawner spawners[kEffectSpawners];
  SpriteAnimator sprites[kEffectSprites];
};
SpawnerPools g_pools;

// Uses the first idle animator; with none free the sprite is dropped, without a count or a later
// retry.
void StartSprite(const SpriteAnimDesc* desc, uint32_t variant) {
  for (SpriteAnimator& s : g_pools.sprites) {
    if (s.active) continue;
    memset(&s, 0, sizeof s);
    SpriteAnimStart(&s, desc);
    // Comes after SpriteAnimStart, since the memset left the cell at 0 and the marker arrives with
    // the descriptor.
    if (s.cell == kLabelByVariant) s.cell = kVariantLabel[variant & 3u];
    return;
  }
}

}  // namespace

void ClearEffectSprites() { memset(&g_pools, 0, sizeof g_pools); }

void StartEffectSpawner(int kind) { StartEffectSpawnerVariant(kind, 0); }

void StartEffectSpawnerVariant(int kind, int variant) {
  for (EffectSpawner& s : g_pools.spawners) {
    if (s.used) continue;
    // Any kind but 0 means right. The cast before the mask makes variants wrap: 5 becomes 1 and -1
    // becomes 3. When every spawner is busy, the loop ends without starting anything.
    s = EffectSpawner{1, static_cast<uint8_t>(kind != 0), 0, kSpawnerLength, kSpawnerSequences,
                      static_cast<uint32_t>(variant) & 3u, kind == 0 ? kLeftSequence : kRightSequence};
    return;
  }
}

// Starts sprites before stepping the pool, so a new sprite can take its first step in the same
// update. A frame is compared before it is raised: start frame 0 fires in the spawner's first
// update and 8 in its ninth.
void UpdateEffectSpawners() {
  for (EffectSpawner& s : g_pools.spawners) {
    if (!s.used) continue;
    for (uint32_t i = 0; i < s.count; ++i)
      if (s.sequence[i].start_frame == s.frame) StartSprite(&s.sequence[i], s.variant);
    // Frame 74 is the last one compared; raising it to 75 frees the spawner.
    if (++s.frame >= s.length) s.used = 0;
  }
  for (SpriteAnimator& a : g_pools.sprites)
    if (a.active) SpriteAnimStep(&a);
}

void DrawEffectSprites() {
  float offset = gGameWork.current_phase == kPhaseStageResult ? 40.0f : 0.0f;
  for (const SpriteAnimator& a : g_pools.sprites) {
    if (!a.active || !a.desc) continue;
    uint32_t texture = a.desc->owner_words[kWordTexture];
    const UVRect* cells = texture == kSheetFlourish ? kFlourishCells : kLabelCells;
    uint32_t cell_count = texture == kSheetFlourish ? 3 : 5;
    if (a.cell >= cell_count) continue;
    const UVRect& r = cells[a.cell];
    float uv[8];
    MakeQuadUVFlip(uv, r, 1024.0f, 512.0f, a.desc->owner_words[kWordFlip]);
    // Switched for this sprite and put back after it, as the loop sets no factors for ordinary
    // sprites and relies on those the caller left. The sequences above carry 0 in this word.
    if (a.desc->owner_words[kWordAdditive]) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    DrawTexUVScaled(a.x, a.y + offset, static_cast<float>(r.w), static_cast<float>(r.h), a.width, a.height,
                    static_cast<int32_t>(texture), uv, SpriteAnimColour(&a));
    if (a.desc->owner_words[kWordAdditive]) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
}

// An idle slot is returned as well, so callers have to look at its active field.
const SpriteAnimator* GetEffectSprite(int slot) {
  return slot >= 0 && slot < kEffectSprites ? &g_pools.sprites[slot] : nullptr;
}
uint32_t ActiveEffectSpawners() {
  uint32_t n = 0;
  for (const EffectSpawner& s : g_pools.spawners) n += s.used;
  return n;
}
