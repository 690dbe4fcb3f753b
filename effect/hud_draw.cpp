// The HUD's drawing on the main monitor.
#include <GL/gl.h>

#include "cabinet/credit.h"
#include "effect/hud.h"
#include "effect/kill_marker.h"
#include "effect/overlay_links.h"
#include "effect/script_sprite.h"
#include "effect/world_icon.h"
#include "enemy/enemy_spawn.h"
#include "framework/bitset.h"
#include "framework/game_work.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "framework/weapon.h"
#include "render/draw2d.h"
#include "render/render_init.h"
#include "render/scene_render.h"

namespace {

// Draws the HUD from the state the update left behind, without changing that state. GameHudDraw
// enters the 2D overlay, draws world icons and effect sprites, then panels and rounds, targets,
// ammunition, the out-of-rounds banners and last the timer or credit display, and finally restores
// the camera projection. Later images cover earlier ones, so the order of calls is the layering.
// Images are cells of texture sheets, and colours hold red, green, blue and alpha from the high
// byte down. The look and place functions only compute values, so they can be called outside the
// drawing.
enum {
  kHudSheet = 0,    // 1024 x 512
  kAmmoSheet = 3,   // 512 x 512
  kIconSheet = 100, // 1024 x 512
  kBonusFrame = 11,
  kSettingNoAmmoCount = 9,
};

const UVRect kPanel[2] = {{4, 4, 232, 100}, {4, 108, 232, 100}};
// Cells are x, y, width and height in sheet pixels. The four-entry tables are indexed by the
// weapon masked to 0 to 3.
const UVRect kRoundUpright[4] = {{136, 244, 128, 28}, {268, 244, 128, 28}, {4, 244, 128, 28}, {400, 244, 128, 28}};
const UVRect kRoundLying[4] = {{136, 276, 64, 28}, {268, 276, 64, 28}, {4, 276, 128, 28}, {400, 276, 64, 28}};
const UVRect kPlate[4] = {{136, 308, 128, 104}, {268, 308, 128, 104}, {4, 308, 128, 104}, {400, 308, 128, 104}};
const UVRect kAmmoLabel[2][4] = {{{136, 212, 128, 28}, {268, 212, 128, 28}, {4, 212, 128, 28}, {400, 212, 128, 28}},
                                 {{136, 416, 128, 28}, {268, 416, 128, 28}, {4, 416, 128, 28}, {400, 416, 128, 28}}};
const UVRect kReloadPrompt = {648, 88, 300, 76};
const UVRect kLife[2] = {{240, 128, 40, 28}, {284, 128, 40, 28}};
const UVRect kTargetPanel = {332, 88, 304, 68};
const UVRect kTimerColon = {308, 4, 28, 80};
// The first cell is mirrored for player 1; the second is laid over it unmirrored.
const UVRect kOutOfRounds[2] = {{4, 400, 312, 60}, {4, 464, 228, 38}};
const int kIconRowY[3] = {292, 336, 380};  // grey, player 0, player 1
const int kIconColumn[11] = {5, 2, 4, 3, 6, 7, 9, 0, 1, 8, 10};
const float kLabelX[2][4] = {{10, 23, 27, 0}, {493, 485, 472, 514}};

UVRect AmmoDigit(int d) { return UVRect{4 + 52 * d, 448, 48, 60}; }
UVRect TimerDigit(int d) { return UVRect{336 + 44 * d, 4, 44, 80}; }
// Four digits to a row: 7 is column 3 of row 1, at x 328, y 136.
UVRect BigDigit(int d) { return UVRect{4 + 108 * (d % 4), 4 + 132 * (d / 4), 104, 128}; }
// Species 0 maps to column 5, so x is 224. An index outside 0 to 10 falls back to column 0, which
// is also the icon of species 7.
UVRect SpeciesIcon(int species, int row) {
  int column = species >= 0 && species <= 10 ? kIconColumn[species] : 0;
  return UVRect{4 + 44 * column, kIconRowY[row], 40, 40};
}

// Keeps the low 8 bits and does not clamp, so 256 would come out as 0; callers must stay within 0
// to 255. The step through a signed integer keeps a small negative value defined.
uint32_t AlphaByte(float a) { return static_cast<uint32_t>(static_cast<int32_t>(a)) & 0xFFu; }

// One sheet image from its top-left.
void Image(float x, float y, float w, float h, int tex, const UVRect& r, uint32_t colour, uint32_t flip = 0,
           float tw = 1024.0f, float th = 512.0f) {
  float uv[8];
  MakeQuadUVFlip(uv, r, tw, th, flip);
  DrawTexUV(x, y, w, h, tex, uv, colour);
}
void Image(const HudPicture& p, uint32_t colour) { Image(p.x, p.y, p.w, p.h, kHudSheet, p.cell, colour, p.flip); }
void ImageCentredScaled(float x, float y, float w, float h, float s, int tex, const UVRect& r, uint32_t colour,
                        float tw, float th) {
  float uv[8];
  MakeQuadUV(uv, r, tw, th);
  DrawTexUVCenteredScaled(x, y, w, h, s, s, tex, uv, colour);
}

// One stage of the large ammo digits' motion, with start and end values; the x positions are given
// per player.
struct PopKey {
  float tens_from[2], tens_to[2], units_from[2], units_to[2];  // by player
  float y_from, y_to, scale_from, scale_to, alpha_from, alpha_to;
};
// In order: rise and grow while fading in, hold, swell to 1.2, then shrink back while fading out.
const PopKey kPopKeys[4] = {
    {{14, 551}, {11, 451}, {47, 584}, {94, 534}, 394, 182, 0.4f, 1.0f, 0, 1},
    {{11, 451}, {11, 451}, {94, 534}, {94, 534}, 182, 182, 1.0f, 1.0f, 1, 1},
    {{11, 451}, {2, 412}, {94, 534}, {101, 511}, 182, 169, 1.0f, 1.2f, 1, 1},
    {{2, 412}, {11, 451}, {101, 511}, {94, 534}, 169, 182, 1.2f, 1.0f, 1, 0},
};
// These are the differences between the entries of kHudAmmoHintEnds (10, 20, 23, 30). Change both
// together, or the digits jump between stages.
const uint32_t kPopLengths[4] = {10, 10, 3, 7};

// Does not clamp, and the length must not be 0. From 394 to 182 over 10 frames, frame 5 gives 288.
float Lerp(float from, float to, float length, float frame) { return from + (to - from) / length * frame; }

// The alpha is added to the colour, so the colour must arrive with a zero low byte.
void DrawHudPanelLerp(float x_from, float x_to, const PopKey& k, uint32_t length, uint32_t frame, int digit,
                      uint32_t colour, float a) {
  float len = static_cast<float>(length), f = static_cast<float>(frame);
  float x = Lerp(x_from, x_to, len, f), y = Lerp(k.y_from, k.y_to, len, f);
  float s = Lerp(k.scale_from, k.scale_to, len, f);
  float alpha = Lerp(k.alpha_from, k.alpha_to, len, f) * a;
  Image(x, y, 104.0f * s, 128.0f * s, kAmmoSheet, BigDigit(digit), colour + AlphaByte(alpha * 255.0f), 0, 512.0f,
        512.0f);
}

void DrawRounds(const GameHud* h, int p, float a) {
  const HudPlayerBlock& b = h->player[p];
  const WeaponSlot* slot = OverlayCurrentSlot(p);
  uint32_t c = 0xFFFFFF00u + AlphaByte(a * 255.0f);
  uint32_t weapon = slot->weapon & 3u;
  uint32_t flip = p == 1 ? static_cast<uint32_t>(kUVFlipU) : 0u;
  bool reloading = (OverlayPlayerWeapons(p)->flags & kWeaponReloaded) != 0;
  const bool chambered = slot->rounds_ready != 0;
  // While no round is ready, the rounds of one pump are added to the column, and the first of them
  // is drawn lying.
  int32_t n = slot->magazine + (chambered ? 0 : slot->rounds_per_pump);
  if (n > 64) n = 64;  // more than the column could ever show
  for (int32_t i = 0; i < n; ++i) {
    // At rest both slide values are 0 and rounds stand 16 pixels apart. With 2 rounds sliding and
    // an offset of 10, round 0 has a rise of 22.
    float rise = static_cast<float>(static_cast<int32_t>(b.rounds_sliding) * 16 + 16 * i - b.slide_offset);
    // A reload stacks upward from 460 and settles downward; otherwise the column hangs from 316
    // and moves up. A rise of 22 gives 438 or 338.
    float y = reloading ? 460.0f - rise : rise + 316.0f;
    if (i == 0 && !chambered) {
      const UVRect& r = kRoundLying[weapon];
      float w = static_cast<float>(r.w);
      float uv[8];
      MakeQuadUVFlip(uv, r, 1024.0f, 512.0f, flip);
      // For player 1 a narrow cell is pushed to the column's right edge: a width of 64 covers 564
      // to 628, where the 128 wide upright round also ends.
      DrawTexRotatedUV(b.column_x + w / 2 + (p == 0 ? 0.0f : 128.0f - w), y + 10.0f, w, 20.0f, kHudSheet, uv, 0.0f,
                       c);
    } else {
      const UVRect& r = HudAmmoPlacesOf(p, weapon).round;
      Image(b.column_x, y, static_cast<float>(r.w), 20.0f, kHudSheet, r, c, flip);
    }
  }
  if (b.reload_timer != 0) {
    uint32_t pc = 0xFFFFFF00u + AlphaByte(static_cast<float>(b.blink_value) / 255.0f * a * 255.0f);
    Image(HudPlatesOf(p, weapon).reload_prompt, pc);
  }
  if (weapon == kWeaponBow) return;
  for (const HudSpentRound& r : b.spent) {
    // The weapon was stored when the round was thrown out, so it keeps its own cell after a weapon
    // change; bow entries are skipped.
    if (r.life == 0 || r.weapon == kWeaponBow) continue;
    const UVRect& rect = kRoundLying[r.weapon & 3u];
    float w = static_cast<float>(rect.w);
    float uv[8];
    MakeQuadUVFlip(uv, rect, 1024.0f, 512.0f, flip);
    DrawTexRotatedUV(r.x + w / 2 + (p == 0 ? 0.0f : 128.0f - w), r.y + 10.0f, w, 20.0f, kHudSheet, uv, r.angle, c);
  }
}

void DrawTargets(const GameHud* h, float a) {
  uint32_t c = 0xFFFFFF00u + AlphaByte(a * 255.0f);
  for (int p = 0; p < 2; ++p) {
    if (!(gGameWork.player[p].flags & kPlayerPlaying)) continue;
    for (int32_t i = 0; i < gGameWork.player[p].lives && i < 16; ++i)
      Image(p == 0 ? 16.0f + 34.0f * i : 584.0f - 34.0f * i, 18.0f, 40.0f, 28.0f, kHudSheet, kLife[p], c);
  }
  Image(HudPlatesOf(0, 0).target_panel, c);
  int32_t species = OverlayMainTargetSpecies();
  if (species >= 0) {
    int32_t n = gGameWork.play.head.main_targets_left;
    if (n > kHudKillIcons) n = kHudKillIcons;
    float shift = 0.0f;
    for (int p = 0; p < 2; ++p) {
      int32_t k = static_cast<int32_t>(OverlayStageTargetKills(p));
      // More than 5 kills push the grey row away from that player's icons: 6 kills shift it by
      // 17.5 and 7 by 52.5. If both players pass 5, player 1's shift replaces player 0's.
      if (k > 5) shift = (static_cast<float>(k - 6) * 35.0f + 17.5f) * (p == 0 ? 1.0f : -1.0f);
    }
    // Centres the row about x 320: three icons start at 265.5 before the shift.
    for (int32_t i = 0; i < n; ++i)
      Image(35.0f * i + 320.0f - 17.5f * n - 2.0f + shift, 412.0f, 40.0f, 40.0f, kIconSheet, SpeciesIcon(species, 0),
            c);
  }
  const HudStatic* st = GetHudStatic();
  for (int p = 0; p < 2; ++p) {
    if (!(gGameWork.player[p].flags & kPlayerPlaying)) continue;
    int32_t sp = EnemySpeciesIndex(static_cast<int32_t>(st->last_kind[p]), static_cast<int32_t>(st->last_sub_kind[p]));
    // Limited to 7 because the index also goes into the icon record's counters.
    uint32_t count = st->kill_counter[p] < kHudKillIcons ? st->kill_counter[p] : uint32_t{kHudKillIcons};
    for (uint32_t i = 0; i < count; ++i) {
      float x = p == 0 ? 105.0f + 35.0f * i : 495.0f - 35.0f * i;
      // Cross-fades from the grey icon to the player's own as the counter falls. At counter 4 and
      // full HUD alpha the player's icon has 0.6 and the grey one 0.4.
      float t = static_cast<float>(10 - static_cast<int32_t>(h->icons[p].counter[i])) / 10.0f * a;
      Image(x, 412.0f, 40.0f, 40.0f, kIconSheet, SpeciesIcon(sp, 1 + p), 0xFFFFFF00u + AlphaByte(t * 255.0f));
      Image(x, 412.0f, 40.0f, 40.0f, kIconSheet, SpeciesIcon(sp, 0),
            0xFFFFFF00u + AlphaByte((1.0f - t) * a * 255.0f));
    }
  }
}

void DrawAmmo(const GameHud* h, int p, float a) {
  const WeaponSlot* slot = OverlayCurrentSlot(p);
  uint32_t weapon = slot->weapon & 3u;
  uint32_t c = 0xFFFFFF00u + AlphaByte(a * 255.0f);
  Image(HudPlatesOf(p, weapon).plate, c);
  const HudAmmoPlaces at = HudAmmoPlacesOf(p, weapon);
  Image(at.label_x, at.label_y, 128.0f, 28.0f, kHudSheet, at.label, c);
  // Plate and label are already drawn by now, so only the number and its hint are left out.
  if (BitSetTest(gGameWork.SettingsBits, kSettingNoAmmoCount) || slot->unlimited) return;
  int32_t total = OverlayAmmoTotal(p);
  // Two digits are drawn, so the total is held to 0 to 99; 7 shows as 07.
  if (total < 0) total = 0;
  if (total > 99) total = 99;
  uint32_t d;
  float scale;
  HudAmmoLook(total, weapon, h->frame, a, &scale, &d);
  ImageCentredScaled(at.tens_cx, at.count_cy, 52.0f, 60.0f, scale, kHudSheet, AmmoDigit(total / 10), d, 1024, 512);
  ImageCentredScaled(at.units_cx, at.count_cy, 52.0f, 60.0f, scale, kHudSheet, AmmoDigit(total % 10), d, 1024, 512);
  const HudAmmoHint& hint = GetHudStatic()->ammo_hint[p];
  if ((total < 6 || hint.after_reload) && hint.stage < 4) {
    uint32_t stage = hint.stage;
    // Turns the cumulative counter into a frame within the stage: counter 21 in stage 2 is frame
    // 1.
    uint32_t frame = hint.counter - (stage == 0 ? 0 : kHudAmmoHintEnds[stage - 1]);
    uint32_t u = h->frame % 120;
    // Folds 120 frames into a rise and fall from 0 to 60, so green and blue pulse between half and
    // full.
    if (u > 59) u = 120 - u;
    float g = static_cast<float>(u) / 60.0f * 0.5f + 0.5f;
    if (g > 1.0f) g = 1.0f;
    uint32_t gb = static_cast<uint32_t>(g * 255.0f);
    // Takes only red from the count's colour and leaves alpha 0 for DrawHudPanelLerp to add.
    uint32_t colour = (d & 0xFF000000u) | gb << 16 | gb << 8;
    const PopKey& k = kPopKeys[stage];
    DrawHudPanelLerp(k.tens_from[p], k.tens_to[p], k, kPopLengths[stage], frame, total / 10, colour, a);
    DrawHudPanelLerp(k.units_from[p], k.units_to[p], k, kPopLengths[stage], frame, total % 10, colour, a);
  }
}

void DrawOutOfRounds(const GameHud* h, int p, float a) {
  uint32_t entry = gGameWork.player[p].entry_state;
  if ((entry != 3 && entry != 4) || !h->oor_flag[p]) return;
  // Elapsed frames, 0 to 40; limiting the timer first keeps the unsigned subtraction from
  // wrapping.
  uint32_t e = 40 - (h->oor_timer[p] < 40 ? h->oor_timer[p] : 40);
  float start = p == 0 ? -320.0f : 648.0f, end = p == 0 ? 0.0f : 328.0f;
  float x, y, alpha;
  const StageParams* s = CurrentStageParams();
  if (s == nullptr || s->stage_kind == 0) {
    y = 32.0f;
    alpha = a * 225.0f;
    // When the timer is out, e stays at 40, so the banner rests at its end position as long as the
    // flag is set.
    x = start + (end - start) * static_cast<float>(e) / 40.0f;
  } else {
    y = 270.0f;
    // Without this case e would be 40, e % 20 would be 0, and the faded banner would return at
    // full strength. The start position lies off the screen.
    if (h->oor_timer[p] == 0) {
      x = start;
      alpha = a * 225.0f;
    } else if (e < 20) {
      x = start + (end - start) * static_cast<float>(e) / 20.0f;
      alpha = a * 225.0f;
    } else {
      x = end;
      // The second 20 frames fade in place: e = 30 gives half of 225.
      alpha = static_cast<float>(20 - e % 20) / 20.0f * 225.0f;
    }
  }
  uint32_t c = 0xFFFFFF00u + AlphaByte(alpha);
  Image(x, y, 312.0f, 60.0f, kAmmoSheet, kOutOfRounds[0], c, p == 1 ? static_cast<uint32_t>(kUVFlipU) : 0u, 512.0f, 512.0f);
  Image(x + (p == 0 ? 17.0f : 67.0f), y + 14.0f, 228.0f, 38.0f, kAmmoSheet, kOutOfRounds[1], c, 0, 512.0f, 512.0f);
}

}  // namespace

void DrawHudTimerDigits(float k, uint32_t colour, uint32_t frames) {
  static const float kFrom[4] = {276, 298, 312, 334}, kTo[4] = {232, 276, 304, 348};
  float s = 0.5f + 0.5f * k;
  float x[4];
  for (int i = 0; i < 4; ++i) x[i] = kFrom[i] + (kTo[i] - kFrom[i]) * k;
  // 5430 frames leave 1830 after the minute, so the display reads 1:30. The minute digit wraps
  // after 9.
  uint32_t seconds = (frames % 3600) / 60;
  const UVRect cells[4] = {TimerDigit(static_cast<int>((frames / 3600) % 10)), kTimerColon,
                           TimerDigit(static_cast<int>(seconds / 10)), TimerDigit(static_cast<int>(seconds % 10))};
  // The colon goes first so that the digits lie over it.
  static const int kOrder[4] = {1, 0, 2, 3};
  for (int i : kOrder) {
    float w = static_cast<float>(cells[i].w) * s, hgt = static_cast<float>(cells[i].h) * s;
    Image(x[i], 16.0f, w, hgt, kHudSheet, cells[i], colour);
  }
}

void HudAmmoLook(int32_t total, uint32_t weapon, uint32_t frame, float alpha, float* scale, uint32_t* colour) {
  uint32_t d = 0xFFFFFF00u + AlphaByte(alpha * 238.0f);
  *scale = 1.0f;
  if (total < 6 && weapon != kWeaponLauncher) {
    uint32_t u = frame % 10;
    // Folds 10 frames into 0 to 5 and back. At 0 the scale is 1.2 with green and blue at 127; at 5
    // it is 0.8 with both at 255, which is white.
    if (u > 4) u = 10 - u;
    *scale = (1.0f - static_cast<float>(u) / 5.0f) * 0.4f + 0.8000001f;
    float g = static_cast<float>(u) / 5.0f * 0.5f + 0.5f;
    if (g > 1.0f) g = 1.0f;
    uint32_t gb = static_cast<uint32_t>(g * 255.0f);
    d = (d & 0xFF0000FFu) | gb << 16 | gb << 8;
  }
  *colour = d;
}

bool HudTimerLook(uint32_t f, uint32_t threshold, float alpha, float* k, uint32_t* colour) {
  *k = 0.0f;
  *colour = 0x40FC4000u | AlphaByte(alpha * 255.0f);
  // Whole seconds are compared, so a threshold of 10 lets the alarm look begin at frame 659, not
  // 600.
  if (f / 60 > threshold) return false;
  uint32_t u = (f + 5) % 20;
  if (u > 9) u = 20 - u;
  float pulse = static_cast<float>(u) / 10.0f * 0.8f + 0.2f;
  if (pulse > 1.0f) pulse = 1.0f;
  *colour = 0xFC000000u | static_cast<uint32_t>(pulse * 128.0f) << 16 | static_cast<uint32_t>(pulse * 64.0f) << 8 |
            AlphaByte(alpha * 255.0f);
  // With threshold 10, frame 659 gives a growth of 0.2 and k 0.1; from 655 down k stays at 0.5.
  float grow = (static_cast<float>((threshold + 1) * 60) - static_cast<float>(f)) / 5.0f;
  *k = 0.5f * (grow > 1.0f ? 1.0f : grow);
  return true;
}

void DrawHudStageTimer(const GameHud* h, uint32_t threshold) {
  uint32_t f = gGameWork.play.head.time_left;
  float k;
  uint32_t colour;
  if (!HudTimerLook(f, threshold, h->alpha, &k, &colour)) {
    DrawHudTimerDigits(0.0f, colour, f);
    return;
  }
  DrawHudTimerDigits(k, colour, f);
  // The second pass adds the same digits onto the first to brighten them. The normal blend must be
  // restored, or the images drawn afterwards would be added too.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  DrawHudTimerDigits(k, colour, f);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GameHudDraw(TaskObject* task) {
  const GameHud* h = SceneTaskWork<GameHud>(task);
  float a = h->alpha;
  BeginOverlay2D(kViewMonitor0);
  const StageParams* s = CurrentStageParams();
  int32_t kind = s ? s->stage_kind : 0;
  int32_t phase = gGameWork.current_phase;
  if (kind == 2 && phase == kPhaseBonusStage) {
    float uv[8];
    MakeQuadUV(uv, UVRect{0, 0, 640, 480}, 1024.0f, 512.0f);
    DrawTexUVScaled(-80.0f, -80.0f, 640.0f, 480.0f, 1.25f, 1.25f, kBonusFrame, uv, 0xFFFFFFFFu);
  }
  if (kind == 3) DrawWorldIcons();
  DrawWarningBlink();
  DrawEffectSprites();
  uint32_t c = 0xFFFFFF00u + AlphaByte(a * 255.0f);
  for (int p = 0; p < 2; ++p) {
    if (!(gGameWork.player[p].flags & kPlayerPlaying)) continue;
    // The panel does not depend on the weapon, so 0 will do.
    Image(HudPlatesOf(p, 0).panel, c);
    DrawRounds(h, p, a);
  }
  if (kind == 0) DrawTargets(h, a);
  // A loop of its own puts both players' plates and counts above the target panel.
  for (int p = 0; p < 2; ++p)
    if (gGameWork.player[p].flags & kPlayerPlaying) DrawAmmo(h, p, a);
  for (int p = 0; p < 2; ++p) DrawOutOfRounds(h, p, a);
  DrawKillMarkerHudBursts(c);
  if (phase == kPhaseStageStart || phase == kPhaseGamePlay || phase == kPhaseBonusStageStart ||
      phase == kPhaseBonusStage || phase == kPhaseStaffRoll) {
    // The timer turns to its alarm look at 30 seconds in stages of kind 0 and at 10 in others.
    DrawHudStageTimer(h, kind == 0 ? 30 : 10);
    if (h->credit_prompt) ShowIdlePlayerPromptsC();
  } else {
    ShowCreditStatusBoth();
  }
  SetCameraProjection();
}

// Any player but 1 is treated as 0 and the weapon is masked, so no table index can leave its
// range.
HudAmmoPlaces HudAmmoPlacesOf(int player, uint32_t weapon) {
  const int p = player == 1 ? 1 : 0;
  const uint32_t w = weapon & 3u;
  HudAmmoPlaces out;
  out.round = kRoundUpright[w];
  out.round_flip = p == 1 ? static_cast<uint32_t>(kUVFlipU) : 0u;
  out.label = kAmmoLabel[p][w];
  out.label_x = kLabelX[p][w];
  out.label_y = 441.0f;
  const float x0 = p == 0 ? 12.0f : 548.0f;
  // The digit centres are 35 apart though each cell is drawn 52 wide, so neighbouring cells
  // overlap.
  out.tens_cx = x0 + 26.0f, out.units_cx = x0 + 61.0f, out.count_cy = 421.0f;
  return out;
}

// Only the plate depends on the weapon; callers that want another picture may pass 0.
HudPlates HudPlatesOf(int player, uint32_t weapon) {
  const int p = player == 1 ? 1 : 0;
  HudPlates out;
  out.panel = {kPanel[p], p == 0 ? 0.0f : 408.0f, 380.0f, 232.0f, 100.0f, 0};
  out.reload_prompt = {kReloadPrompt, p == 0 ? 8.0f : 330.0f, 270.0f, 300.0f, 76.0f, 0};
  out.target_panel = {kTargetPanel, 170.0f, 380.0f, 304.0f, 68.0f, 0};
  out.plate = {kPlate[weapon & 3u], p == 0 ? 14.0f : 498.0f, 345.0f, 128.0f, 104.0f, 0};
  return out;
}
