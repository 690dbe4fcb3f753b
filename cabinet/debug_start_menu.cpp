/*
 * Walks a developer through five option pages and then starts a game with the choices.
 * DebugStartMenuStart clears the record, builds the weapon list, sets each page's row count and
 * installs SummaryStep, which does the moving, drawing and paging every frame. Choices are not
 * copied anywhere until the end: each page's cursor is the choice, and the summary and StartGame
 * read it there. Page -1 means the menu is over, whether a game was started or the slot was sent
 * to rest.
 */
#include "cabinet/debug_start_menu.h"

#include <cstdio>
#include <cstring>

#include "framework/bitset.h"
#include "framework/debug_input.h"
#include "framework/fade.h"
#include "framework/game_param.h"
#include "framework/game_start.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/sequence.h"
#include "framework/stage_table.h"
#include "render/scene_render.h"
#include "render/text_buffer.h"
#include "screen/phases.h"

namespace {
enum PadBits : uint32_t {
  kSelect = kPadZ,
  kBack = kPadX,
};
enum { kEntryPlaying = 3, kWeaponRocket = 3, kSummaryColumn = 26, kValueColumn = 44, kFirstRow = 3 };

const char* const kPlayerRows[] = {"player_1 only", "player_2 only", "2 player"};
const char* const kWeaponNames[] = {"shot gun", "rifle", "bow_gun"};
const char* const kTimeLimitRows[] = {"Off", "On"};

DebugStartMenu g;

// Two look-ups: the row gives a weapon number from the list built at set-up, and the number gives
// the name. Anything outside either table reads as an empty string.
const char* WeaponName(int32_t row) {
  if (row < 0 || row >= kStartMaxWeapons) return "";
  uint8_t n = g.weapons[row];
  return n < 3 ? kWeaponNames[n] : "";
}
const char* PlayerName(int32_t row) { return row >= 0 && row < 3 ? kPlayerRows[row] : ""; }
const char* StageName(int32_t row) {
  // The sign is tested before the cast, since a negative row would turn into a huge unsigned
  // index.
  const StageRecord* r = row >= 0 ? StageRecordAt(static_cast<uint32_t>(row)) : nullptr;
  return r != nullptr && r->name != nullptr ? r->name : "";
}
const char* TimeLimitName(int32_t row) { return row >= 0 && row < 2 ? kTimeLimitRows[row] : ""; }

// A page: its title, the name of a row, and how many rows it shows from
// where (the stage page scrolls with its cursor).
struct StartPage {
  const char* title;
  const char* (*name)(int32_t row);
  bool scrolls;
};
// Indexed by DebugStartPage, so the order here must match that enum. Both weapon pages list the
// same rows.
const StartPage kPages[kStartPageCount] = {
    {"[player_select]", PlayerName, false},
    {"[stage_select]", StageName, true},
    {"[player1_weapon_select]", WeaponName, false},
    {"[player2_weapon_select]", WeaponName, false},
    {"[enable_time_limit]", TimeLimitName, false},
};

bool Plays(int16_t players, int player) {
  return players == kStartTwoPlayers || players == (player == 0 ? kStartPlayer1Only : kStartPlayer2Only);
}

const StageRecord* ChosenStage() { return StageRecordAt(static_cast<uint32_t>(g.pages[kStartPageStage].cursor)); }

void DrawPage(int32_t page) {
  const StartPage& p = kPages[page];
  const DebugMenu& m = g.pages[page];
  PrintText8(0, 1, 1, "%s", p.title);
  // A scrolling page starts its list at the cursor, so the marker stays on the first row while the
  // names move: cursor 12 of 15 stages shows rows 12, 13 and 14. On the other pages the list
  // stands still and the marker moves.
  int16_t first = p.scrolls ? m.cursor : 0;
  int16_t shown = p.scrolls ? int16_t{kStartStageRows} : m.count;
  for (int16_t i = 0; i < shown && first + i < m.count; ++i) PrintText8(0, 3, kFirstRow + i, "%s", p.name(first + i));
  PrintText8(0, 1, kFirstRow + m.cursor - first, ">");
}

void DrawSummary() {
  const StageRecord* stage = ChosenStage();
  int16_t players = g.pages[kStartPagePlayers].cursor;
  struct Line {
    const char* label;
    const char* value;
    bool shown;
  };
  // The stage look-up may give null, for example with an empty stage table, so each use of it is
  // tested.
  const Line lines[] = {
      {"play stage       :", stage != nullptr ? stage->name : "", true},
      {"stage kind       :", stage != nullptr && stage->params.stage_kind != 0 ? "bonus_stage" : "normal_stage", true},
      {"player           :", PlayerName(players), true},
      {"player_1 weapon  :", WeaponName(g.pages[kStartPageWeapon1].cursor), Plays(players, 0)},
      {"player_2 weapon  :", WeaponName(g.pages[kStartPageWeapon2].cursor), Plays(players, 1)},
      {"enable_time_limit:", TimeLimitName(g.pages[kStartPageTimeLimit].cursor), true},
  };
  int row = kFirstRow;
  for (const Line& l : lines) {
    if (l.shown) {
      PrintText8(0, kSummaryColumn, row, "%s", l.label);
      PrintText8(0, kValueColumn, row, "%s", l.value != nullptr ? l.value : "");
    }
    // Advances for hidden lines too, so the rest of the summary keeps its place when a player's
    // weapon line disappears.
    row += 1;
  }
}

// The playing flag and the entry state are set together, then lives, chances and the weapon are
// filled in.
void EnterPlayer(int player, uint8_t weapon) {
  PlayerRecord* r = GetPlayerRecord(player);
  r->flags |= kPlayerPlaying;
  r->entry_state = kEntryPlaying;
  ResetPlayerLives(player);
  ResetPlayerChances(player);
  SetPlayerStatus(player, weapon);
}

void StartGame() {
  const StageRecord* stage = ChosenStage();
  // Set before the stage is checked, so the menu counts as closed even when there is nothing to
  // start.
  g.page = -1;
  if (stage == nullptr) {
    printf("DebugStartMenu: no stage to start\n");
    SetSequenceStep(IdleStep);
    return;
  }
  gGameWork.stage_progress.current_stage = stage->id;
  int16_t players = g.pages[kStartPagePlayers].cursor;
  // Both entries are reset first and the chosen players entered afterwards, so what EnterPlayer
  // writes is not undone.
  ResetBothPlayerEntries();
  for (int p = 0; p < 2; ++p) {
    // Relies on the two weapon pages being neighbours in the enum. The cursor is a row, not a
    // weapon number, and has to go through the weapon list.
    if (Plays(players, p)) EnterPlayer(p, g.weapons[g.pages[kStartPageWeapon1 + p].cursor]);
  }
  // "Off" (row 0) keeps the stage time limit from starting; "On" lets it run.
  if (g.pages[kStartPageTimeLimit].cursor == kStartTimeLimitOn) {
    BitSetOff(DebugSwitches, kDebugNoTimeLimit);
  } else {
    BitSetOn(DebugSwitches, kDebugNoTimeLimit);
  }
  // Longer names are cut to 63 characters and the terminating zero.
  snprintf(g.stage_name, sizeof g.stage_name, "%s", stage->name != nullptr ? stage->name : "");
  printf("DebugStartMenu: %s, time limit %s\n", g.stage_name, TimeLimitName(g.pages[kStartPageTimeLimit].cursor));
  if (stage->params.stage_kind == 0) {
    // The game's own start: set-up, stage start, then the play phase.
    SetSequenceStep(GameStart);
    return;
  }
  // Stage kinds count from 1 and 0 means a normal stage, so kind 1 is stored as 0. It is stored
  // before the phase change and so is ready for the phase that follows.
  g.bonus_kind = stage->params.stage_kind - 1;
  PhaseChange(BonusTitlePhase, kPhaseBonusTitle);
}

void SummaryStep(SequenceSlot*) {
  // Without a current page there is no menu record to index, and -1 would read before the array.
  if (g.page < 0) return;
  const DebugPad* pad = GetDebugPad(1);
  DebugMenu& m = g.pages[g.page];
  DebugMenuMove(&m, DebugMenuInput{pad->held, pad->pressed}, &g.hold_ud, &g.hold_lr);
  DrawPage(g.page);
  DrawSummary();
  // Read after the move, so a player choice changed in this frame already decides which page comes
  // next.
  int16_t players = g.pages[kStartPagePlayers].cursor;
  if (pad->pressed & kSelect) {
    int32_t next = DebugStartNextPage(g.page, players, false);
    if (next < 0) {
      StartGame();
      return;
    }
    g.page = next;
  } else if (pad->pressed & kBack) {
    int32_t previous = DebugStartNextPage(g.page, players, true);
    if (previous < 0) {
      // No developer menu lists this one: the slot rests.
      g.page = -1;
      SetSequenceStep(IdleStep);
      return;
    }
    g.page = previous;
  }
}
}  // namespace

const DebugStartMenu* GetDebugStartMenu() { return &g; }

// Steps at least once, then on past the weapon page of a player who is not playing. With player 2
// only, stage (1) leads over 2 to 3, and back from 3 leads over 2 to 1. With two players no page
// is passed over.
int32_t DebugStartNextPage(int32_t page, int16_t players, bool back) {
  const int32_t step = back ? -1 : 1;
  for (page += step; page >= 0 && page < kStartPageCount; page += step) {
    if (page == kStartPageWeapon1 && !Plays(players, 0)) continue;
    if (page == kStartPageWeapon2 && !Plays(players, 1)) continue;
    return page;
  }
  return -1;
}

void DebugStartMenuStart(SequenceSlot*) {
  for (uint8_t s = 0; s < 2; ++s) {
    SetScreenBgColor(0x000000FF, s);
    FadeSetColor(0, s);
  }
  // Clears everything, so the values that do not start at zero, such as bonus_kind, have to be set
  // after it.
  memset(&g, 0, sizeof g);
  g.bonus_kind = -1;
  SetInGame(1);
  int16_t weapons = 0;
  for (uint32_t i = 0; i < GetWeaponParamCount() && weapons < kStartMaxWeapons; ++i) {
    const WeaponParam* w = GetWeaponParam(i);
    // Rows are packed as weapons are accepted, so a row can differ from its weapon number: numbers
    // 0, 3, 1 become rows 0 and 1 holding 0 and 1. The loop stops at the eight rows the list can
    // hold.
    if (w != nullptr && w->weapon_no != kWeaponRocket) g.weapons[weapons++] = static_cast<uint8_t>(w->weapon_no);
  }
  // Range 1 makes left and right do nothing on these pages; only the cursor moves.
  g.pages[kStartPagePlayers] = DebugMenu{0, 0, 1, 3};
  g.pages[kStartPageStage] = DebugMenu{0, 0, 1, static_cast<int16_t>(StageCount())};
  g.pages[kStartPageWeapon1] = DebugMenu{0, 0, 1, weapons};
  g.pages[kStartPageWeapon2] = DebugMenu{0, 0, 1, weapons};
  g.pages[kStartPageTimeLimit] = DebugMenu{0, 0, 1, 2};
  g.page = kStartPagePlayers;
  SetSequenceStep(SummaryStep);
}
