/*
 * Loads the resident data in small pieces, so that progress can be drawn between them. Each step
 * on slot 0 does one piece and returns, to be called again until its count is reached, then starts
 * the next step. The counted steps share g_total and g_done, so whoever starts one must first set
 * its total and put g_done back to 0. The last step leaves slot 0 to the logo or a chosen step and
 * starts the slots for fading and player entry.
 */
#include "framework/loading.h"

#include <cstdint>
#include <cstdio>

#include "cabinet/credit.h"
#include "cabinet/io_thread.h"
#include "framework/bitset.h"
#include "framework/fade.h"
#include "framework/player_entry.h"
#include "framework/game_work.h"
#include "framework/sequence.h"
#include "framework/stage_table.h"
#include "render/dds_texture.h"
#include "render/model_manager.h"
#include "render/render_init.h"
#include "render/scene_list.h"
#include "render/text_overlay.h"
#include "render/texture_list.h"
#include "screen/phases.h"

bool gScreensSwappedAtStart = false;

namespace {
struct LoadingStepText {
  int32_t column;
  int32_t row;
  const char* text;
  const char* finished;
};

// PrintRows reads `finished` only for rows before the running one. Row 5 is the last to run, so
// its null is never printed; a row added after it would need that text filled in.
const LoadingStepText kLoadingText[6] = {
    {1, 1, "Initializing", "Initializing                   OK"},
    {1, 2, "Static ModelData", "Static ModelData               OK"},
    {1, 3, "Static MotionData", "Static MotionData              OK"},
    {1, 4, "Shader Building Initializing", "Shader Building Initializing   OK"},
    {1, 5, "Shader1 Building", "Shader1 Building               OK"},
    {1, 6, "Shader2 Building", nullptr},
};

const char* const kLoadingDots[3] = {"LOADING .", "LOADING ..", "LOADING ..."};
const char* const kBuildingDots[3] = {"BUILDING .", "BUILDING ..", "BUILDING ..."};

uint32_t g_total;
uint32_t g_done;
// The step after loading in place of the logo (a developer tool), or null.
SequenceStep g_hand_over;

// Rows before `running` finished, the running row plain.
void PrintRows(int running) {
  for (int i = 0; i < running; ++i) PrintText8(0, kLoadingText[i].column, kLoadingText[i].row, "%s", kLoadingText[i].finished);
  const LoadingStepText& r = kLoadingText[running];
  PrintText8(0, r.column, r.row, "%s", r.text);
}

void PrintDots(int running, const char* const* dots, uint32_t count) {
  // Column 32 is where the finished text puts its OK: column 1 plus 31 characters. The count picks
  // the text by remainder, so 4 gives index 1, two dots.
  PrintText8(0, 32, kLoadingText[running].row, "%s", dots[count % 3]);
}
}  // namespace

void StartupSettings() {
  BitSetOn(gGameWork.SettingsBits, kSettingDepthOfField);
  BitSetOn(gGameWork.SettingsBits, kSettingFog);
  if (gScreensSwappedAtStart) BitSetOn(gGameWork.SettingsBits, kSettingScreensSwapped);
  // The node count is looked at once, here, so it must be settled before this call.
  if (GetJvsNodeCount() != 0) {
    BitSetOn(gGameWork.SettingsBits, kSettingJvsGuns);
    BitSetOn(gGameWork.SettingsBits, kSettingCreditLibrary);
  } else {
    BitSetOn(DebugSwitches, kDebugNoJvs);
  }
}

// Only draws the first row, so it is up before LoadingInitStep starts its work.
void LoadingFirstStep(SequenceSlot*) {
  g_total = 0;
  g_done = 0;
  PrintRows(0);
  StartSequenceSlot(LoadingInitStep, 0);
}

void LoadingInitStep(SequenceSlot*) {
  LoadSceneList();
  StageDataInit();
  gGameWork.stage_progress.play_demo = 0;
  LoadStaticTextureList("lua/texture/texture_list_static.lua");
  g_total = CountStaticModels();
  g_done = 0;
  PrintRows(1);
  StartSequenceSlot(LoadingModelStep, 0);
}

void LoadingModelStep(SequenceSlot*) {
  // The test comes before the load, so a total of 0 moves straight on. With 3 models, three
  // updates load and a fourth only hands over.
  if (g_done == g_total) {
    ResetModelsToStatic();
    g_total = CountStaticMotions();
    g_done = 0;
    PrintRows(2);
    StartSequenceSlot(LoadingMotionStep, 0);
    return;
  }
  PrintRows(1);
  PrintDots(1, kLoadingDots, g_done);
  LoadStaticModel(g_done);
  g_done += 1;
}

void LoadingMotionStep(SequenceSlot*) {
  int loaded = 0;
  while (g_done != g_total) {
    PrintRows(2);
    // Dividing by the batch size keeps the dots the same within one update and moves them on by
    // one in the next.
    PrintDots(2, kLoadingDots, g_done / 30);
    LoadStaticMotion(g_done);
    g_done += 1;
    // At most 30 motions go in one update. With 65, the updates load 30, 30 and 5, and the third
    // also hands over; with 60, a third update loads nothing and hands over.
    if (++loaded == 30) return;
  }
  ResetMotionsToStatic();
  g_total = 0;
  g_done = 0;
  PrintRows(3);
  StartSequenceSlot(LoadingShaderSetupStep, 0);
}

void LoadingShaderSetupStep(SequenceSlot*) {
  ResetShaderTable();
  // Counted only after the static models are loaded, because the next step registers shaders by
  // model index up to this total.
  g_total = GetModelCount();
  g_done = 0;
  PrintRows(4);
  StartSequenceSlot(LoadingModelShaderStep, 0);
}

void LoadingModelShaderStep(SequenceSlot*) {
  if (g_done == g_total) {
    g_total = CountScenes();
    g_done = 0;
    PrintRows(5);
    StartSequenceSlot(LoadingSceneShaderStep, 0);
    return;
  }
  PrintRows(4);
  PrintDots(4, kBuildingDots, g_done);
  RegisterModelShaders(g_done);
  g_done += 1;
}

void LoadingSceneShaderStep(SequenceSlot*) {
  if (g_done == g_total) {
    // The chain turns this bit on only here, after the last shader is registered.
    BitSetOn(gGameWork.SettingsBits, kSetting30Fps);
    StartSequenceSlot(LoadingHandOverStep, 0);
    return;
  }
  PrintRows(5);
  PrintDots(5, kBuildingDots, g_done);
  RegisterSceneShaders(g_done);
  g_done += 1;
}

// One line on what the resident data came to: rows listed against rows that
// loaded, so a missing file shows in the run's log.
void PrintLoadSummary() {
  const ModelManager* m = GetModelManager();
  uint32_t models = 0, motions = 0;
  // Each comparison adds 1 for a loaded entry and 0 for an empty one.
  for (uint32_t i = 0; i < GetStaticModelCount(); i++) models += m->models[i].object != nullptr;
  for (uint32_t i = 0; i < GetStaticMotionCount(); i++) motions += m->motions[i].motion != nullptr;
  printf("Loading: %u/%u static models, %u/%u static motions, %u static textures, %u scenes\n", models,
         GetStaticModelCount(), motions, GetStaticMotionCount(), GetStaticTextureTable()->used, CountScenes());
}

// Has an effect only if called before LoadingHandOverStep runs, which reads the value once.
void SetLoadingHandOver(SequenceStep step) { g_hand_over = step; }

void LoadingHandOverStep(SequenceSlot*) {
  PrintLoadSummary();
  TakeCoinEvent();
  if (g_hand_over != nullptr) {
    SetSequenceStep(g_hand_over);
  } else {
    PhaseChange(LogoPhase, kPhaseLogo);
  }
  // Both slots start whichever way slot 0 went, and not before loading is done.
  StartSequenceSlot(FadeTaskStart, 1);
  StartSequenceSlot(PlayerEntryStart, 2);
}
