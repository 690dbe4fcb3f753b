/*
 * Runs one drawn frame from the GLUT display callback. DisplayFrame handles quitting, clears the
 * buffers, runs the frame body, then paces the frame and swaps. FrameBody chooses between the test
 * menu, the game update with scene render, and the error screen, and draws the queued text last.
 * Each of these paths advances the frame tick, which the input script, frame timing, screenshots
 * and sound rely on.
 */
#include "framework/frame.h"

#include <GL/freeglut.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "cabinet/backup.h"
#include "cabinet/gun_input.h"
#include "cabinet/io_thread.h"
#include "cabinet/meters.h"
#include "cabinet/test_mode.h"
#include "cabinet/touch_panel.h"
#include "framework/bitset.h"
#include "framework/boot.h"
#include "framework/clock.h"
#include "framework/debug_input.h"
#include "framework/frame_tick.h"
#include "framework/frame_timing.h"
#include "framework/game_work.h"
#include "framework/screenshot.h"
#include "framework/stop_signals.h"
#include "platform/input_script.h"
#include "framework/sequence.h"
#include "render/render_init.h"
#include "render/scene_fence.h"
#include "render/scene_render.h"
#include "render/text_dump.h"
#include "render/text_overlay.h"
#include "sound/sound_manager.h"

DisplayFrameClock gDisplayFrameClock;

namespace {
void SleepMicros(uint32_t micros) { usleep(micros); }

// Codes without a text give null, and the error screen then shows the number alone.
const char* ErrorMessage(int code) {
  switch (code) {
    case 10: return "Unexpected Game Program Failure.";
    case 11: return "JVS I/O board is not connected to main board.";
    case 12: return "JVS I/O board does not fulfill the game spec.";
    default: return nullptr;
  }
}

char g_scratch[1024];
}  // namespace

uint32_t PaceFrame(uint32_t frame_start, PaceClock clock, PaceSleep sleep) {
  uint32_t elapsed = TimeDiffMicros(clock(), frame_start);
  // Sleeping may overrun, so it stops short and the loop below spins through the rest. A frame
  // that took 12000 sleeps 18000 and then spins to 32800; one already past 32800 returns at once.
  if (elapsed < 30000) sleep(30000 - elapsed);
  while (elapsed < 32800) elapsed = TimeDiffMicros(clock(), frame_start);
  return elapsed;
}

void IdleFrame() { glutPostRedisplay(); }

void DisplayFrame() {
  StopSignalPoll();
  if (QuitRequested()) {
    FrameTimingReport();
    Shutdown();
    IoThreadStop();
    exit(0);
  }
  uint64_t tick_before = FrameTick();
  // The tick advances inside the frame body, so the frame is timed under the number it is about to
  // get.
  FrameTimingFrameStart(tick_before + 1);
  DisplayFrameClock& c = gDisplayFrameClock;
  c.now = GetTimeMicros();
  c.start = c.now;
  // Measured from start to start, so it includes the last frame's pacing and swap.
  c.delta = TimeDiffMicros(c.now, c.previous);
  ProcMeterSetValue(static_cast<int32_t>(c.delta));
  c.previous = c.now;
  ProcMeterStart(15);
  glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
  glClearDepth(1.0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  RunFrameBody();
  SceneFenceFlush();
  EndFrameHook();
  ProcMeterStop(15);
  const bool paced = BitSetTest(gGameWork.SettingsBits, kSetting30Fps);
  // Waits until GL has finished drawing, so that the time measured next includes that work.
  if (paced || FrameTimingOn()) glFinish();
  FrameTimingFrameEnd();
  // Comes after FrameTimingFrameEnd, so the waiting is not counted as frame time.
  if (paced) PaceFrame(c.start, GetTimeMicros, SleepMicros);
  ScreenshotAfterFrame(tick_before, FrameTick());
  // Sound advances by ticks, not drawn frames: by 2 when the 30 fps setting makes FrameBody run
  // two updates.
  SoundFrameAdvance(static_cast<uint32_t>(FrameTick() - tick_before));
  glutSwapBuffers();
}

void RunFrameBody() { FrameBody(); }

void FrameBody() {
  // What the input script pressed during the last frame reaches this one.
  if (InputScriptTakeChanged()) IoThreadSettle();
  IoSnapshotInputs();
  IoErrorCode = static_cast<uint8_t>(GetBoardHealth());
  if (InTestMenu()) {
    FrameTickAdvance();
    IoUpdateInputEdges();
    DebugPadUpdate();
    TouchPanelUpdate();
    GunInputUpdate(0);
    GunInputUpdate(1);
    TestModeFrame();
  } else {
    bool updated = false;
    if (IoErrorCode == 0) {
      ProcMeterStart(0);
      FrameTimingPartStart(kTimingUpdate);
      GameUpdate();
      // Two updates for each drawn frame keep the game's speed at half the frame rate.
      if (BitSetTest(gGameWork.SettingsBits, kSetting30Fps)) {
        // Only the second update's 2D entries are shown.
        ClearCreditQueue();
        ClearTextBuffers();
        GameUpdate();
      }
      FrameTimingPartStop(kTimingUpdate);
      ProcMeterStop(0);
      FrameTimingPartStart(kTimingRender);
      SceneRender();
      FrameTimingPartStop(kTimingRender);
      FrameTimingPartStart(kTimingBackup);
      BackupRecordWrite();
      FrameTimingPartStop(kTimingBackup);
      updated = true;
    }
    // Tested again instead of using an else, so a code set during the update still shows in this
    // frame. updated keeps the tick from advancing twice.
    if (IoErrorCode != 0) {
      if (!updated) {
        FrameTickAdvance();
        // No game update took the button presses of this frame.
        IoTakeButtonLatches();
      }
      ErrorScreen();
    }
  }
  TextDumpFrame(FrameTick());
  DrawTextBuffer(0);
  // Text and credit entries last for one frame and must be queued again for the next.
  ClearCreditQueue();
  ClearTextBuffers();
}

void GameUpdate() {
  // The input script is keyed to these ticks.
  FrameTickAdvance();
  IoUpdateInputEdges();
  DebugPadUpdate();
  if (gGameWork.test_mode) {
    // The operator's menu takes over from the next frame; the game's sounds
    // hold where they are until the menu is left.
    TestModeEnterFromGame();
    SoundPauseAll();
    return;
  }
  // Placed after the test mode return, so this counter holds there although the frame tick has
  // already advanced.
  gGameWork.FrameCounter += 1;
  TouchPanelUpdate();
  GunInputUpdate(0);
  GunInputUpdate(1);
  RunSequenceSlots();
  UpdateTotalTime();
}

void ErrorScreen() {
  int code = IoErrorCode;
  Begin2D();
  // The black quad must cover whatever the scene left in the depth buffer, and it writes no depth
  // itself.
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_FALSE);
  for (int screen = 0; screen < 2; ++screen) {
    // Both screens share one window side by side; screen 1 starts at x 640.
    glViewport(640 * screen, 0, 640, 480);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    DrawScreenQuad(1.0f);
    PrintText8(screen, 10, 10, "ERROR: %d", code);
    const char* message = ErrorMessage(code);
    if (message) PrintText8(screen, 10, 12, "%s", message);
  }
  SetCameraProjection();
  SoundStopAll();
  // TEST ends the run from the error screen as from play; read from the latch,
  // a press shorter than a frame still counts.
  if (TestButtonLatched()) QuitRequest();
}

void BeginPrimitive(uint32_t mode) {
  SceneFenceNoteDraw();
  glBegin(mode);
}
void EndPrimitive() { glEnd(); }

// The result lives in one shared buffer: the next call overwrites it, and text beyond 1023
// characters is cut.
const char* CopyToScratchString(const char* text) {
  snprintf(g_scratch, sizeof g_scratch, "%s", text ? text : "");
  return g_scratch;
}
