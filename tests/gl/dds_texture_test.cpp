// DDS uploads read back from GL, the model texture filters and the numbered
// texture tables, on files written by our DDS writer.
#define GL_GLEXT_PROTOTYPES 1
#include "render/dds_texture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/data/data_test_util.h"
#include "tests/gl/gl_context.h"
#include "tools/lib/dds_writer.h"

namespace {

// Keeps one texture bound to GL_TEXTURE_2D, which is where the loader uploads and where the static
// read helpers look. A test that binds another texture changes what those helpers report.
class DdsTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // A skip in the base SetUp does not stop this function, so it has to return by itself before
    // any GL call. tex_ then stays 0, which TearDown takes as nothing to delete.
    if (IsSkipped()) return;
    glGenTextures(1, &tex_);
    glBindTexture(GL_TEXTURE_2D, tex_);
    TakeGlError();
  }
  void TearDown() override {
    if (tex_) glDeleteTextures(1, &tex_);
  }
  // Uploads into a fresh texture; the result of the uploader.
  int Upload(const std::vector<uint8_t>& file) {
    // A new texture object drops the levels and the top level of the previous upload, so a loop
    // over files cannot pass on leftovers. Tests about a kept texture must call LoadDdsTexture
    // directly.
    glDeleteTextures(1, &tex_);
    glGenTextures(1, &tex_);
    glBindTexture(GL_TEXTURE_2D, tex_);
    return LoadDdsTexture(file.data(), file.size());
  }
  static GLint MaxLevel() {
    // A query that fails leaves the variable alone, so -99 shows up as a wrong answer and cannot
    // be mistaken for a real level.
    GLint v = -99;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &v);
    return v;
  }
  // A level that was never specified reports width 0, which tests use to show that nothing was
  // uploaded there.
  static GLint LevelWidth(int level) {
    GLint v = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &v);
    return v;
  }
  static std::vector<uint8_t> ReadLevel(int level, uint32_t w, uint32_t h) {
    // The width and height must be those of the level in GL: glGetTexImage writes the whole level
    // and knows nothing of the size of this buffer.
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    // With alignment 1 the rows have no padding and fill w * h * 4 bytes exactly. An alignment of
    // 8 would stretch a 3-texel row from 12 to 16 bytes and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
  }
  GLuint tex_ = 0;
};

// A picture with every channel varying independently.
DdsImage TestImage(uint32_t w, uint32_t h) {
  DdsImage img = MakeDdsImage(w, h);
  // A fixed seed gives the same picture on each run, so a failing texel can be found again.
  uint32_t seed = 12345;
  for (uint8_t& b : img.rgba) {
    seed = seed * 1103515245u + 12345u;
    // The byte is taken from bits 16 to 23, because the low bits of such a generator repeat after
    // very few steps.
    b = static_cast<uint8_t>(seed >> 16);
  }
  return img;
}

// Two colours per block along x: a picture the block codec can follow.
DdsImage BlockFriendlyImage(uint32_t w, uint32_t h) {
  DdsImage img = MakeDdsImage(w, h);
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++) {
      uint8_t* p = img.At(x, y);
      // Over the four columns of a block red goes 40, 90, 140, 190 and alpha 255, 195, 135, 75.
      // The even steps suit a codec that stores two end values per block and interpolates between
      // them.
      int t = x % 4;
      p[0] = static_cast<uint8_t>(40 + 50 * t);
      // At 16 x 8 the largest green is 200 + 10 = 210. In a picture 32 high it passes 255 from row
      // 24 on and wraps, which does no harm as those pictures are used for level counts and
      // refusals, not for colour error.
      p[1] = static_cast<uint8_t>(200 - 40 * t + (y / 4) * 10);
      p[2] = static_cast<uint8_t>(30 + (x / 4) * 40);
      p[3] = static_cast<uint8_t>(255 - 60 * t);
    }
  return img;
}

TEST_F(DdsTest, X8R8G8B8TexelReadsBackInItsChannels) {
  DdsImage img = MakeDdsImage(1, 1);
  std::vector<uint8_t> file = WriteDdsPlain(img, 8);
  const uint8_t texel[4] = {0x11, 0x22, 0x33, 0x44};
  // The pixels start at byte 128, after the 4-byte magic and the 124-byte header. Writing the
  // texel by hand keeps the writer's own packing out of the check: the bytes in memory are blue,
  // green, red and unused, and the unused 0x44 must read back as opaque alpha.
  memcpy(&file[128], texel, 4);
  ASSERT_EQ(Upload(file), 1);
  std::vector<uint8_t> px = ReadLevel(0, 1, 1);
  EXPECT_EQ(px[0], 0x33);
  EXPECT_EQ(px[1], 0x22);
  EXPECT_EQ(px[2], 0x11);
  EXPECT_EQ(px[3], 0xFF);
}

TEST_F(DdsTest, EveryPackedLayoutReadsBackTexelForTexelOnEveryLevel) {
  // 6 x 5 has odd levels whose byte counts need rounding up to 4.
  const DdsImage source = TestImage(6, 5);
  for (int layout = 0; layout < 12; layout++) {
    SCOPED_TRACE(layout);
    ASSERT_EQ(Upload(WriteDdsPlain(source, layout, 0)), 1);
    EXPECT_EQ(MaxLevel(), 2);  // 6x5, 3x2, 1x1
    EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
    // The expected levels are built alongside the file: each is the halved picture, quantised to
    // the layout just before comparing.
    DdsImage level = source;
    for (int l = 0; l < 3; l++) {
      SCOPED_TRACE(l);
      DdsImage want = DdsQuantise(level, layout);
      std::vector<uint8_t> got = ReadLevel(l, level.width, level.height);
      // Mismatches are counted, so a broken layout gives one failure per level instead of one for
      // each byte.
      int bad = 0;
      // Reading back, luminance lands in red alone and alpha-only texels
      // have no colour.
      bool lum = layout == 10 || layout == 11;
      for (size_t i = 0; i < got.size(); i++) {
        uint8_t w = want.rgba[i];
        if (lum && (i % 4 == 1 || i % 4 == 2)) w = 0;
        bad += got[i] != w;
      }
      EXPECT_EQ(bad, 0);
      // The unquantised picture is halved. Halving the quantised one would add up rounding from
      // level to level and differ from a chain made from the source.
      level = DdsHalfImage(level);
    }
  }
}

TEST_F(DdsTest, DxtFilesReadBackWithinTheCodecError) {
  const DdsImage source = BlockFriendlyImage(16, 8);
  for (int kind : {1, 3, 5}) {
    SCOPED_TRACE(kind);
    // The change to alpha below is made on a copy, so kinds 3 and 5 still get the varying alpha.
    DdsImage image = source;
    if (kind == 1)  // opaque: the one-bit alpha would blank the colour
      for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    ASSERT_EQ(Upload(WriteDdsDxt(image, kind, 5)), 1);
    // 16x8 and 8x4 upload; 4x2 is below one block and ends the chain.
    EXPECT_EQ(MaxLevel(), 1);
    EXPECT_EQ(LevelWidth(0), 16);
    EXPECT_EQ(LevelWidth(1), 8);
    EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
    std::vector<uint8_t> got = ReadLevel(0, 16, 8);
    int worst = 0;
    for (size_t i = 0; i < got.size(); i++) {
      // The bytes are promoted to int before the subtraction, so a negative difference does not
      // wrap and abs sees its true size.
      worst = std::max(worst, std::abs(got[i] - image.rgba[i]));
    }
    // Block compression is lossy, so the bound is on the worst single channel; an average would
    // hide one broken block.
    EXPECT_LE(worst, 20);
  }
}

TEST_F(DdsTest, DxtSmallerThanOneBlockUploadsItsOneLevel) {
  // The file holds a 2x2 and a 1x1 level, both below one block. The rule that small levels end the
  // chain must not apply to level 0, or the texture would be left with no picture at all.
  DdsImage img = MakeDdsImage(2, 2, 0x80C040FF);
  ASSERT_EQ(Upload(WriteDdsDxt(img, 1, 2)), 1);
  EXPECT_EQ(MaxLevel(), 0);
  EXPECT_EQ(LevelWidth(0), 2);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DdsTest, BadAndTruncatedFilesAreRefusedWithALogLine) {
  std::vector<std::vector<uint8_t>> files;
  for (int layout = 0; layout < 12; layout++) files.push_back(WriteDdsPlain(TestImage(8, 4), layout, 0));
  for (int kind : {1, 3, 5}) files.push_back(WriteDdsDxt(BlockFriendlyImage(16, 8), kind, 5));
  for (size_t f = 0; f < files.size(); f++) {
    const std::vector<uint8_t>& whole = files[f];
    // The cuts are an empty file, the magic alone, a header one byte short, a header without
    // pixels, and a last level that lacks 4 bytes. For the empty one data() may be null, so the
    // loader has to check the size before it reads.
    for (size_t cut : {size_t(0), size_t(4), size_t(127), size_t(128), whole.size() - 4}) {
      SCOPED_TRACE(testing::Message() << "file " << f << " cut to " << cut);
      // A heap block of exactly the cut size, so a read past it is caught.
      std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
      part.shrink_to_fit();
      testing::internal::CaptureStdout();
      int r = Upload(part);
      std::string log = testing::internal::GetCapturedStdout();
      EXPECT_EQ(r, -1);
      // rfind with position 0 can match at the start only, so this is a prefix test.
      EXPECT_EQ(log.rfind("LoadDdsTexture: ", 0), 0u) << log;
    }
  }
  struct Case {
    const char* name;
    size_t offset;
    uint32_t value;
  };
  // Each row replaces one 32-bit header field in a file that is otherwise well formed, so the
  // refusal must come from that field.
  const Case cases[] = {
      {"magic", 0, 0x20534444 ^ 1}, {"header size", 4, 128}, {"24 bits", 88, 24},
      {"unknown masks", 92, 0x123}, {"unknown four-character code", 84, 0x31545844 + 0x100},
      {"8 bits with the 32-bit masks", 88, 8}, {"16 bits with the 32-bit masks", 88, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The four-character code has to be changed in a compressed file, since an uncompressed one is
    // described by its bit count and masks.
    std::vector<uint8_t> file = c.offset == 84 ? WriteDdsDxt(BlockFriendlyImage(8, 8), 1) : WriteDdsPlain(TestImage(4, 4), 7);
    memcpy(&file[c.offset], &c.value, 4);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Upload(file), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("LoadDdsTexture: ", 0), 0u);
  }
}

// A refused file, cut inside its last level, uploads nothing: the texture
// keeps the picture, levels and top level it had before the call.
TEST_F(DdsTest, ARefusedFileLeavesTheTextureAsItWas) {
  const std::vector<uint8_t> cut[] = {WriteDdsPlain(TestImage(8, 8), 7, 0), WriteDdsDxt(BlockFriendlyImage(32, 32), 1, 0)};
  for (size_t f = 0; f < 2; f++) {
    SCOPED_TRACE(f == 0 ? "uncompressed" : "compressed");
    // The starting texture is 2x2 with one level, unlike either refused file in size and level
    // count, so any level that slips through changes one of the values checked below.
    ASSERT_EQ(Upload(WriteDdsPlain(MakeDdsImage(2, 2, 0x10203040), 7)), 1);
    const std::vector<uint8_t> before = ReadLevel(0, 2, 2);
    // With one byte missing at the end, all levels but the last are complete. A loader that
    // checked each level just before uploading it would already have replaced level 0, so the
    // whole chain has to be checked first.
    std::vector<uint8_t> part(cut[f].begin(), cut[f].end() - 1);
    testing::internal::CaptureStdout();
    // Called directly, because Upload would swap in a new texture and there would be no earlier
    // state to keep.
    EXPECT_EQ(LoadDdsTexture(part.data(), part.size()), -1);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.rfind("LoadDdsTexture: level ", 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(LevelWidth(0), 2);
    EXPECT_EQ(LevelWidth(1), 0);
    EXPECT_EQ(MaxLevel(), 0);
    EXPECT_EQ(ReadLevel(0, 2, 2), before);
    EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

// A mip count past what the size allows uploads the whole chain with one
// line; a count of the whole chain (the writer's, where compressed levels
// stop at one block) says nothing.
TEST_F(DdsTest, AMipCountPastTheChainUploadsTheChainWithOneLine) {
  // An 8x8 chain is 8, 4, 2, 1: four levels, top level 3, last width 1. A compressed 32x32 has six
  // by size, but the upload stops at the 4x4 block, so the top level is also 3 and the last width
  // 4. A count of 6 is valid there and stays silent although four levels are uploaded.
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    uint32_t count;
    GLint maxLevel, lastWidth;
    const char* line;  // empty: none
  } cases[] = {
      {"uncompressed, count 20", WriteDdsPlain(TestImage(8, 8), 7, 0), 20, 3, 1,
       "LoadDdsTexture: mip count 20 past the 4 levels of a 8x8 texture; 4 uploaded\n"},
      {"uncompressed, whole chain", WriteDdsPlain(TestImage(8, 8), 7, 0), 4, 3, 1, ""},
      {"compressed, count 20", WriteDdsDxt(BlockFriendlyImage(32, 32), 1, 0), 20, 3, 4,
       "LoadDdsTexture: mip count 20 past the 6 levels of a 32x32 texture; 4 uploaded\n"},
      {"compressed, whole chain", WriteDdsDxt(BlockFriendlyImage(32, 32), 1, 0), 6, 3, 4, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file = c.file;
    // Byte 28 is the mip count in the header. The pixel data stays as written, so the count is the
    // one thing that disagrees with the file.
    memcpy(&file[28], &c.count, 4);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Upload(file), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    EXPECT_EQ(MaxLevel(), c.maxLevel);
    EXPECT_EQ(LevelWidth(c.maxLevel), c.lastWidth);
    EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

// Adds a temporary data directory with two good files and a broken one, and an empty scene table.
// The table is reached through free functions and outlives a test, so it is emptied both before
// and after each one.
class TextureTableTest : public DdsTest {
 protected:
  void SetUp() override {
    DdsTest::SetUp();
    if (IsSkipped()) return;
    root_.reset(new TempDataRoot);
    WriteDds("a.dds", WriteDdsPlain(MakeDdsImage(2, 2, 0xFF0000FF), 7));
    WriteDds("b.dds", WriteDdsPlain(MakeDdsImage(2, 2, 0x00FF00FF), 7));
    std::vector<uint8_t> bad = WriteDdsPlain(MakeDdsImage(2, 2), 7);
    // 130 bytes are the 128-byte header plus 2 of the 16 bytes that a 2x2 picture needs, so the
    // file opens and parses but cannot be uploaded.
    bad.resize(130);
    WriteDds("bad.dds", bad);
    FreeSceneTextures();
  }
  void TearDown() override {
    // The textures are freed before the base class tears down, while GL can still delete them.
    // root_ is null after a skipped SetUp, which also keeps GL from being called then.
    if (root_) FreeSceneTextures();
    root_.reset();
    DdsTest::TearDown();
  }
  void WriteDds(const char* name, const std::vector<uint8_t>& bytes) {
    // The string is built from a range, so zero bytes in the file do not end it early.
    root_->Write(name, std::string(bytes.begin(), bytes.end()));
  }
  std::unique_ptr<TempDataRoot> root_;
};

TEST_F(TextureTableTest, FirstRowOfANumberWinsUntilTheTableIsFreed) {
  EXPECT_EQ(GetSceneTexture(0), 0u);  // free rows do not answer for number 0
  // Rows fill in load order: number 5 takes row 0, the duplicate 5 takes row 1 and number 0 takes
  // row 2. A duplicate uses up a row, but the lookup stops at the first match.
  LoadSceneTexture(5, "a.dds");
  LoadSceneTexture(5, "b.dds");
  LoadSceneTexture(0, "b.dds");
  const TextureTable* t = GetSceneTextureTable();
  ASSERT_EQ(t->used, 3u);
  EXPECT_EQ(GetSceneTexture(5), t->rows[0].name);
  EXPECT_EQ(GetSceneTexture(0), t->rows[2].name);
  EXPECT_EQ(GetSceneTexture(6), 0u);
  GLint mag = 0;
  glBindTexture(GL_TEXTURE_2D, t->rows[0].name);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
  EXPECT_EQ(mag, GL_LINEAR);
  // The name is saved because the row no longer holds it after the table is freed. glIsTexture
  // then shows that the GL object itself is gone, not just the row.
  uint32_t first = t->rows[0].name;
  FreeSceneTextures();
  EXPECT_EQ(GetSceneTexture(5), 0u);
  EXPECT_FALSE(glIsTexture(first));
}

TEST_F(TextureTableTest, MissingAndBrokenFilesLeaveTheRowFree) {
  LoadSceneTexture(1, "missing.dds");
  testing::internal::CaptureStdout();
  LoadSceneTexture(2, "bad.dds");
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("LoadKeyedTexture: " + root_->Path("bad.dds") + " (texture 2) does not upload"), std::string::npos)
      << log;
  EXPECT_EQ(GetSceneTextureTable()->used, 0u);
  EXPECT_EQ(GetSceneTexture(2), 0u);
  // A good load after two failures brings the used count to 1, so the failed ones did not use up
  // rows.
  LoadSceneTexture(3, "a.dds");
  EXPECT_EQ(GetSceneTextureTable()->used, 1u);
  EXPECT_NE(GetSceneTexture(3), 0u);
}

TEST_F(TextureTableTest, ModelTextureFiltersFollowTheCodeAndFlags) {
  // The min code selects the filter and the anisotropy, unless flag 2 forces nearest; codes above
  // 14 fall back to nearest too. Flags 4 and 8 decide whether the first and second of the two
  // trailing values are stored, so 4 | 8 gives 11 and 22, and 4 alone gives 11 and 0.
  struct Case {
    const char* name;
    uint8_t flags;
    uint16_t min, mag;
    GLint wantMin, wantMag;
    float wantAniso;
    uint32_t wantA, wantB;
  };
  const Case cases[] = {
      {"code 7", 4 | 8, 7, 1, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, 2.0f, 11, 22},
      {"code 7 forced nearest", 2, 7, 1, GL_NEAREST, GL_NEAREST, 1.0f, 0, 0},
      {"code above 14", 4, 15, 0, GL_NEAREST, GL_NEAREST, 1.0f, 11, 0},
      {"code 14", 0, 14, 1, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 8.0f, 0, 0},
  };
  // Without the extension the anisotropy query is a GL error and returns nothing, so that check is
  // left out.
  bool aniso = strstr(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), "GL_EXT_texture_filter_anisotropic");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelTextureDesc d = {0, c.flags, 0, "a.dds", c.min, c.mag, 11, 22};
    // The entry starts at zero, so a loader value that the flags leave out reads as 0.
    zvTexListEntry e = {};
    ASSERT_EQ(LoadModelTexture("", &e, &d), 1);
    ASSERT_NE(e.name, 0u);
    glBindTexture(GL_TEXTURE_2D, e.name);
    GLint min = 0, mag = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    EXPECT_EQ(min, c.wantMin);
    EXPECT_EQ(mag, c.wantMag);
    if (aniso) {
      GLfloat a = 0;
      glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &a);
      EXPECT_EQ(a, c.wantAniso);
    }
    EXPECT_EQ(e.loader[0], c.wantA);
    EXPECT_EQ(e.loader[1], c.wantB);
    // The texture in the entry belongs to the caller, so each case deletes its own.
    glDeleteTextures(1, &e.name);
  }
  // Flag 1 means no texture: the null path is accepted, the name stays 0 and the call succeeds.
  // Both values are stored here even though flags 4 and 8 are clear.
  ModelTextureDesc none = {0, 1, 0, nullptr, 0, 0, 7, 8};
  zvTexListEntry e = {};
  EXPECT_EQ(LoadModelTexture("", &e, &none), 1);
  EXPECT_EQ(e.name, 0u);
  EXPECT_EQ(e.loader[0], 7u);
  EXPECT_EQ(e.loader[1], 8u);
  ModelTextureDesc broken = {0, 0, 0, "bad.dds", 1, 1, 0, 0};
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadModelTexture("", &e, &broken), -1);
  // Ends the capture and drops the expected log text; a capture left open would break the next
  // one.
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(e.name, 0u);
}

}  // namespace
