// Model manager, model instances and scene loading on a small data root of
// our own writers' files. GL buffers go to an in-memory fake; the models
// carry no texture lists, so no other GL is needed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/scene_list.h"
#include "render/scene_render.h"
#include "render/render_init.h"
#include "framework/datafile.h"
#include "renderlib/scene/zv_gl.h"
#include "tests/data/data_test_util.h"
#include "tests/render/fake_buffers.h"
#include "tests/scene/one_vertex_chain.h"
#include "tools/lib/chunk_writer.h"
#include "tools/lib/demo_models.h"
#include "tests/model_teardown.h"

namespace {

// No track is added, because these tests look at frame counters and not at poses. StepMotion moves
// the frame by rate / 60, so a rate of 60 gives steps of 1 and a rate of 30 steps of 0.5.
MotionDesc Motion(float end, float rate) {
  MotionDesc m;
  m.start = 0;
  m.end = end;
  m.frameRate = rate;
  return m;
}

std::string Bytes(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Writes a small data root, reads the scene lists and loads the static rows, so a test starts with
// two static model rows, three static motion rows and no scene. The model manager is shared by the
// tests, so TearDown has to empty it.
class SceneTest : public testing::Test {
 protected:
  void SetUp() override {
    FakeBuffers();
    root_.Write("model/chain.bin", Bytes(ModelFileBytes(DemoChainObject())));
    root_.Write("model/chain_nn.bin", Bytes(NodeNameFileBytes(DemoChainNames())));
    root_.Write("model/rig.bin", Bytes(ModelFileBytes(DemoRigObject())));
    root_.Write("model/rig_nn.bin", Bytes(NodeNameFileBytes(DemoRigNames())));
    // A sound chunk file that holds no object: a missing model.
    root_.Write("model/no_object.bin", Bytes(NodeNameFileBytes(DemoChainNames())));
    root_.Write("motion/m10.bin", Bytes(MotionFileBytes(Motion(10, 60))));
    root_.Write("motion/m8.bin", Bytes(MotionFileBytes(Motion(8, 60))));
    root_.Write("motion/m30.bin", Bytes(MotionFileBytes(Motion(30, 30))));
    root_.Write("motion/m29_9.bin", Bytes(MotionFileBytes(Motion(29.9f, 30))));
    root_.Write("motion/glow.bin", Bytes(MaterialMotionFileBytes(DemoRigMaterialMotion())));

    root_.Write("lua/scene/static_model_list.lua",
                "model_list = {\n  { \"rig\", \"model/rig.bin\", \"model/rig_nn.bin\" },\n"
                "  { \"empty\", \"model/no_object.bin\", \"dummy\" },\n  { \"MDL_END\" },\n}\n");
    root_.Write("lua/scene/static_motion_list.lua", "motion_list = { \"lua/scene/static_motions.lua\", \"dummy\" }\n");
    root_.Write("lua/scene/static_motions.lua",
                "motion_list = {\n  { \"run\", \"motion/m10.bin\" },\n  { \"gone\", \"motion/none.bin\" },\n"
                "  { \"long\", \"motion/m29_9.bin\" },\n  { \"MOT_END\" },\n}\n");
    root_.Write("lua/scene/scene_list.lua", "scene_list = { \"field\", \"bare\", \"scene_end\" }\n");
    root_.Write("lua/scene/field/model_list.lua",
                "model_list = {\n  { \"chain\", \"model/chain.bin\", \"model/chain_nn.bin\" },\n"
                "  { \"missing\", \"model/none.bin\", \"dummy\" },\n  { \"MDL_END\" },\n}\n");
    root_.Write("lua/scene/field/motion_list.lua", "motion_list = { \"lua/scene/field/motions.lua\", \"dummy\" }\n");
    root_.Write("lua/scene/field/motions.lua",
                "motion_list = {\n  { \"stop\", \"motion/m8.bin\" },\n  { \"walk\", \"motion/m30.bin\" },\n"
                "  { \"MOT_END\" },\n}\n");
    root_.Write("lua/scene/field/mate_motion_list.lua",
                "motion_list = {\n  { \"glow\", \"motion/glow.bin\" },\n  { \"MOT_END\" },\n}\n");
    // fog1 holds start, end, then red, green and blue. The fourth ambient value, 0.9, is not kept:
    // the scene load test finds 0 there.
    root_.Write("lua/scene/field/light_param.lua",
                "worldAmbient_col = { 0.1, 0.2, 0.3, 0.9 }\nworld0_dir = { 0, -1, 0 }\n"
                "world0_col = { 1, 1, 1, 1 }\nfog1 = { 10, 50, 1, 0.5, 0 }\n");
    // The lists are read after all files are written. The loops take their row counts from them,
    // and the resets leave the manager's counts at the static rows, after which a scene's own rows
    // are added.
    LoadSceneList();
    for (uint32_t n = 0; n < CountStaticModels(); n++) LoadStaticModel(n);
    ResetModelsToStatic();
    for (uint32_t n = 0; n < CountStaticMotions(); n++) LoadStaticMotion(n);
    ResetMotionsToStatic();
  }
  void TearDown() override {
    // The scene goes first, since its rows and material copies sit on top of the static models.
    // The default GL table returns last, so buffer calls made while models are freed still reach
    // the fake.
    ReleaseScene();
    FreeLoadedModels();
    zvGLUseDefaults();
  }
  TempDataRoot root_;
};

// Names are searched for parts: "_Coll" gives 0x0001 and must be there for the other parts to
// count, so "a_Head" gives 0. "a_Coll_Head" gives 0x0001 | 0x0004 = 0x0005. "x_Collar" contains
// "_Coll" and gets 0x0001, while "Coll_Head" lacks the underscore before it and gets 0.
TEST(HitZoneBits, NamesGiveTheirBitsOnlyWithColl) {
  struct Case {
    const char* name;
    uint32_t bits;
  };
  const Case cases[] = {
      {"a_Head", 0},           {"a_Coll_Head", 0x0005}, {"a_Coll_Vital_Hard", 0x8003},
      {"x_Collar", 0x0001},    {"tail_Coll_Tail_Fin", 0x0C01}, {"b_Coll_West_Larm_Rleg", 0x0261},
      {"Coll_Head", 0},        {nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "null");
    EXPECT_EQ(HitZoneBitsOf(c.name), c.bits);
  }
}

TEST_F(SceneTest, StaticRowsLoadAndAFileWithoutItsObjectStaysEmpty) {
  ModelManager* m = GetModelManager();
  EXPECT_EQ(GetModelCount(), 2u);
  EXPECT_STREQ(m->models[0].name, "rig");
  EXPECT_NE(m->models[0].object, nullptr);
  EXPECT_NE(m->models[0].skin, nullptr);
  EXPECT_EQ(m->models[0].texList, nullptr);
  // The failed row keeps its place in the table but loses its name, so looking up "empty" finds
  // nothing and the instance stays unbound.
  EXPECT_EQ(m->models[1].name[0], '\0');
  EXPECT_EQ(m->models[1].object, nullptr);
  ModelInstance inst = {};
  for (const char* name : {"empty", "", "nothing"}) {
    SCOPED_TRACE(name);
    SetModel(&inst, name);
    EXPECT_EQ(inst.flags, 0u);
  }
  SetModel(&inst, nullptr);
  EXPECT_EQ(inst.flags, 0u);
  // A missing static motion keeps its index.
  EXPECT_EQ(GetModelManager()->motionCount, 3u);
  EXPECT_EQ(m->motions[1].motion, nullptr);
  EXPECT_STREQ(m->motions[2].name, "long");
  EXPECT_STREQ(m->motions[0].baseName, "m10.bin");
}

TEST_F(SceneTest, SceneLoadBringsModelsMotionsLightingAndFog) {
  SetLowResMixFactor(0.25f);
  LoadScene("field");
  EXPECT_EQ(GetLowResMixFactor(), 1.0f) << "every scene load mixes in no low-resolution picture";
  ModelManager* m = GetModelManager();
  EXPECT_STREQ(m->sceneName, "field");
  EXPECT_EQ(m->modelCount, 4u);  // the missing model still takes its row
  EXPECT_STREQ(m->models[2].name, "chain");
  const uint32_t* zones = m->models[2].hitZones;
  EXPECT_EQ(zones[0], 0u);
  EXPECT_EQ(zones[1], kHitColl | kHitLarm);
  EXPECT_EQ(zones[2], kHitColl | kHitVital);
  EXPECT_EQ(m->motionCount, 5u);
  EXPECT_EQ(m->materialMotionCount, 1u);
  const SceneFog& f = m->fog[0];
  EXPECT_EQ(f.colour[0], 1.0f);
  EXPECT_EQ(f.colour[1], 0.5f);
  EXPECT_EQ(f.colour[2], 0.0f);
  EXPECT_EQ(f.zero, 0.0f);
  EXPECT_EQ(f.start, 10.0f);
  EXPECT_EQ(f.end, 50.0f);
  EXPECT_FLOAT_EQ(m->lighting.worldAmbient[2], 0.3f);
  EXPECT_EQ(m->lighting.worldAmbient[3], 0.0f);
  EXPECT_EQ(m->lighting.world[0].direction[1], -1.0f);
  EXPECT_EQ(m->translucentSplitDepth, 20.0f);
  EXPECT_EQ(m->dofFarDepth, 60.0f);

  SetLowResMixFactor(0.0f);
  LoadScene("no such scene");
  EXPECT_EQ(GetLowResMixFactor(), 1.0f) << "also when the scene is not in the table";
  LoadScene("bare");  // no lists of its own
  // The field scene had brought these to 4 and 5; its rows are dropped and the counts fall back to
  // the static 2 and 3.
  EXPECT_EQ(m->modelCount, 2u);
  EXPECT_EQ(m->motionCount, 3u);
  // Fog is reset as well: otherwise the 50 from the field scene would stay in a scene that has no
  // light file.
  EXPECT_EQ(m->fog[0].end, 0.0f);
  EXPECT_EQ(m->translucentSplitDepth, 20.0f);
  ReleaseScene();
  EXPECT_EQ(m->modelCount, 2u);
  EXPECT_NE(m->models[0].object, nullptr);
}

// One instance goes through the motion calls in order, each check resting on the state left by the
// one before. A motion starts at frame -1, so that the first step at rate 60 lands on 0 instead of
// passing it.
TEST_F(SceneTest, MotionsStepWrapAndBlend) {
  LoadScene("field");
  ModelInstance inst = {};
  SetModel(&inst, "chain");
  ASSERT_EQ(inst.flags, kInstanceBound | kInstanceWorkHeld);
  EXPECT_EQ(inst.alpha, 1.0f);
  EXPECT_EQ(inst.motion, -1);
  EXPECT_EQ(GetMotionLastFrame(&inst), -1);
  SetMotion(&inst, "run");
  EXPECT_EQ(inst.frame, -1.0f);
  EXPECT_EQ(inst.blend_frames, 0.0f);
  StepMotion(&inst);  // -1 + 1
  // "run" ends at 10, and the step that reaches the end wraps: the tenth one goes from 9 to 0, so
  // the frame is never 10.
  std::vector<float> frames;
  for (int i = 0; i < 10; i++) {
    StepMotion(&inst);
    frames.push_back(inst.frame);
  }
  EXPECT_EQ(frames, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
  SetMotion(&inst, "run");  // already playing: nothing changes
  EXPECT_EQ(inst.frame, 0.0f);

  SetMotionBlend(&inst, "stop", 10.0f);
  // The blend is kept shorter than the new motion: "stop" ends at 8, so the 10 frames asked for
  // become 7. "walk" ends at 30 and gets all 10.
  EXPECT_EQ(inst.blend_frames, 7.0f);
  EXPECT_EQ(GetMotionLastFrame(&inst), 8);
  SetMotionBlend(&inst, "walk", 10.0f);
  EXPECT_EQ(inst.blend_frames, 10.0f);
  EXPECT_EQ(GetMotionLastFrame(&inst), 30);
  StepMotion(&inst);
  EXPECT_EQ(inst.frame, -0.5f);  // rate 30
  SetMotion(&inst, "long");
  // The end of 29.9 is cut to 29, not rounded to 30.
  EXPECT_EQ(GetMotionLastFrame(&inst), 29);
  ClearModelInstance(&inst);
}

// The caller owns the instance, which still carries its old slot number after the scene is gone.
// Here that slot passes to a second instance, and calls through the first must then leave it
// alone.
TEST_F(SceneTest, ReleaseSceneLeavesOldInstancesUnboundNotWritingFreedSlots) {
  LoadScene("field");
  ModelInstance old = {};
  SetModel(&old, "chain");
  ASSERT_NE(GetInstanceWork(&old), nullptr);
  LoadScene("field");
  EXPECT_EQ(GetInstanceWork(&old), nullptr);
  EXPECT_EQ(GetInstanceModel(&old), nullptr);
  ModelInstance fresh = {};
  SetModel(&fresh, "chain");  // takes the same slot again
  // The low 16 bits are the slot index. If they differed, the checks below would not touch a
  // shared slot and would prove nothing.
  ASSERT_EQ(fresh.work_slot & 0xFFFF, old.work_slot & 0xFFFF);
  // "run" is a static motion and still loaded after the reload, so the refusal comes from the lost
  // binding and not from an unknown name.
  SetMotion(&old, "run");
  StepMotion(&old);
  EXPECT_EQ(old.motion, -1);
  ClearModelInstance(&old);  // must not free the slot the fresh instance holds
  EXPECT_NE(GetInstanceWork(&fresh), nullptr);
  ClearModelInstance(&fresh);
}

// "rig" is a static model and outlives the scene, but "glow" belongs to the scene. The copy made
// for it therefore has to go when the scene does, and the model entry must return to its loaded
// object.
TEST_F(SceneTest, MaterialCopyBelongsToItsMotionAndGoesWithTheScene) {
  LoadScene("field");
  ModelManager* m = GetModelManager();
  ModelInstance a = {}, b = {};
  SetModel(&a, "rig");
  SetModel(&b, "rig");
  SetMaterialMotion(&a, "glow");
  ModelEntry& rig = m->models[0];
  ASSERT_NE(rig.other, nullptr);
  // base and other both hold the object as loaded, while object now points to the copy. The copy
  // sits in the model entry, not in the instance.
  EXPECT_EQ(rig.other, rig.base);
  EXPECT_NE(rig.object, rig.base);
  EXPECT_EQ(GetInstanceMaterialMotion(&a), m->materialMotions[0].material);
  zvObject* first = rig.object;
  SetMaterialMotion(&a, "glow");  // replaces the copy
  EXPECT_NE(rig.object, nullptr);
  (void)first;
  EXPECT_EQ(a.material_frame, -1.0f);
  StepMotion(&a);
  EXPECT_EQ(a.material_frame, 0.0f);

  ReleaseScene();
  EXPECT_EQ(rig.other, nullptr);
  EXPECT_EQ(rig.object, rig.base);
  EXPECT_EQ(rig.copyMotion, nullptr);
  EXPECT_EQ(GetInstanceMaterialMotion(&a), nullptr);
  LoadScene("field");
  SetModel(&a, "rig");
  EXPECT_EQ(GetInstanceMaterialMotion(&a), nullptr);  // no copy until asked again
  ClearModelInstance(&a);
}

// Uses one instance more than there are slots. The last still binds to its model but holds no
// work, so being bound does not mean that an instance has work data.
TEST_F(SceneTest, WorkSlotsRunOutAfter512) {
  LoadScene("field");
  std::vector<ModelInstance> inst(kInstanceWorkSlots + 1);
  for (ModelInstance& i : inst) SetModel(&i, "chain");
  EXPECT_EQ(inst[kInstanceWorkSlots - 1].flags, kInstanceBound | kInstanceWorkHeld);
  EXPECT_EQ(inst[kInstanceWorkSlots].flags, kInstanceBound);
  for (ModelInstance& i : inst) ClearModelInstance(&i);
}

// A static list of 300 rows and a scene list without its end row replace those read in SetUp. Such
// lists are cut or ended with a message, not refused as a whole.
TEST_F(SceneTest, ListsStopAtCapacityAndAtAMissingTerminator) {
  std::string rows = "model_list = {\n";
  for (int i = 0; i < 300; i++) rows += "  { \"n" + std::to_string(i) + "\", \"model/none.bin\", \"dummy\" },\n";
  root_.Write("lua/scene/static_model_list.lua", rows + "  { \"MDL_END\" },\n}\n");
  // Without its terminator, and with a row that has no file.
  root_.Write("lua/scene/field/model_list.lua",
              "model_list = {\n  { \"chain\", \"model/chain.bin\", \"model/chain_nn.bin\" },\n"
              "  { \"nofile\" },\n  { \"chain2\", \"model/chain.bin\", \"dummy\" },\n}\n");
  testing::internal::CaptureStdout();
  LoadSceneList();
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("ReadModelList: lua/scene/static_model_list.lua: more than 255 models"), std::string::npos)
      << log;
  EXPECT_NE(log.find("no \"MDL_END\" row"), std::string::npos) << log;
  EXPECT_NE(log.find("(\"nofile\") has no model file"), std::string::npos) << log;
  EXPECT_EQ(GetStaticModelCount(), 255u);
  // Rows 0 to 254 are kept, and row 255 has a null file, which marks the end of the list.
  EXPECT_EQ(GetStaticModelRows()[255].file, nullptr);
  EXPECT_EQ(CountStaticModels(), 255u);
  // The row without a file is left out and "chain2" moves up to index 1, unlike a row whose file
  // is missing on disk, which keeps its place.
  EXPECT_STREQ(GetSceneTable()[0].models[1].name, "chain2");
  EXPECT_EQ(GetSceneTable()[0].models[2].file, nullptr);

  ModelManager* m = GetModelManager();
  // The manager still holds the models of the list that SetUp read. Its rows are emptied first,
  // and the reset then takes the new static count, 255, though none of those rows has been loaded.
  for (uint32_t i = 0; i < kMaxModels; i++) ReleaseModel(&m->models[i]);
  ResetModelsToStatic();
  testing::internal::CaptureStdout();
  LoadScene("field");  // 255 static rows leave room for one
  log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(m->modelCount, kMaxModels);
  EXPECT_STREQ(m->models[255].name, "chain");
  EXPECT_NE(log.find("LoadScene: field: model table full (256 rows); \"chain2\""), std::string::npos) << log;
}

}  // namespace

// A model, a motion or a shader source that cannot be read is named with
// the reason its reader found: a FIFO as a FIFO, a file too large with its
// size and the limit.
TEST_F(SceneTest, UnreadableModelMotionAndShaderFilesGiveTheirReason) {
  const uint64_t huge = kDataFileMaxBytes + 1;
  const std::string too_large =
      std::to_string(huge) + " bytes, larger than the " + std::to_string(kDataFileMaxBytes) + " its reader can use";
  struct Case {
    const char* file;
    bool fifo;  // else a sparse file past the limit
    std::function<void()> read;
    std::string line;  // after "<reader>: <root><file>: "
  };
  ModelEntry model = {};
  MotionEntry motion = {};
  const Case cases[] = {
      {"model/huge.bin", false, [&] { LoadModel(&model, "model/huge.bin", nullptr, "huge"); },
       too_large + "; model \"huge\" not loaded"},
      {"motion/fifo.bin", true, [&] { LoadMotionEntry(&motion, "motion/fifo.bin", "fifo", false); },
       "a FIFO, not a regular file; \"fifo\" not loaded"},
      {"zvstdshader/zvstdshader.vert", false, [] { BuildShaderPrograms(); }, too_large},
      {"zvstdshader/zvstdshader.frag", true, [] { BuildShaderPrograms(); }, "a FIFO, not a regular file"},
  };
  // Runs parallel to cases by index, so a new case needs its reader's name at the same position.
  const char* readers[] = {"LoadModel", "LoadMotionEntry", "BuildShaderPrograms", "BuildShaderPrograms"};
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = root_.Path(c.file);
    // truncate needs a file to extend, while mkfifo fails on a path that exists, so the file is
    // written for both and removed again for the FIFO.
    root_.Write(c.file, "");
    if (c.fifo) {
      ASSERT_EQ(unlink(path.c_str()), 0);
      // Opening a FIFO for reading normally waits for a writer. There is none here, so a reader
      // that opened the path without looking at its type would hang the test.
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else {
      ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(huge)), 0);
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    c.read();
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(std::string(readers[i++]) + ": " + path + ": " + c.line + "\n"), std::string::npos) << log;
    // Both shader cases run the same function, so the oversized vertex source must be gone before
    // the fragment case.
    unlink(path.c_str());
  }
  ReleaseModel(&model);
}

// The draw path binds a material's texture index without a check, so a model
// whose materials name a texture past its own list is not loaded.
TEST_F(SceneTest, AModelNamingATexturePastItsListIsNotLoaded) {
  // With an empty list even index 0 is past the end, so one textured material is enough to make
  // the load fail.
  const std::vector<TextureDesc> none;
  root_.Write("model/box_short_list.bin", Bytes(ModelFileBytes(DemoBoxObject(), &none)));
  ModelEntry entry = {};
  testing::internal::CaptureStdout();
  LoadModel(&entry, "model/box_short_list.bin", nullptr, "box");
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(entry.object, nullptr);
  EXPECT_NE(log.find("LoadModel: model \"box\" not loaded"), std::string::npos) << log;
  ReleaseModel(&entry);
}

// Strides whose set-up and skin copies pass the data: before the reader
// checked them the client-layout file wrote 4 GB past its set-up block and
// the interleaved one past its skin instance.
TEST_F(SceneTest, AModelWithStridesPastItsDataIsNotLoaded) {
  const struct {
    const char* name;
    uint32_t flags;
    std::vector<std::pair<int, int32_t>> strides;  // slot, stride
    const char* reason;
  } cases[] = {
      {"client layout", 0x30000, {{kSlotWeights, 0x7FFFFFFF}, {kSlotIndices, 0x7FFFFFFF}},
       "attribute 4: 2147483647 bytes per vertex"},
      {"interleaved", 0, {{kSlotColor, 0x7FFFFFFF}, {kSlotTexCoord, 0x7FFFFFFF}},
       "attribute 2: 2147483647 bytes per vertex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectDesc d = OneVertexChain(c.flags);
    for (const auto& st : c.strides) d.vertexLists[0].attribs[st.first].stride = st.second;
    root_.Write("model/stride.bin", Bytes(ModelFileBytes(d)));
    ModelEntry entry = {};
    testing::internal::CaptureStdout();
    LoadModel(&entry, "model/stride.bin", nullptr, "stride");
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(entry.object, nullptr);
    EXPECT_EQ(entry.skin, nullptr);
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    EXPECT_NE(log.find("model \"stride\" not loaded"), std::string::npos) << log;
    ReleaseModel(&entry);
  }
  // The same chain with tight arrays loads in either layout.
  for (uint32_t flags : {0x30000u, 0u}) {
    // Without this half the test could pass because the chain itself was unusable; the flags are
    // those of the two cases above.
    root_.Write("model/stride.bin", Bytes(ModelFileBytes(OneVertexChain(flags))));
    ModelEntry entry = {};
    LoadModel(&entry, "model/stride.bin", nullptr, "stride");
    EXPECT_NE(entry.object, nullptr);
    EXPECT_NE(entry.skin, nullptr);
    ReleaseModel(&entry);
  }
}
