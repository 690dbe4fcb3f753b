/*
 * Maps cue ids to the kind and text of their sounds through constant tables, one for each of 21
 * sheets. A cue id carries its sheet number above the low eight bits and its cue byte in them, so
 * the order of the sheet list is part of the data: moving an entry renumbers its cues. Control
 * enters at SoundCueRowOf, which splits the id, picks the sheet and scans its rows for the range
 * that holds the byte. The tables have gaps, and a byte in a gap has no row. Nothing here is
 * written at run time, so returned pointers stay valid for the whole run.
 */
#include "sound/sound_cues.h"

namespace {
// Gives both the row pointer and the row count of a sheet entry, so a table can grow or shrink
// with no number to keep in step. The argument has to be an array: for a pointer, sizeof would
// measure the pointer and the count would be wrong. ROWS(kJin) gives kJin and 4, ROWS(kAtr) gives
// kAtr and 2. The quotient is a size_t, but a constant that fits may initialise the uint32_t count
// inside braces without a narrowing error.
#define ROWS(name) name, sizeof name / sizeof name[0]

// Music: the stage's calm and tension tracks, the screens' loops and the
// result and ending tunes.
const SoundCueRow kBgm[] = {
    {1, 3, kCueKindMusic, "tension"},      {4, 4, kCueKindMusic, "menu"},
    {5, 5, kCueKindJingle, "result"},      {6, 6, kCueKindJingle, "final_result"},
    {8, 8, kCueKindMusic, "bonus_title"},  {10, 10, kCueKindMusic, "roll"},
    {11, 11, kCueKindMusic, "name_entry"}, {12, 12, kCueKindMusic, "roll_last"},
    {13, 13, kCueKindMusic, "calm"},       {14, 16, kCueKindMusic, "scene"},
};
// The game end's tune, the stage-start jingles by stage group, the clear
// and the failure.
const SoundCueRow kJin[] = {
    {0, 0, kCueKindJingle, "game_end"},
    {1, 6, kCueKindJingle, "stage_start"},
    {7, 7, kCueKindJingle, "stage_clear"},
    {8, 8, kCueKindJingle, "stage_failed"},
};
// The stages' ambience.
const SoundCueRow kEnv[] = {{0, 8, kCueKindAmbience, "ambience"}};
// The gun speakers' lines; the sound test may pick any of 1-116.
const SoundCueRow kMno[] = {
    {1, 1, kCueKindLine, "Ahead"},
    {2, 2, kCueKindLine, "Ahead right"},
    {3, 3, kCueKindLine, "Right"},
    {4, 4, kCueKindLine, "Behind right"},
    {5, 5, kCueKindLine, "Behind"},
    {6, 6, kCueKindLine, "Behind left"},
    {7, 7, kCueKindLine, "Left"},
    {8, 8, kCueKindLine, "Ahead left"},
    {9, 9, kCueKindLine, "Here we go"},
    {10, 10, kCueKindLine, "Stay sharp"},
    {11, 11, kCueKindLine, "Let us move"},
    {12, 12, kCueKindLine, "Hold on"},
    {13, 13, kCueKindLine, "Keep your eyes open"},
    {14, 14, kCueKindLine, "Stopping here"},
    {15, 15, kCueKindLine, "Warning, big one"},
    {16, 16, kCueKindLine, "Watch the left"},
    {17, 17, kCueKindLine, "Watch the right"},
    {18, 18, kCueKindLine, "A pack nearby"},
    {19, 19, kCueKindLine, "A Stegosaurus"},
    {20, 20, kCueKindLine, "An Apatosaurus"},
    {21, 21, kCueKindLine, "A Tyrannosaurus"},
    {22, 22, kCueKindLine, "Raptors"},
    {23, 23, kCueKindLine, "An Oviraptor"},
    {24, 24, kCueKindLine, "Pteranodons"},
    {25, 25, kCueKindLine, "A Triceratops"},
    {26, 26, kCueKindLine, "An Ankylosaurus"},
    {27, 27, kCueKindLine, "A Pachycephalosaurus"},
    {28, 28, kCueKindLine, "A Parasaurolophus"},
    {29, 29, kCueKindLine, "One minute"},
    {30, 30, kCueKindLine, "Thirty seconds"},
    {31, 33, kCueKindLine, "Time check"},
    {34, 34, kCueKindLine, "Fire at will"},
    {35, 35, kCueKindLine, "Use your gun"},
    {36, 36, kCueKindLine, "Reload soon"},
    {37, 37, kCueKindLine, "Save your shots"},
    {38, 38, kCueKindLine, "Aim carefully"},
    {39, 39, kCueKindLine, "Good shooting"},
    {40, 40, kCueKindLine, "Two down"},
    {41, 41, kCueKindLine, "Nothing yet"},
    {42, 42, kCueKindLine, "Find the target"},
    {43, 43, kCueKindLine, "Nearly there"},
    {44, 44, kCueKindLine, "One left"},
    {45, 45, kCueKindLine, "Look there"},
    {46, 46, kCueKindLine, "Got one"},
    {47, 47, kCueKindLine, "Another one"},
    {48, 48, kCueKindLine, "Good hit"},
    {49, 49, kCueKindLine, "Target hit"},
    {50, 50, kCueKindLine, "Second hit"},
    {51, 51, kCueKindLine, "Third hit"},
    {52, 52, kCueKindLine, "Almost done"},
    {53, 53, kCueKindLine, "All targets down"},
    {54, 54, kCueKindLine, "Nice shot"},
    {55, 55, kCueKindLine, "Great aim"},
    {56, 56, kCueKindLine, "Well done"},
    {57, 57, kCueKindLine, "Hang in there"},
    {58, 58, kCueKindLine, "Keep it up"},
    {59, 59, kCueKindLine, "Stay with me"},
    {60, 60, kCueKindLine, "Quick"},
    {61, 61, kCueKindLine, "Fast work"},
    {62, 62, kCueKindLine, "Steady"},
    {63, 63, kCueKindLine, "Nothing here, move on"},
    {64, 64, kCueKindLine, "Something close"},
    {65, 65, kCueKindLine, "It has seen us"},
    {66, 66, kCueKindLine, "It is coming"},
    {67, 67, kCueKindLine, "Heads up"},
    {68, 68, kCueKindLine, "They are angry"},
    {69, 69, kCueKindLine, "They are all around"},
    {70, 72, kCueKindLine, "Careful"},
    {73, 98, kCueKindLine, "Area"},
    {99, 99, kCueKindLine, "The king is here"},
    {100, 104, kCueKindLine, "Over there"},
    {105, 105, kCueKindLine, "Out of play"},
    {106, 106, kCueKindLine, "Come back"},
    {107, 116, kCueKindLine, "Player"},
};
// The announcer.
const SoundCueRow kVce[] = {
    {1, 1, kCueKindLine, "Credit"},
    {2, 2, kCueKindLine, "Choose your stage"},
    {3, 3, kCueKindLine, "Choose a stage"},
    {4, 4, kCueKindLine, "Choose the next stage"},
    {5, 5, kCueKindLine, "Choose your weapon"},
    {18, 18, kCueKindLine, "Stage complete"},
    {28, 28, kCueKindLine, "Get ready"},
    {30, 30, kCueKindLine, "Good luck"},
    {31, 31, kCueKindLine, "Go"},
    {32, 32, kCueKindLine, "All down"},
    {33, 33, kCueKindLine, "Out of ammo"},
    {34, 34, kCueKindLine, "Reload"},
    {38, 38, kCueKindLine, "Bonus"},
    {39, 39, kCueKindLine, "Start"},
    {40, 40, kCueKindLine, "Move out"},
    {41, 41, kCueKindLine, "Find them"},
    {42, 42, kCueKindLine, "Take aim"},
    {43, 43, kCueKindLine, "Bonus results"},
    {44, 54, kCueKindLine, "Dinosaur"},
    {59, 71, kCueKindLine, "Stage"},
    {72, 72, kCueKindLine, "Egg hunt"},
    {73, 73, kCueKindLine, "Bonus stage"},
    {74, 74, kCueKindLine, "Lake shore"},
    {86, 86, kCueKindLine, "Ten"},
    {87, 87, kCueKindLine, "Nine"},
    {88, 88, kCueKindLine, "Eight"},
    {89, 89, kCueKindLine, "Seven"},
    {90, 90, kCueKindLine, "Six"},
    {91, 91, kCueKindLine, "Five"},
    {92, 92, kCueKindLine, "Four"},
    {93, 93, kCueKindLine, "Three"},
    {94, 94, kCueKindLine, "Two"},
    {95, 95, kCueKindLine, "One"},
    {96, 96, kCueKindLine, "Zero"},
    {97, 97, kCueKindLine, "Player one, stage one"},
    {98, 98, kCueKindLine, "Player two, stage one"},
    {99, 99, kCueKindLine, "Player one, stage two"},
    {100, 100, kCueKindLine, "Player two, stage two"},
    {101, 101, kCueKindLine, "Player one, stage three"},
    {102, 102, kCueKindLine, "Player two, stage three"},
    {103, 103, kCueKindLine, "Player one, stage four"},
    {104, 104, kCueKindLine, "Player two, stage four"},
    {105, 105, kCueKindLine, "Player one, stage five"},
    {106, 106, kCueKindLine, "Player two, stage five"},
    {107, 107, kCueKindLine, "Player one, stage six"},
    {108, 108, kCueKindLine, "Player two, stage six"},
    {109, 109, kCueKindLine, "Player one, stage seven"},
    {110, 110, kCueKindLine, "Player two, stage seven"},
    {111, 111, kCueKindLine, "Player one, stage eight"},
    {112, 112, kCueKindLine, "Player two, stage eight"},
    {113, 113, kCueKindLine, "Player one, stage nine"},
    {114, 114, kCueKindLine, "Player two, stage nine"},
    {115, 115, kCueKindLine, "Player one, stage ten"},
    {116, 116, kCueKindLine, "Player two, stage ten"},
    {117, 117, kCueKindLine, "Player one, stage eleven"},
    {118, 118, kCueKindLine, "Player two, stage eleven"},
    {119, 119, kCueKindLine, "Player one, stage twelve"},
    {120, 120, kCueKindLine, "Player two, stage twelve"},
    {121, 121, kCueKindLine, "Player one, final stage"},
    {122, 122, kCueKindLine, "Player two, final stage"},
    {123, 123, kCueKindLine, "Player one, last stage"},
    {124, 124, kCueKindLine, "Player two, last stage"},
    {127, 127, kCueKindLine, "Target"},
    {128, 128, kCueKindLine, "Your rank"},
    {129, 129, kCueKindLine, "Next stage"},
    {130, 130, kCueKindLine, "Touch a point on the map, and you walk there"},
    {132, 132, kCueKindLine, "Drag your finger to turn your view"},
    {133, 133, kCueKindLine, "Touch a dinosaur to lock on to it"},
    {134, 134, kCueKindLine, "Find the main targets on the map, and hunt them"},
    {135, 135, kCueKindLine, "Seven shots left"},
    {136, 136, kCueKindLine, "Five shots left"},
    {137, 137, kCueKindLine, "Three shots left"},
    {138, 138, kCueKindLine, "First"},
    {139, 139, kCueKindLine, "Second"},
    {140, 140, kCueKindLine, "Third"},
    {141, 141, kCueKindLine, "Again"},
    {142, 142, kCueKindLine, "Hurry up"},
    {148, 162, kCueKindLine, "Players"},
    {163, 163, kCueKindLine, "Player one, your name"},
    {164, 164, kCueKindLine, "Player two, your name"},
    {165, 165, kCueKindLine, "Danger"},
    {167, 167, kCueKindLine, "Player one wins"},
    {168, 168, kCueKindLine, "Player two wins"},
    {169, 169, kCueKindLine, "Mission complete"},
    {170, 170, kCueKindLine, "Stage twelve complete"},
    {171, 171, kCueKindLine, "Stage thirteen complete"},
};
// Coins, menu moves and decisions, the panel's touches.
const SoundCueRow kCom[] = {
    {0, 0, kCueKindChime, "coin"},    {1, 1, kCueKindTick, "menu_move"}, {2, 2, kCueKindChime, "menu_decide"},
    {3, 3, kCueKindTick, "menu_cancel"}, {4, 4, kCueKindTick, "touch"},  {5, 5, kCueKindTick, "drag"},
    {7, 7, kCueKindChime, "last_entry"},
};
// The title's music and its start.
const SoundCueRow kAtr[] = {{0, 0, kCueKindMusic, "title"}, {1, 1, kCueKindChime, "start"}};
// The guns by weapon and player (shot, reload, action), rockets, counters,
// the credit and the dinosaurs' notice.
const SoundCueRow kStc[] = {
    {4, 4, kCueKindChime, "cut_in"},      {5, 5, kCueKindJingle, "all_down"}, {6, 6, kCueKindTick, "time_tick"},
    {8, 8, kCueKindShot, "shot_2_1"},     {9, 9, kCueKindReload, "reload_2_1"}, {10, 10, kCueKindGunAction, "action_2_1"},
    {12, 12, kCueKindShot, "shot_1_1"},   {13, 13, kCueKindReload, "reload_1_1"}, {14, 14, kCueKindGunAction, "action_1_1"},
    {16, 16, kCueKindShot, "shot_0_1"},   {17, 17, kCueKindReload, "reload_0_1"}, {18, 18, kCueKindGunAction, "action_0_1"},
    {20, 20, kCueKindRocket, "shot_3_1"}, {21, 21, kCueKindFlight, "flight_1"},  {22, 23, kCueKindRocket, "rocket_1"},
    {24, 24, kCueKindGunAction, "action_3_1"},
    {25, 25, kCueKindShot, "shot_2_2"},   {26, 26, kCueKindReload, "reload_2_2"}, {27, 27, kCueKindGunAction, "action_2_2"},
    {29, 29, kCueKindShot, "shot_1_2"},   {30, 30, kCueKindReload, "reload_1_2"}, {31, 31, kCueKindGunAction, "action_1_2"},
    {33, 33, kCueKindShot, "shot_0_2"},   {34, 34, kCueKindReload, "reload_0_2"}, {35, 35, kCueKindGunAction, "action_0_2"},
    {37, 37, kCueKindRocket, "shot_3_2"}, {38, 38, kCueKindFlight, "flight_2"},  {39, 40, kCueKindRocket, "rocket_2"},
    {41, 41, kCueKindGunAction, "action_3_2"},
    {42, 42, kCueKindImpact, "vital_kill"}, {43, 43, kCueKindChime, "cut_in_sting"},
    {44, 44, kCueKindTick, "markers"},    {45, 45, kCueKindChime, "icon"},    {46, 47, kCueKindTick, "continue_tick"},
    {49, 49, kCueKindChime, "credit"},    {50, 50, kCueKindAlarm, "notice"},
};
// The stage: the walker's and the dinosaurs' steps by surface, bites and
// blows, falls, the river and the waterfall, the bridge.
const SoundCueRow kStg[] = {
    {0, 5, kCueKindStep, "walk"},         {7, 8, kCueKindBodyFall, "fall"},    {9, 13, kCueKindStep, "light_step"},
    {14, 16, kCueKindSplash, "splash"},   {17, 19, kCueKindImpact, "bite"},    {20, 24, kCueKindStep, "step"},
    {25, 28, kCueKindImpact, "blow"},     {29, 30, kCueKindImpact, "strike"},  {31, 34, kCueKindBodyFall, "drop"},
    {35, 39, kCueKindStep, "heavy_step"}, {40, 44, kCueKindImpact, "tail"},    {45, 46, kCueKindImpact, "crush"},
    {47, 48, kCueKindBodyFall, "collapse"}, {49, 49, kCueKindAmbience, "river"}, {50, 50, kCueKindSplash, "wade"},
    {51, 51, kCueKindAmbience, "waterfall"}, {52, 53, kCueKindSplash, "spray"}, {54, 60, kCueKindWood, "bridge"},
    {61, 61, kCueKindImpact, "bite_kill"},
};
// The result screens: tallies, grades, the species classes of the kills.
const SoundCueRow kEnd[] = {
    {0, 0, kCueKindChime, "award"},     {1, 1, kCueKindChime, "notice"},       {2, 3, kCueKindTick, "tally"},
    {4, 4, kCueKindAmbience, "grade_roll"}, {5, 5, kCueKindImpact, "grade_show"}, {6, 6, kCueKindJingle, "tie"},
    {7, 7, kCueKindCall, "small_kind"}, {8, 8, kCueKindGrowl, "medium_kind"},  {9, 9, kCueKindRoar, "large_kind"},
    {10, 10, kCueKindTick, "entry"},    {11, 11, kCueKindChime, "entry_done"}, {12, 12, kCueKindTick, "touch"},
};

// A dinosaur's sheet: its cries by cue byte, and what its body makes.
#define CRIES(extra10, extra11, extra12, extra13, extra14)                                                   \
  {0, 0, kCueKindRoar, "roar"}, {1, 1, kCueKindGrowl, "growl"}, {2, 2, kCueKindCall, "call"},               \
      {3, 3, kCueKindGrowl, "snort"}, {4, 4, kCueKindCall, "idle"}, {5, 5, kCueKindRoar, "attack"},        \
      {6, 6, kCueKindHurt, "hurt"}, {7, 7, kCueKindHurt, "pain"}, {8, 8, kCueKindDeath, "death"},          \
      {9, 9, kCueKindGrowl, "breath"}, {10, 10, extra10, "cue_10"}, {11, 11, extra11, "cue_11"},           \
      {12, 12, extra12, "cue_12"}, {13, 13, extra13, "cue_13"}, {14, 14, extra14, "cue_14"},               \
      {15, 15, kCueKindGrowl, "cue_15"}
// CRIES writes 16 rows of one byte each, 0 to 15, and its five arguments set the kinds of bytes 10
// to 14 in that order; the texts are the same in every sheet that uses it. This table is sheet 10,
// so byte 0 is cue 10 * 256 = 2560, and the first argument lands on cue 2570, here a snap.
const SoundCueRow kTyl[] = {CRIES(kCueKindSnap, kCueKindGrowl, kCueKindCall, kCueKindGrowl, kCueKindRoar)};
// Sheet 11 differs from sheet 10 at byte 10 alone: cue 11 * 256 + 10 = 2826 is an armor hit where
// 2570 is a snap.
const SoundCueRow kSte[] = {CRIES(kCueKindArmor, kCueKindGrowl, kCueKindCall, kCueKindGrowl, kCueKindRoar)};
// Holds the same kinds as sheet 11, yet needs a table entry of its own, because the sheet number
// is part of the cue id: the armor hit is cue 12 * 256 + 10 = 3082 here.
const SoundCueRow kTrk[] = {CRIES(kCueKindArmor, kCueKindGrowl, kCueKindCall, kCueKindGrowl, kCueKindRoar)};
// The sheet that departs furthest from the others: bytes 10 and 12 are wings, 11 is a call and 14
// a splash instead of a roar. As sheet 13 it starts at 3328, so the wings are cues 3338 and 3340
// and the splash is 3342.
const SoundCueRow kPtl[] = {CRIES(kCueKindWings, kCueKindCall, kCueKindWings, kCueKindGrowl, kCueKindSplash)};
// The kinds match sheet 10 row for row. Rows of the two sheets also share their texts, so a row
// alone does not tell which sheet it came from; the cue id does, 3584 to 3599 here.
const SoundCueRow kOvi[] = {CRIES(kCueKindSnap, kCueKindGrowl, kCueKindCall, kCueKindGrowl, kCueKindRoar)};
// Sheet 15, cues 3840 to 3855, again with the kinds of sheet 10. A change meant for all the sheets
// with these kinds has to be made in each table, while one to the fixed rows belongs in CRIES and
// reaches every sheet built with it.
const SoundCueRow kVlk[] = {CRIES(kCueKindSnap, kCueKindGrowl, kCueKindCall, kCueKindGrowl, kCueKindRoar)};
// Sheet 16 starts at 4096 and repeats the kinds of sheets 11 and 12, with the armor hit at cue
// 4106.
const SoundCueRow kPcc[] = {CRIES(kCueKindArmor, kCueKindGrowl, kCueKindCall, kCueKindGrowl, kCueKindRoar)};
// Here the armor hit sits at byte 11, not 10: cue 17 * 256 + 10 = 4362 is a snap and 4363 the
// armor hit. The arguments go by position, so swapping the two would compile and silently exchange
// the sounds' kinds.
const SoundCueRow kAnk[] = {CRIES(kCueKindSnap, kCueKindArmor, kCueKindCall, kCueKindGrowl, kCueKindRoar)};
// Byte 10 is a body fall in this sheet, cue 18 * 256 + 10 = 4618. The row's text is still
// "cue_10", since the texts in CRIES do not follow the kind that is passed.
const SoundCueRow kApt[] = {CRIES(kCueKindBodyFall, kCueKindGrowl, kCueKindCall, kCueKindGrowl, kCueKindRoar)};
// Byte 10 is a call, like bytes 2, 4 and 12, so four of the 16 rows share that kind. Kinds
// therefore do not single out a row; the byte does. The cue is 19 * 256 + 10 = 4874.
const SoundCueRow kPrs[] = {CRIES(kCueKindCall, kCueKindGrowl, kCueKindCall, kCueKindGrowl, kCueKindRoar)};
// The last sheet, number 20, with cues 5120 to 5135. No cue above 5135 has a row.
const SoundCueRow kKng[] = {CRIES(kCueKindSnap, kCueKindGrowl, kCueKindCall, kCueKindGrowl, kCueKindRoar)};
#undef CRIES
}  // namespace

// The position in this list is the sheet id, so a new sheet goes at the end and kSoundCueSheets
// grows with it. An entry too many fails to compile, but one too few leaves a zeroed sheet with a
// null name and no rows, for which every lookup gives null. The extern declaration in the header
// is what gives this const array external linkage; without it other source files could not link to
// it.
const SoundSheetCues kSoundSheetCues[kSoundCueSheets] = {
    {"bgm", true, ROWS(kBgm)},   {"jin", true, ROWS(kJin)},   {"env", true, ROWS(kEnv)},
    {"mno", true, ROWS(kMno)},   {"vce", true, ROWS(kVce)},   {"com", false, ROWS(kCom)},
    {"atr", false, ROWS(kAtr)},  {"stc", false, ROWS(kStc)},  {"stg", false, ROWS(kStg)},
    {"end", false, ROWS(kEnd)},  {"tyl", false, ROWS(kTyl)},  {"ste", false, ROWS(kSte)},
    {"trk", false, ROWS(kTrk)},  {"ptl", false, ROWS(kPtl)},  {"ovi", false, ROWS(kOvi)},
    {"vlk", false, ROWS(kVlk)},  {"pcc", false, ROWS(kPcc)},  {"ank", false, ROWS(kAnk)},
    {"apt", false, ROWS(kApt)},  {"prs", false, ROWS(kPrs)},  {"kng", false, ROWS(kKng)},
};

// Returns a pointer into the constant tables, which the caller must not free. A range row is
// returned whole, so its text is shared by all its bytes: cue 800 is sheet 3, byte 32, and gives
// the "Time check" row of bytes 31 to 33. The place within the range is the byte less first, here
// 1.
const SoundCueRow* SoundCueRowOf(int32_t cue) {
  // For kAreaWarnA, cue 784, the sheet is 784 / 256 = 3 and the byte 784 - 768 = 16, which is
  // "Watch the left"; cue 785 gives byte 17, "Watch the right".
  const int32_t sheet = cue >> 8, byte = cue & 255;
  // Has to come before the table is indexed. A negative id such as -1 would give a sheet below 0,
  // and ids from 21 * 256 = 5376 upwards would point past the last sheet.
  if (cue < 0 || sheet >= kSoundCueSheets) return nullptr;
  const SoundSheetCues& s = kSoundSheetCues[sheet];
  // Both ends of a range count as inside it. No byte lies in two rows of the same sheet, so the
  // order of the rows does not change the answer; an overlapping row added later would be hidden
  // by the earlier one.
  for (uint32_t i = 0; i < s.count; ++i)
    if (byte >= s.rows[i].first && byte <= s.rows[i].last) return &s.rows[i];
  // Reached for a byte in a gap: cue 7 is sheet 0, byte 7, between the rows for 6 and 8. Callers
  // have to expect null even when the sheet exists.
  return nullptr;
}
