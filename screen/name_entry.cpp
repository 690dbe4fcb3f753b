// The name entry screen: the grid, presses, the turn of each ranked player,
// the colour tracks, the draw and the phase steps.
#include "screen/name_entry.h"

#include <cstdio>
#include <cstring>

#include "cabinet/gun_input.h"
#include "cabinet/ranking.h"
#include "cabinet/touch_panel.h"
#include "effect/sprite_anim.h"
#include "framework/fade.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/sequence.h"
#include "framework/task.h"
#include "render/dds_texture.h"
#include "render/draw2d.h"
#include "render/text_buffer.h"
#include "render/texture_list.h"
#include "screen/front_common.h"
#include "screen/game_end.h"
#include "screen/menu_background.h"
#include "screen/name_word_filter.h"
#include "screen/phases.h"
#include "screen/result_draw.h"
#include "sound/sound_manager.h"
#include "sound/sound_voices.h"

namespace {

// Animator slots 0 to 4 run the looping decoration; slots from kLetterPopFirst on belong to the
// three letters of the name, one each.
enum { kSceneKindNameEntry = 20, kEndSheet = 9, kLetterPopFirst = 5, kTrackKeys = 6 };

// The timer's digits: texture 0 of the screen's list, the ten 44 x 52
// cells in a row, as the other front-end screens draw them.
constexpr int32_t kDigitSheet = 0;
constexpr float kDigitSheetW = 512.0f, kDigitSheetH = 64.0f;
// Cells repeat every 48 pixels, so digit 9 starts at 436 and ends at 480, inside the 512-pixel
// sheet.
constexpr UVRect Digit(int d) { return {4 + 48 * d, 4, 44, 52}; }
const UVRect kTimerDigits[10] = {Digit(0), Digit(1), Digit(2), Digit(3), Digit(4),
                                 Digit(5), Digit(6), Digit(7), Digit(8), Digit(9)};
enum : int32_t { kCueMusic = 11, kCueTouch = 2316, kCueStored = 1282, kCueTurnP1 = 1187, kCueTurnP2 = 1188 };

// Columns are 44 apart and cells 40 wide, which leaves 4 pixels between keys. Column 12 ends at 36
// + 528 + 40 = 604, the same right edge as END.
constexpr NameGridCell Cell(int c, int y, char lower, char upper) { return {36 + 44 * c, y, 40, 32, {lower, upper}}; }
// Presses are handled by index, so the order matters: delete is cell 12, page 49, END 50 and space
// 51. Inserting a key shifts the ones after it. A 0 character marks a key with nothing to type on
// that page.
const NameGridCell kGrid[kNameGridCells] = {
    Cell(0, 256, '!', '1'), Cell(1, 256, '@', '2'), Cell(2, 256, '#', '3'), Cell(3, 256, '$', '4'),
    Cell(4, 256, '%', '5'), Cell(5, 256, '^', '6'), Cell(6, 256, '&', '7'), Cell(7, 256, '*', '8'),
    Cell(8, 256, '(', '9'), Cell(9, 256, ')', '0'), Cell(10, 256, '-', '.'), Cell(11, 256, '+', 0),
    Cell(12, 256, 0, 0),  // delete
    Cell(0, 292, 'q', 'Q'), Cell(1, 292, 'w', 'W'), Cell(2, 292, 'e', 'E'), Cell(3, 292, 'r', 'R'),
    Cell(4, 292, 't', 'T'), Cell(5, 292, 'y', 'Y'), Cell(6, 292, 'u', 'U'), Cell(7, 292, 'i', 'I'),
    Cell(8, 292, 'o', 'O'), Cell(9, 292, 'p', 'P'), Cell(10, 292, '=', '='), Cell(11, 292, '[', '['),
    Cell(12, 292, ']', ']'),
    Cell(0, 328, 'a', 'A'), Cell(1, 328, 's', 'S'), Cell(2, 328, 'd', 'D'), Cell(3, 328, 'f', 'F'),
    Cell(4, 328, 'g', 'G'), Cell(5, 328, 'h', 'H'), Cell(6, 328, 'j', 'J'), Cell(7, 328, 'k', 'K'),
    Cell(8, 328, 'l', 'L'), Cell(9, 328, ';', ';'), Cell(10, 328, ':', ':'), Cell(11, 328, '<', '<'),
    Cell(12, 328, '>', '>'),
    Cell(0, 364, 'z', 'Z'), Cell(1, 364, 'x', 'X'), Cell(2, 364, 'c', 'C'), Cell(3, 364, 'v', 'V'),
    Cell(4, 364, 'b', 'B'), Cell(5, 364, 'n', 'N'), Cell(6, 364, 'm', 'M'), Cell(7, 364, ',', ','),
    Cell(8, 364, '/', '/'), Cell(9, 364, '?', '?'), Cell(10, 364, 0, 0),  // page
    {520, 364, 84, 32, {0, 0}},                                            // END
    {168, 410, 304, 32, {' ', ' '}},                                       // space
};

// Colour tracks: six keys of 10 frames, a 60-frame cycle.
struct ColourKey {
  float from[4], to[4];
  int32_t frames;
};
// Each key starts at the colour the one before it ends on, and the last ends on the first one's
// start, so a looping track shows no jump.
const ColourKey kCycleKeys[kTrackKeys] = {
    {{1, 1, 0.2f, 1}, {1, 0.5f, 0.1f, 1}, 10}, {{1, 0.5f, 0.1f, 1}, {1, 0.2f, 0.2f, 1}, 10},
    {{1, 0.2f, 0.2f, 1}, {0.8f, 0.2f, 1, 1}, 10}, {{0.8f, 0.2f, 1, 1}, {0.2f, 0.6f, 1, 1}, 10},
    {{0.2f, 0.6f, 1, 1}, {0.2f, 1, 0.5f, 1}, 10}, {{0.2f, 1, 0.5f, 1}, {1, 1, 0.2f, 1}, 10},
};
// One running colour cycle. A slot is free when active is 0, and others refer to it by its index
// in g_tracks.
struct ColourTrack {
  uint32_t active;
  float rgba[4];
  float step[4];
  int32_t key;
  int32_t frames_left;
  uint8_t loop;
};
ColourTrack g_tracks[kNameColourTracks];
SimpleSpriteAnimator g_anims[kNameAnimators];

const SimpleSpriteAnimKey kPopKeys[] = {{0, -8, 0, 0, 1.8f, 1.8f, 1, 1, 0, 0, 8}};
const SimpleSpriteAnimDesc kPopRow = {kPopKeys, 0, 1, 0, 0};
const SimpleSpriteAnimKey kDecoKeys[] = {{0, 0, 0, 0, 1, 1, 1, 1, 0, 360, 240}};
const SimpleSpriteAnimDesc kDecoRow = {kDecoKeys, 0, 1, 0, 1};

void LoadKey(ColourTrack& t) {
  const ColourKey& k = kCycleKeys[t.key];
  for (int i = 0; i < 4; ++i) {
    t.rgba[i] = k.from[i];
    // The step is from minus to, and StepTracks subtracts it. Green in the first key goes from 1
    // to 0.5 by (1 - 0.5) / 10 = 0.05 a frame. Reloading the colour at each key drops any rounding
    // error gathered so far.
    t.step[i] = (k.from[i] - k.to[i]) / k.frames;
  }
  t.frames_left = k.frames;
}

// Takes the first free slot and returns its index, or -1 when all are in use; TrackColour then
// gives the caller's fallback colour. Without loop the track runs its 60 frames once.
int32_t StartTrack(bool loop) {
  for (int i = 0; i < kNameColourTracks; ++i) {
    ColourTrack& t = g_tracks[i];
    if (t.active) continue;
    memset(&t, 0, sizeof t);
    t.active = 1;
    t.loop = loop;
    LoadKey(t);
    return i;
  }
  return -1;
}

void StepTracks(NameEntryScreenWork* w) {
  for (int i = 0; i < kNameColourTracks; ++i) {
    ColourTrack& t = g_tracks[i];
    if (!t.active) continue;
    for (int c = 0; c < 4; ++c) t.rgba[c] -= t.step[c];
    if (--t.frames_left > 0) continue;
    t.key += 1;
    if (t.key >= kTrackKeys) {
      if (!t.loop) {
        t.active = 0;
        // Letters that still point at this slot must let go of it now, or they would pick up the
        // colour of whichever track takes the slot next.
        for (int32_t& s : w->track_slot) {
          if (s == i) s = -1;
        }
        // Skips LoadKey, since the key index is now one past the table.
        continue;
      }
      t.key = 0;
    }
    LoadKey(t);
  }
}

uint32_t TrackColour(int32_t slot, uint32_t fallback) {
  if (slot < 0 || slot >= kNameColourTracks || !g_tracks[slot].active) return fallback;
  uint32_t c = 0;
  for (int i = 0; i < 4; ++i) {
    float v = g_tracks[slot].rgba[i];
    // Stepping can leave a channel slightly outside 0 to 1; unclamped, it could spill into the
    // neighbouring byte.
    v = v < 0 ? 0 : v > 1 ? 1 : v;
    c = c << 8 | static_cast<uint32_t>(v * 255.0f);
  }
  return c;
}

// Resets what belongs to one player's turn. The player must be set first, because it picks the
// announcer's cue. The count of turns, the done flag and the colour tracks are left alone.
void StartTurn(NameEntryScreenWork* w) {
  memset(w->name, 0, sizeof w->name);
  w->cursor = w->last_pressed = -1;
  w->page = 1;
  w->timer = kNameTimerFrames;
  w->finished = 0;
  w->letters = 0;
  w->prompt_hold = kNamePromptHold;
  w->started = 0;
  w->sub_state = 0;
  SoundPlayOnVoice(kVoiceAnnouncer, w->player == 0 ? kCueTurnP1 : kCueTurnP2, 1.0f);
}

void Input(TaskObject* task, NameEntryScreenWork* w) {
  // Reached in two ways. When time runs out, the name is stored here; after END it is already
  // stored and timer is 0, so finished keeps it from being stored twice. Either way the pause
  // between players begins.
  if (w->timer <= 0) {
    if (!w->finished) NameEntryFinishName(task);
    if (w->finished) {
      w->cursor = -1;
      w->sub_state = 1;
      w->between = kNameBetweenPlayers;
    }
  } else {
    const TouchInput* touch = GetTouchInput();
    const GunInput* gun = GetGunInput(w->player);
    if (IsTouchPressed()) {
      w->cursor = NameGridCellUnder(touch->screen_x, touch->screen_y);
      if (w->cursor >= 0) {
        SoundPlay(kCueTouch, 1.0f);
        NameEntryPressCell(task, w->cursor);
      }
    } else if (gun != nullptr && (gun->pressed & kGunTrigger) && w->cursor >= 0) {
      PlayShotSoundIndexed(w->player);
      NameEntryPressCell(task, w->cursor);
    } else if (gun != nullptr && (gun->pressed & kGunStart)) {
      PlayShotSoundIndexed(w->player);
      // The start button counts as END wherever the gun points.
      NameEntryPressCell(task, kNameCellEnd);
    }
    if (!w->finished && w->timer > 0) w->timer -= 1;
  }
  const GunInput* gun = GetGunInput(w->player);
  // Replaces a cell set by touch above, so between updates the cursor always follows the gun.
  // During the pause no cell is lit.
  w->cursor = w->sub_state == 0 && gun != nullptr ? NameGridCellUnder(gun->screen_x, gun->screen_y) : -1;
  if (w->prompt_hold > 0) w->prompt_hold -= 1;
}

void BetweenPlayers(NameEntryScreenWork* w) {
  if (w->between > 0) {
    w->between -= 1;
    return;
  }
  // With one ranked player, turn becomes 1 and the screen is done. With two, the first turn was
  // player 0's, so the next can only be player 1's.
  w->turn += 1;
  if (w->turn >= w->ranked_count) {
    w->done = 1;
    return;
  }
  w->player = 1;
  StartTurn(w);
}

struct NameEntryPhaseWork {
  TaskObject* screen;
};
NameEntryPhaseWork* PhaseWork(SequenceSlot* s) { return reinterpret_cast<NameEntryPhaseWork*>(s->work); }

// Waits for both monitors to finish fading before tearing down. The tasks go before the textures
// because the screen task draws with them.
void Exit(SequenceSlot*) {
  if (FadeIsBusy(0) || FadeIsBusy(1)) return;
  ClearTaskGroup(kGroupSceneTasks);
  FreeSceneTextures();
  SoundStopVoice(kVoiceMusic);
  SoundUnloadSheet(kEndSheet);
  PhaseChange(GameEndPhase, kPhaseGameEnd);
}

// The scene tasks are updated only from this step, so the screen's set-up and time limit start
// here and not while the phase waits. A screen that could not be created counts as finished, which
// keeps the phase from hanging.
void Run(SequenceSlot* s) {
  TaskObject* screen = PhaseWork(s)->screen;
  if (screen != nullptr && !NameEntryScreenDone(screen)) {
    UpdateTaskGroup(kGroupSceneTasks);
    return;
  }
  for (int m = 0; m < 2; ++m) {
    FadeSetColor(0xFFFFFFFFu, m);
    FadeOut(10, m);
  }
  SetSequenceStep(Exit);
}

// Goes on only at an odd frame count: at 8 it returns, at 9 it starts the fade-in and hands over
// to Run.
void StartWait(SequenceSlot*) {
  if ((gGameWork.FrameCounter & 1) == 0) return;
  SetSequenceStep(Run);
  FadeIn(10, 0);
  FadeIn(10, 1);
}

void DrawMonitor(const NameEntryScreenWork* w, int m) {
  ResultBegin2D(m);
  MenuBackgroundDraw();
  // The entry's own backdrop over it lets the bands show through.
  FillRect(0, 0, 640, 480, 0.5f, 0x102030B0u);
  PrintText(0, m, 20, 52, 4, 0xFFFFFFFFu, "ENTER YOUR NAME");
  PrintText(0, m, 300, 52, 4, w->player == 0 ? 0xFF6060FFu : 0x60A0FFFFu, "%dP", w->player + 1);
  DrawTimerDigits(static_cast<uint32_t>(w->timer), kDigitSheet, kDigitSheetW, kDigitSheetH, kTimerDigits, 0);
  DrawRectFrame(32, 251, 576, 196, 0.4f, 2, 0xA0B0C0FFu);
  for (int i = 0; i < kNameGridCells; ++i) {
    const NameGridCell& c = kGrid[i];
    bool lit = i == w->cursor;
    uint32_t fill = lit ? TrackColour(w->track_slot[0], 0xFFFF40FFu) : 0x304860FFu;
    // Alternates every 4 frames while the flash counts down: white at 7 to 4, the normal fill at 3
    // to 1.
    if (i == w->last_pressed && w->flash > 0 && (w->flash / 4) % 2) fill = 0xFFFFFFFFu;
    FillRect(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.w), static_cast<float>(c.h),
             0.4f, fill);
    const char* label = i == kNameCellDel ? "DEL" : i == kNameCellPage ? (w->page ? "abc" : "ABC")
                        : i == kNameCellEnd ? "END" : i == kNameCellSpace ? "SPACE" : nullptr;
    // The key fonts carry a black outline: a black letter would fill in to
    // a blot, so the lit key keeps white letters that the outline sets off.
    const uint32_t ink = 0xFFFFFFFFu;
    if (label != nullptr) {
      PrintText(0, m, c.x + 4, c.y + 10, 0, ink, "%s", label);
    } else if (c.page[w->page ? 1 : 0] != 0) {
      PrintText(0, m, c.x + 12, c.y + 4, 4, ink, "%c", c.page[w->page ? 1 : 0]);
    }
  }
  // After a name is stored its letters blink: hidden while between % 60 is 0 to 30, shown from 31
  // to 59.
  bool blink_off = w->sub_state == 1 && w->between % 60 <= 30;
  for (int i = 0; i < 3; ++i) {
    float x = 248.0f + i * 52.0f;
    FillRect(x, 200, 40, 4, 0.4f, 0xFFFFFFFFu);
    if (w->name[i] != 0 && !blink_off)
      PrintText(0, m, static_cast<int>(x) + 4, 160, 6, TrackColour(w->track_slot[1 + i], 0xFFFFFFFFu), "%c",
                w->name[i]);
  }
  // Marks the place the next letter goes to, toggling every 15 frames until the timer reaches 0.
  if (w->timer > 0 && (gGameWork.FrameCounter / 15) % 2) {
    FillRect(248.0f + w->letters * 52.0f, 206, 40, 4, 0.4f, 0xFFFF40FFu);
  }
  // Shown while the hold modulo 100 is 51 to 99, so it blinks in a 100-frame cycle. Typing a
  // letter sets the hold to 0 and ends it for this turn.
  if (m == 0 && !w->started && w->prompt_hold != 0 && w->prompt_hold % 100 > 50)
    PrintText(0, m, 24, 216, 4, 0xFFFF40FFu, "SHOOT OR TOUCH THE LETTERS");
  // A row still at -1 after the call means no rank to show. Rows count from 0, so 1 is added for
  // display.
  int32_t row = -1, table = 0;
  RankingBestPosition(w->player, &row, &table);
  // The second player's box starts at 408, and 408 + 232 = 640 puts it flush with the right edge.
  float px = w->player == 0 ? 0.0f : 408.0f;
  FillRect(px, 135, 232, 80, 0.4f, 0x00000080u);
  if (row >= 0) PrintText(0, m, static_cast<int>(px) + 8, 140, 4, 0xFFFFFFFFu, "%s %d", table ? "ALL-TIME" : "TODAY", row + 1);
  int64_t total = TruncToInt64(gGameWork.player_stats[w->player].total_score);
  PrintText(0, m, static_cast<int>(px) + 8, 173, 4, 0xFFFFFFFFu, "%lld", static_cast<long long>(total));
  if (m == 0) {
    for (int p = 0; p < 2; ++p) {
      // With a single ranked player only that player's gun gets a cursor; with two, both do,
      // whoever's turn it is.
      if (w->ranked_count < 2 && p != w->player) continue;
      const GunInput* gun = GetGunInput(p);
      if (gun != nullptr && gun->screen_x != 0) DrawGunCursor(gun->screen_x, gun->screen_y, p);
    }
  }
}

}  // namespace

const NameGridCell* NameGridCellAt(int cell) {
  return cell >= 0 && cell < kNameGridCells ? &kGrid[cell] : nullptr;
}

int NameGridCellUnder(int x, int y) {
  // The rectangle test takes 16-bit values. Without this check an x of 65636 would wrap to 100 and
  // hit a key.
  if (x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF) return -1;
  for (int i = 0; i < kNameGridCells; ++i) {
    const NameGridCell& c = kGrid[i];
    if (PointInRectArgs(static_cast<uint16_t>(x), static_cast<uint16_t>(y), c.x, c.y, c.w, c.h)) return i;
  }
  // Also the result for the gaps between keys, such as x = 78 between columns 0 and 1.
  return -1;
}

NameEntryScreenWork* GetNameEntryScreenWork(TaskObject* task) { return SceneTaskWork<NameEntryScreenWork>(task); }
bool NameEntryScreenDone(TaskObject* task) { return task && GetNameEntryScreenWork(task)->done; }

TaskObject* CreateNameEntryScreen() {
  TaskObject* t = CreateTask(kGroupSceneTasks, kSceneKindNameEntry);
  if (t == nullptr) {
    printf("CreateNameEntryScreen: scene task group full\n");
    return nullptr;
  }
  // The set-up runs as the task's first update and then installs the real one, so the work is not
  // filled in until the group is first updated.
  SetTaskUpdate(t, NameEntryScreenInit);
  return t;
}

void NameEntryScreenInit(TaskObject* task) {
  NameEntryScreenWork* w = GetNameEntryScreenWork(task);
  memset(w, 0, sizeof *w);
  memset(g_anims, 0, sizeof g_anims);
  memset(g_tracks, 0, sizeof g_tracks);
  // 0 is a valid track slot, so the cleared work has to be marked as holding none.
  for (int32_t& s : w->track_slot) s = -1;
  for (int p = 0; p < 2; ++p) {
    w->ranked[p] = gGameWork.play.head.name_entry_candidate[p] ? 1 : 0;
    w->ranked_count = static_cast<uint8_t>(w->ranked_count + w->ranked[p]);
  }
  // Player 1 starts only when ranked alone; with both ranked, player 0 goes first and
  // BetweenPlayers moves on to 1.
  w->player = w->ranked_count == 1 && w->ranked[1] ? 1 : 0;
  if (w->ranked_count == 0) {
    // Nobody to ask: the phase hands on at once.
    printf("NameEntryScreenInit: no ranked player\n");
    w->done = 1;
  }
  StartTurn(w);
  MenuBackgroundInit();
  for (int i = 0; i < 5; ++i) SimpleSpriteAnimStart(&g_anims[i], &kDecoRow);
  // The tracks were just cleared, so this looping one gets slot 0. It colours the lit key for the
  // whole screen, while entries 1 to 3 of track_slot follow the letters.
  w->track_slot[0] = StartTrack(true);
  task->visible = 1;
  SetTaskUpdate(task, NameEntryScreenUpdate);
  SetTaskDraw(task, NameEntryScreenDraw);
}

void NameEntryScreenUpdate(TaskObject* task) {
  NameEntryScreenWork* w = GetNameEntryScreenWork(task);
  // Once done, everything stands still while the phase fades out.
  if (w->done) return;
  if (IsTouchPressed() || w->letters > 0) w->started = 1;
  MenuBackgroundUpdate();
  for (SimpleSpriteAnimator& a : g_anims) {
    if (a.active) SimpleSpriteAnimStep(&a);
  }
  StepTracks(w);
  if (w->sub_state == 0) {
    Input(task, w);
  } else {
    BetweenPlayers(w);
  }
  if (w->flash > 0) w->flash -= 1;
}

// letters is the position being typed, 0 to 2, and stays at 2 when the name is full; a filled
// name[2] tells the two cases apart. From ABC, delete first clears only name[2], leaving AB with
// letters at 2; the next sets letters to 1 and leaves A. With a full name, another letter replaces
// the third.
void NameEntryPressCell(TaskObject* task, int cell) {
  NameEntryScreenWork* w = GetNameEntryScreenWork(task);
  if (cell < 0 || cell >= kNameGridCells) return;
  if (cell == kNameCellDel) {
    if (w->letters > 0) {
      if (w->name[2] == 0) {
        w->letters -= 1;
        w->name[w->letters] = 0;
        g_anims[kLetterPopFirst + w->letters].active = 0;
      } else {
        w->name[2] = 0;
      }
      w->flash = kNamePressFlash;
    }
    w->last_pressed = kNameCellDel;
    return;
  }
  if (cell == kNameCellPage) {
    w->page = w->page ? 0 : 1;
    // Returns without touching flash or last_pressed, so switching pages does not flash the key.
    return;
  }
  if (cell == kNameCellEnd) {
    NameEntryFinishName(task);
    w->last_pressed = kNameCellEnd;
    w->flash = kNamePressFlash;
    return;
  }
  char c = kGrid[cell].page[w->page ? 1 : 0];
  // Keys that are blank on the current page do nothing; the second test keeps the writes below
  // inside the three letter places.
  if (c == 0 || w->letters > 2) return;
  memset(&g_anims[kLetterPopFirst + w->letters], 0, sizeof g_anims[0]);
  SimpleSpriteAnimStart(&g_anims[kLetterPopFirst + w->letters], &kPopRow);
  // The new track is claimed while the old one is still active, so the two cannot share a slot and
  // switching the old one off leaves the new one running.
  int32_t track = StartTrack(false);
  if (w->track_slot[1 + w->letters] >= 0) g_tracks[w->track_slot[1 + w->letters]].active = 0;
  w->track_slot[1 + w->letters] = track;
  w->name[w->letters] = c;
  if (w->letters < 2) {
    w->letters += 1;
  } else {
    w->name[3] = 0;
  }
  w->prompt_hold = 0;
  w->last_pressed = cell;
  w->flash = kNamePressFlash;
}

// Ends the turn, from END or when time is up. A name the filter turns down is emptied, and an
// empty name becomes the default, so both cases store the same text. A leading space is a
// character, not an empty name.
void NameEntryFinishName(TaskObject* task) {
  NameEntryScreenWork* w = GetNameEntryScreenWork(task);
  w->name[3] = 0;
  if (!NameWordFilter(w->name)) {
    memset(w->name, 0, sizeof w->name);
    w->letters = 0;
  }
  if (w->name[0] == 0) {
    memcpy(w->name, kDefaultRankName, sizeof w->name);
    w->letters = 2;
  }
  RankingSetName(w->name, w->player);
  SoundPlay(kCueStored, 1.0f);
  // Timer 0 together with finished makes the next Input call start the pause without storing
  // again.
  w->timer = 0;
  w->finished = 1;
}

void NameEntryScreenDraw(TaskObject* task) {
  const NameEntryScreenWork* w = GetNameEntryScreenWork(task);
  DrawMonitor(w, 0);
  DrawMonitor(w, 1);
  ShowIdlePlayerPromptsB();
}

// Prepares the phase in one go, then steps through StartWait, Run and Exit. Older scene tasks are
// cleared first so the new screen has the group to itself, and the textures are loaded before Run
// lets the screen set itself up.
void NameEntryPhase(SequenceSlot* s) {
  ClearTaskGroup(kGroupSceneTasks);
  PhaseWork(s)->screen = CreateNameEntryScreen();
  SoundLoadSheet(kEndSheet, "sound/end.csf");
  LoadTextureList("lua/texture/texture_list_name_entry.lua");
  SetBothBgColours(kOpaqueBlack);
  SoundPlayOnVoice(kVoiceMusic, kCueMusic, 1.0f);
  SetSequenceStep(StartWait);
}
