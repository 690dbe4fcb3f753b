// Texture list files into the scene and static tables.
#include "render/texture_list.h"

#include <memory>
#include <string>

#include "render/dds_texture.h"
#include "tests/data/data_test_util.h"
#include "tests/gl/gl_context.h"
#include "tools/lib/dds_writer.h"

namespace {

// Checks texture lists written as Lua text: a test loads one through Load and then reads the
// table's used count, its rows and the log. Where GlTest skips, SetUp stops early and root_ stays
// null, which TearDown relies on.
class TextureListTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    root_.reset(new TempDataRoot);
    // Both files hold the same 2x2 picture; the tests tell rows apart by texture name and number,
    // not by pixels.
    std::vector<uint8_t> dds = WriteDdsPlain(MakeDdsImage(2, 2, 0x336699FF), 7);
    root_->Write("tex/a.dds", std::string(dds.begin(), dds.end()));
    root_->Write("tex/b.dds", std::string(dds.begin(), dds.end()));
    FreeSceneTextures();
    ScriptErrorClearForTest();
  }
  void TearDown() override {
    if (root_) FreeSceneTextures();
    root_.reset();
  }
  // Loads the list text into the scene table; returns the log.
  std::string Load(const std::string& text) {
    root_->Write("lua/texture/list.lua", text);
    // Emptied first, so that used counts the rows of this list alone.
    FreeSceneTextures();
    testing::internal::CaptureStdout();
    LoadTextureList("lua/texture/list.lua");
    return testing::internal::GetCapturedStdout();
  }
  std::unique_ptr<TempDataRoot> root_;
};

TEST_F(TextureListTest, RowsLoadInOrderUpToEnd) {
  const TextureTable* t = GetSceneTextureTable();
  Load("texture_list = {\n { \"12\", \"tex/a.dds\" },\n { \"12\", \"tex/b.dds\" },\n { \"x7\", \"tex/a.dds\" },\n"
       " { 3, \"tex/b.dds\" },\n { \"end\" },\n { \"4\", \"tex/a.dds\" },\n}\n");
  // Both rows numbered 12 take a place in the table, and so does "x7" as number 0; with row 3 that
  // makes four.
  ASSERT_EQ(t->used, 4u);
  EXPECT_EQ(GetSceneTexture(12), t->rows[0].name);  // the first of the two
  EXPECT_EQ(GetSceneTexture(0), t->rows[2].name);   // no leading digits
  // The number may be a Lua number as well as a string.
  EXPECT_NE(GetSceneTexture(3), 0u);
  EXPECT_EQ(GetSceneTexture(4), 0u);  // after "end"

  Load("texture_list = { { \"end\" }, { \"1\", \"tex/a.dds\" } }\n");
  EXPECT_EQ(t->used, 0u);
  Load("texture_list = { { \"endless\", \"tex/a.dds\" }, { \"end\" } }\n");
  EXPECT_EQ(t->used, 1u);  // only the whole word ends a list
}

TEST_F(TextureListTest, BrokenListsStopOrSkipWithALogLine) {
  const TextureTable* t = GetSceneTextureTable();
  // Rows count from 1, so two rows without an end stop at row 3, and both stay loaded.
  std::string log = Load("texture_list = { { \"1\", \"tex/a.dds\" }, { \"2\", \"tex/b.dds\" } }\n");
  EXPECT_EQ(t->used, 2u);
  EXPECT_NE(log.find("TextureListLoad: lua/texture/list.lua: no \"end\" row; the list stops at row 3"),
            std::string::npos) << log;

  log = Load("texture_list = { { \"1\" }, { \"2\", \"tex/b.dds\" }, { \"end\" } }\n");
  EXPECT_EQ(t->used, 1u);
  EXPECT_NE(log.find("row 1 (texture 1) has no file; skipped"), std::string::npos) << log;

  // A path of 400 characters loses its own row only; the row after it still loads.
  std::string longPath(400, 'p');
  log = Load("texture_list = { { \"1\", \"" + longPath + "\" }, { \"2\", \"tex/b.dds\" }, { \"end\" } }\n");
  EXPECT_EQ(t->used, 1u);
  EXPECT_NE(GetSceneTexture(2), 0u);

  Load("texture_list = { { \"1\", \n");  // does not run
  EXPECT_EQ(t->used, 0u);
  EXPECT_NE(ScriptErrorText(), nullptr);
}

TEST_F(TextureListTest, StaticListGoesToTheStaticTable) {
  root_->Write("lua/texture/static.lua", "texture_list = { { \"900\", \"tex/a.dds\" }, { \"end\" } }\n");
  // SetUp empties the scene table only, so rows left in the static table by earlier use go here.
  // The call inside sizeof is not run; it just gives the size of the rows array in bytes.
  FreeTextureTable(GetStaticTextureTable(), sizeof GetStaticTextureTable()->rows);
  LoadStaticTextureList("lua/texture/static.lua");
  EXPECT_NE(GetStaticTexture(900), 0u);
  EXPECT_EQ(GetSceneTexture(900), 0u);
  FreeSceneTextures();
  EXPECT_NE(GetStaticTexture(900), 0u);
  // TearDown frees the scene table only, so this test empties the static one itself.
  FreeTextureTable(GetStaticTextureTable(), sizeof GetStaticTextureTable()->rows);
}

}  // namespace
