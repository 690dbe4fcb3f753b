// The test menu's frame: inputs gathered once, the current screen's frame
// function, the black monitors, the text on both of them and the markers.
#include "cabinet/test_mode.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cabinet/io_thread.h"
#include "cabinet/test_menu.h"
#include "framework/game_work.h"
#include "render/render_init.h"
#include "render/scene_fence.h"
#include "render/scene_render.h"
#include "render/text_buffer.h"
#include "sound/sound_manager.h"

namespace {
TestMenuState g_menu;
TestMenuInput g_input;
TestMarker g_markers[kTestMarkersMax];
int g_marker_count;

enum { kCircleSegments = 32 };

void AddMarker(const TestMarker& m) {
  if (g_marker_count >= kTestMarkersMax) {
    printf("TestMenu: marker list full (%d)\n", kTestMarkersMax);
    return;
  }
  g_markers[g_marker_count++] = m;
}

TestMenuInput GatherInput() {
  TestMenuInput in;
  memset(&in, 0, sizeof in);
  const InputSnapshot* s = GetInputSnapshot();
  // The latches: a press shorter than a frame still counts once.
  in.test_pressed = TestButtonLatched() != 0;
  in.service_pressed = ServiceButtonLatched() != 0;
  in.test_held = (s->cabinet.current & kCabinetTest) != 0;
  in.service_held = (s->cabinet.current & kCabinetService) != 0;
  int nodes = GetJvsNodeCount();
  // The held states combine the cabinet's own inputs with up to two JVS nodes, so a button on
  // either path counts. With no node on the line the cabinet bits stand alone.
  for (int n = 0; n < 2 && n < nodes; ++n) {
    if (s->node[n].system.current & kJvsSystemTest) in.test_held = true;
    if (s->node[n].player[0][0].current & kJvsSwitchService) in.service_held = true;
  }
  for (int p = 0; p < 2; ++p) {
    for (int b = 0; b < 2; ++b) in.switches[p][b] = s->node[0].player[p][b].current;
    in.gun[p] = *GetGunInput(p);
  }
  in.touch = *GetTouchInput();
  return in;
}

void DrawMarkers() {
  for (int i = 0; i < g_marker_count; ++i) {
    const TestMarker& m = g_markers[i];
    // The colour is packed with red in the top byte: 0xFF0000FF gives 1, 0, 0. The low byte is not
    // used, as markers are drawn opaque.
    float r = static_cast<float>((m.colour >> 24) & 0xFF) / 255.0f;
    float g = static_cast<float>((m.colour >> 16) & 0xFF) / 255.0f;
    float b = static_cast<float>((m.colour >> 8) & 0xFF) / 255.0f;
    glColor4f(r, g, b, 1.0f);
    float x = m.x, y = m.y;
    if (m.kind == kMarkerCross) {
      SceneFenceNoteDraw();
      glBegin(GL_LINES);
      glVertex3f(x - 5, y, 0.0f);
      glVertex3f(x + 6, y, 0.0f);
      glVertex3f(x, y - 6, 0.0f);
      glVertex3f(x, y + 5, 0.0f);
      glEnd();
    } else {
      SceneFenceNoteDraw();
      glBegin(GL_TRIANGLE_FAN);
      glVertex3f(x, y, 0.0f);
      // The loop runs to kCircleSegments inclusive: the 33rd rim point repeats the first, and
      // without it the fan would lack its last slice.
      for (int k = 0; k <= kCircleSegments; ++k) {
        double a = 2.0 * M_PI * k / kCircleSegments;
        glVertex3f(x + m.radius * static_cast<float>(cos(a)), y + m.radius * static_cast<float>(sin(a)), 0.0f);
      }
      glEnd();
    }
  }
}

// Formatted once, queued on both monitors at the same cell.
void PrintBoth(void (*print)(int, int, int, const char*, ...), int column, int row, const char* text) {
  // The text is already formatted, so it goes through "%s"; passed as the format itself, a percent
  // sign in it would be expanded a second time.
  print(0, column, row, "%s", text);
  print(1, column, row, "%s", text);
}
}  // namespace

TestMenuState* GetTestMenuState() { return &g_menu; }
const TestMenuInput& TestMenuIn() { return g_input; }
int TestMarkerCount() { return g_marker_count; }
const TestMarker* GetTestMarker(int n) { return n >= 0 && n < g_marker_count ? &g_markers[n] : nullptr; }

void TestTextPrint(int column, int row, const char* format, ...) {
  char text[kTextScratchBytes];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  PrintBoth(PrintText16, column, row, text);
}

void TestTextPrintFine(int column, int row, const char* format, ...) {
  char text[kTextScratchBytes];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  PrintBoth(PrintText8, column, row, text);
}

// Centres on a row of 40 cells: the 10 letters of "INPUT TEST" start at column 20 - 5 = 15. The
// fine version does the same around column 40.
void TestTextCentre(int row, const char* text) {
  TestTextPrint(20 - static_cast<int>(strlen(text)) / 2, row, "%s", text);
}

void TestTextCentreFine(int row, const char* text) {
  TestTextPrintFine(40 - static_cast<int>(strlen(text)) / 2, row, "%s", text);
}

void TestMarkCross(int x, int y) {
  AddMarker({kMarkerCross, static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0xFFFFFFFFu});
}

void TestMarkCircle(int x, int y, int radius, uint32_t colour) {
  AddMarker({kMarkerCircle, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(radius), colour});
}

// Screens on the same level share one slot, and a screen on another level leaves it untouched. The
// mask keeps the index in range as long as kTestMenuLevels is a power of two.
TestMenuCursor* TestCursor() { return &g_menu.cursors[g_menu.level & (kTestMenuLevels - 1)]; }

// SERVICE steps the cursor and TEST picks. The step is done first, so when both arrive in one
// frame the pick applies to the new item. With 8 items, cursor 7 steps to 8 and wraps to 0.
bool TestCursorRule() {
  TestMenuCursor* c = TestCursor();
  if (g_input.service_pressed && ++c->cursor >= c->count) c->cursor = 0;
  return g_input.test_pressed;
}

void TestScreenEnter(uint8_t level, TestMenuFrameFunc frame, int cursor, int count) {
  // The level has to be set before TestCursor is called below, since it selects the slot being
  // written. A count of 0 keeps that slot's old cursor and count.
  g_menu.level = level;
  g_menu.frame = frame;
  if (count > 0) {
    TestCursor()->cursor = static_cast<int16_t>(cursor);
    TestCursor()->count = static_cast<int16_t>(count);
  }
}

void TestMenuRun(const TestMenuInput& input) {
  g_input = input;
  // The marker list is rebuilt by the frame function, so it is emptied just before; otherwise the
  // markers would pile up until the list is full.
  g_marker_count = 0;
  if (g_menu.frame) g_menu.frame();
}

void TestModeEnter() {
  // The clearing comes first because TestMainMenuEnter fills the level, frame function and cursor
  // afterwards.
  memset(&g_menu, 0, sizeof g_menu);
  SetIoTestMode(1);
  SetInTestMenu(1);
  TestMainMenuEnter();
}

void TestModeEnterFromGame() { TestModeEnter(); }

// Blackens both monitor halves, runs the screen once, then draws its markers into each half. The
// screen must run between the two loops: its markers do not exist before, and black drawn later
// would cover them.
void TestModeFrame() {
  TestMenuInput input = GatherInput();
  Begin2D();
  // The quads and markers are drawn whatever the depth buffer holds, and leave its contents
  // unchanged.
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_FALSE);
  for (int half = 0; half < 2; ++half) {
    glViewport(640 * half, 0, 640, 480);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    DrawScreenQuad(1.0f);
  }
  TestMenuRun(input);
  for (int half = 0; half < 2; ++half) {
    glViewport(640 * half, 0, 640, 480);
    DrawMarkers();
  }
  glViewport(0, 0, 1280, 480);
  SetCameraProjection();
}

// Reached from the EXIT item, inside TestMenuRun, so the current frame is still finished after it.
// It undoes the two mode switches of TestModeEnter and puts the lamps out.
void TestModeExit() {
  gGameWork.test_mode = 0;
  SetInTestMenu(0);
  SetIoTestMode(0);
  SetLampRequest(0);
  QuitRequest();
  SoundResumeAll();
}
