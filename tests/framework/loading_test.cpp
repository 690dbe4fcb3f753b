/*
 * Steps the loading sequence in slot 0 one update at a time and checks how much each update loads,
 * what it prints and which step comes next. The lists it loads are written to a temporary data
 * root with chosen row counts, and the shader build runs on stubbed GL calls. Results are read
 * from shared state: the model manager's tables, screen 0's text buffer, the slot's current step
 * and the game's settings bits. A test must write its lists before it starts the slot, because
 * writing them also empties the model manager.
 */
#include "framework/loading.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/bitset.h"
#include "framework/game_work.h"
#include "framework/sequence.h"
#include "framework/task.h"
#include "render/model_manager.h"
#include "renderlib/scene/zv_gl.h"
#include "render/scene_list.h"
#include "render/text_overlay.h"
#include "screen/phases.h"
#include "tests/data/data_test_util.h"
#include "tools/lib/demo_models.h"

namespace {

// The texts of screen 0's buffer, in order.
std::vector<std::string> QueuedTexts() {
  // Entries lie back to back with varying sizes: the text starts 32 bytes into an entry, and the
  // text's length gives the step to the next one. A wrong step would read every later text from
  // the wrong place.
  std::vector<std::string> out;
  const TextBuffer* b = GetTextBuffer(0);
  uint32_t offset = 0;
  while (offset < b->used) {
    const char* text = reinterpret_cast<const char*>(b->data + offset + 32);
    out.emplace_back(text);
    offset += TextEntrySize(static_cast<uint32_t>(strlen(text)));
  }
  return out;
}

bool Queued(const std::vector<std::string>& texts, const std::string& t) {
  for (const std::string& s : texts) {
    if (s == t) return true;
  }
  return false;
}

// Static lists of `models` rows (files that do not exist: the rows count
// but load nothing, and no GL is needed), `motions` rows of the demo chain
// motion, and `scenes` scenes without lists of their own.
void WriteLists(const TempDataRoot& root, uint32_t models, uint32_t motions, uint32_t scenes) {
  // Each list ends with its own end marker, so a count of 0 still writes a list holding just the
  // marker.
  std::string m = "model_list = {\n";
  for (uint32_t i = 0; i < models; i++) m += "  { \"m" + std::to_string(i) + "\", \"model/none.bin\", \"dummy\" },\n";
  root.Write("lua/scene/static_model_list.lua", m + "  { \"MDL_END\" },\n}\n");
  // The static motion list holds no motions itself; it names the second file, written below, whose
  // rows are the motions.
  root.Write("lua/scene/static_motion_list.lua", "motion_list = { \"lua/scene/motions.lua\", \"dummy\" }\n");
  std::string mo = "motion_list = {\n";
  for (uint32_t i = 0; i < motions; i++)
    mo += "  { \"mo" + std::to_string(i) + "\", \"" + std::string(kDemoChainMotionPath) + "\" },\n";
  root.Write("lua/scene/motions.lua", mo + "  { \"MOT_END\" },\n}\n");
  std::string sc = "scene_list = { ";
  for (uint32_t i = 0; i < scenes; i++) sc += "\"s" + std::to_string(i) + "\", ";
  root.Write("lua/scene/scene_list.lua", sc + "\"scene_end\" }\n");
}

// The shader build runs against a GL that compiles and links everything.
void FakeShaderGl() {
  // The status queries answer 1, so each compile and link counts as a success. Uniform locations
  // are -1, which GL defines as a location whose writes are ignored.
  zvGL.createProgram = []() -> GLuint { return 1; };
  zvGL.createShader = [](GLenum) -> GLuint { return 2; };
  zvGL.shaderSource = [](GLuint, GLsizei, const char* const*, const GLint*) {};
  zvGL.compileShader = [](GLuint) {};
  zvGL.getShaderiv = [](GLuint, GLenum, GLint* v) { *v = 1; };
  zvGL.getShaderInfoLog = [](GLuint, GLsizei, GLsizei* n, char* log) {
    if (n) *n = 0;
    if (log) *log = 0;
  };
  zvGL.attachShader = [](GLuint, GLuint) {};
  zvGL.deleteShader = [](GLuint) {};
  zvGL.bindAttribLocation = [](GLuint, GLuint, const char*) {};
  zvGL.linkProgram = [](GLuint) {};
  zvGL.getProgramiv = [](GLuint, GLenum, GLint* v) { *v = 1; };
  zvGL.getProgramInfoLog = [](GLuint, GLsizei, GLsizei* n, char* log) {
    if (n) *n = 0;
    if (log) *log = 0;
  };
  zvGL.deleteProgram = [](GLuint) {};
  zvGL.getUniformLocation = [](GLuint, const char*) -> GLint { return -1; };
  zvGL.useProgram = [](GLuint) {};
}

// A source that cannot be opened comes back as empty text; no failure is raised here.
std::string ReadSource(const char* name) {
  std::string path = std::string(DINO_SOURCE_DIR) + "/data/zvstdshader/" + name;
  std::string text;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
  }
  return text;
}

// Counts the table rows that hold a motion, so the result is cumulative over the updates and not
// the size of the last batch.
uint32_t LoadedMotions() {
  uint32_t n = 0;
  for (const MotionEntry& e : GetModelManager()->motions) n += e.motion != nullptr;
  return n;
}

class LoadingTest : public ::testing::Test {
 protected:
  // The demo motion must be on disk before a motion list names it, and the shader sources are
  // copied into the same root. Tasks, slots and texts are cleared so that nothing from an earlier
  // test runs or is found.
  void SetUp() override {
    ASSERT_TRUE(WriteDemoMotions(root_.dir().c_str()));
    for (const char* n : {"zvstdshader.vert", "zvstdshader.frag"})
      root_.Write(std::string("zvstdshader/") + n, ReadSource(n));
    FakeShaderGl();
    ResetTaskSystem();
    ClearSequenceSlots();
    ClearTextBuffers();
  }
  void Lists(uint32_t models, uint32_t motions, uint32_t scenes) {
    WriteLists(root_, models, motions, scenes);
    ReleaseScene();
    // The motions are freed while the table still holds their pointers, before the manager is
    // cleared. Rows without a motion are null, which free accepts.
    for (MotionEntry& e : GetModelManager()->motions) free(e.motion);
    ClearModelManager();
  }
  void TearDown() override {
    for (MotionEntry& e : GetModelManager()->motions) free(e.motion);
    ClearModelManager();
    FreeSceneLists();
    // Ends the use of the stubs from FakeShaderGl, which would otherwise stay in the global GL
    // table for later tests.
    zvGLUseDefaults();
    ClearSequenceSlots();
    ClearTextBuffers();
  }
  // One update with fresh text buffers; returns what it printed.
  std::vector<std::string> Update() {
    ClearTextBuffers();
    RunSequenceSlots();
    return QueuedTexts();
  }
  TempDataRoot root_;
  // Stops as soon as the slot points at the step, before that step has run, so the caller's next
  // Update is its first. The bound of 100 updates turns a sequence that never gets there into a
  // failure instead of an endless loop.
  void RunUntil(SequenceStep step) {
    for (int i = 0; i < 100 && GetSequenceSlot(0)->step != step; ++i) Update();
    ASSERT_EQ(GetSequenceSlot(0)->step, step);
  }
};

TEST_F(LoadingTest, MotionsLoadThirtyPerUpdateWithDotsByThirties) {
  struct Case {
    uint32_t motions;
    std::vector<uint32_t> loaded_after;  // cumulative, per update
    uint32_t updates_to_finish;
  };
  // A batch of fewer than 30 ends the step in the same update: 65 goes 30, 30, 5 and finishes in
  // the third. With 60 the second batch is full, so a third update is needed to find nothing left.
  // 0 and 29 finish in the first.
  const Case cases[] = {{65, {30, 60, 65}, 3}, {60, {30, 60, 60}, 3}, {0, {0}, 1}, {29, {29}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.motions);
    ClearSequenceSlots();
    Lists(0, c.motions, 0);
    StartSequenceSlot(LoadingFirstStep, 0);
    RunUntil(LoadingMotionStep);
    const char* dots[3] = {"LOADING .", "LOADING ..", "LOADING ..."};
    for (uint32_t u = 0; u < c.updates_to_finish; ++u) {
      SCOPED_TRACE(u);
      std::vector<std::string> texts = Update();
      EXPECT_EQ(LoadedMotions(), c.loaded_after[u]);
      // Dots are expected just when this update added motions. For 60 motions the third update
      // compares 60 with 60, so "LOADING ..." must be absent.
      bool loaded_some = LoadedMotions() > (u == 0 ? 0 : c.loaded_after[u - 1]);
      EXPECT_EQ(Queued(texts, dots[u % 3]), loaded_some);
      // The OK line and the move to the shader set-up must come in the same update, and in no
      // earlier one.
      bool last = u + 1 == c.updates_to_finish;
      EXPECT_EQ(GetSequenceSlot(0)->step == LoadingShaderSetupStep, last);
      EXPECT_EQ(Queued(texts, "Static MotionData              OK"), last);
    }
  }
}

TEST_F(LoadingTest, ModelsLoadOnePerUpdateAndNoModelsPassAtOnce) {
  Lists(3, 0, 0);
  StartSequenceSlot(LoadingFirstStep, 0);
  RunUntil(LoadingModelStep);
  EXPECT_EQ(CountStaticModels(), 3u);
  std::vector<std::string> texts;
  const char* dots[3] = {"LOADING .", "LOADING ..", "LOADING ..."};
  for (int i = 0; i < 3; ++i) {
    texts = Update();
    EXPECT_TRUE(Queued(texts, dots[i]));
  }
  EXPECT_EQ(GetModelCount(), 0u);  // the count is set once the table is complete
  EXPECT_EQ(GetSequenceSlot(0)->step, LoadingModelStep);
  // The three updates above loaded one model each; this fourth one finds no row left, sets the
  // count and moves on.
  Update();
  EXPECT_EQ(GetSequenceSlot(0)->step, LoadingMotionStep);
  EXPECT_EQ(GetModelCount(), 3u);

  ClearSequenceSlots();
  Lists(0, 0, 0);
  // The slot starts past LoadingFirstStep here, so the test makes this call itself.
  LoadSceneList();
  StartSequenceSlot(LoadingModelStep, 0);
  // With no models a single update must finish the step, so all three lines below are in one
  // update's texts.
  texts = Update();
  EXPECT_EQ(GetSequenceSlot(0)->step, LoadingMotionStep);
  EXPECT_TRUE(Queued(texts, "Initializing                   OK"));
  EXPECT_TRUE(Queued(texts, "Static ModelData               OK"));
  EXPECT_TRUE(Queued(texts, "Static MotionData"));
}

TEST_F(LoadingTest, LastShaderSetSetsThirtyFpsAndTheLogoStartsAtTheNextUpdate) {
  Lists(2, 5, 2);
  StartSequenceSlot(LoadingFirstStep, 0);
  RunUntil(LoadingSceneShaderStep);
  // Two scenes take these two updates, and the frame rate bit must still be clear after them.
  Update();
  Update();
  EXPECT_FALSE(BitSetTest(gGameWork.SettingsBits, kSetting30Fps));
  std::vector<std::string> texts = Update();  // finds the scenes done
  EXPECT_TRUE(BitSetTest(gGameWork.SettingsBits, kSetting30Fps));
  EXPECT_EQ(GetSequenceSlot(0)->step, LoadingHandOverStep);
  // The hand-over puts the logo phase in slot 0 and leaves slots 1 and 2 active, but the logo
  // phase itself first runs in the update after this one.
  Update();
  EXPECT_EQ(GetSequenceSlot(0)->step, LogoPhase);
  EXPECT_EQ(gGameWork.current_phase, kPhaseLogo);
  EXPECT_TRUE(IsSlotActive(1));
  EXPECT_TRUE(IsSlotActive(2));
  Update();
  // The logo phase's first step made the logo screen (scene task 0).
  const TaskObject* logo = TaskGroupObject(kGroupSceneTasks, 0);
  ASSERT_NE(logo, nullptr);
  EXPECT_TRUE(logo->active);
  EXPECT_EQ(logo->kind, 0u);
}

}  // namespace
