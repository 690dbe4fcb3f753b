// The chunk container: locator rules and the table of corrupt files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render/chunk_file.h"
#include "tools/lib/chunk_writer.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/object_writer.h"

namespace {

// Builds a minimal object with one unlinked root node. The radius serves as a label that tells
// which object chunk a locator chose.
ObjectDesc Radius(float r) {
  ObjectDesc o;
  o.radius = r;
  o.nodes = {NodeDesc(kZvNoNode, kZvNoNode, kZvNoNode, 0, 0, 0)};
  return o;
}

NodeNameListDesc OneName(const char* name) {
  NodeNameListDesc n;
  n.entries = {{0, name}};
  return n;
}

// The chunk count is the 32-bit word at byte 8 of the file header. It is returned by reference so
// that a test can overwrite it in place.
int32_t& ChunkCount(std::vector<uint8_t>& file) { return *reinterpret_cast<int32_t*>(&file[8]); }

TEST(ChunkFile, LastObjectAndFirstNodeNameChunkWin) {
  ChunkWriter w;
  WriteNodeNameChunk(w, OneName("first"));
  WriteObjectChunk(w, Radius(1));
  WriteNodeNameChunk(w, OneName("second"));
  WriteObjectChunk(w, Radius(2));
  std::vector<uint8_t> file = w.Finish();

  zvObject* obj = nullptr;
  // Objects and node names follow opposite rules: a later object chunk replaces an earlier one,
  // whereas the search for names stops at its first match. The null second argument means that no
  // texture list is wanted.
  ASSERT_EQ(LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "two.bin"), 0);
  EXPECT_FLOAT_EQ(obj->radius, 2.0f);
  // The locator hands over a heap block that the caller releases with free, separately from the
  // file buffer.
  free(obj);
  zvNodeNameList* names = nullptr;
  ASSERT_EQ(LocateNodeNameChunk(&names, file.data(), file.size(), "two.bin"), 0);
  EXPECT_STREQ(names->entries[0].name, "first");
  free(names);

  // The buffer is not changed, so it can be located again with the same result.
  obj = nullptr;
  ASSERT_EQ(LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "two.bin"), 0);
  EXPECT_FLOAT_EQ(obj->radius, 2.0f);
  free(obj);
}

TEST(ChunkFile, WalkEndsAtTheChunkCountAndAtNend) {
  ChunkWriter w;
  WriteObjectChunk(w, Radius(1));
  WriteObjectChunk(w, Radius(2));
  std::vector<uint8_t> file = w.Finish();
  // Both chunks are still in the file, so only the count in the header can end the walk before the
  // second.
  ChunkCount(file) = 1;  // the second object is not seen
  zvObject* obj = nullptr;
  ASSERT_EQ(LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "count.bin"), 0);
  EXPECT_FLOAT_EQ(obj->radius, 1.0f);
  free(obj);

  ChunkWriter n;
  // NEND ends the walk even though the header count includes the two chunks written after it.
  n.BeginChunk("NEND");
  WriteNodeNameChunk(n, OneName("late"));
  WriteObjectChunk(n, Radius(3));
  file = n.Finish();
  // A made-up nonnull pointer that is never dereferenced; it shows that a missing name chunk
  // counts as success yet still sets the result to null.
  zvNodeNameList* names = reinterpret_cast<zvNodeNameList*>(8);
  ASSERT_EQ(LocateNodeNameChunk(&names, file.data(), file.size(), "nend.bin"), 0);
  EXPECT_EQ(names, nullptr);
  // Absent chunks leave the object results as they were.
  zvObject* keep = reinterpret_cast<zvObject*>(16);
  ModelTextureListDesc* keepTl = reinterpret_cast<ModelTextureListDesc*>(24);
  ASSERT_EQ(LocateObjectChunks(&keep, &keepTl, file.data(), file.size(), "nend.bin"), 0);
  EXPECT_EQ(keep, reinterpret_cast<zvObject*>(16));
  EXPECT_EQ(keepTl, reinterpret_cast<ModelTextureListDesc*>(24));
}

TEST(ChunkFile, ObjectWithoutPointersNeedsNoRelocation) {
  ObjectDesc o;
  o.radius = 5;
  o.flags = 0x40;
  std::vector<uint8_t> file = ModelFileBytes(o);
  ChunkRelocHead rh;
  // Word 20 of the header gives the file offset of the relocation table, whose head holds the
  // entry count. Without nodes or other arrays the object contains no pointers, so the count must
  // be 0.
  memcpy(&rh, &file[*reinterpret_cast<uint32_t*>(&file[20])], sizeof rh);
  EXPECT_EQ(rh.count, 0u);
  zvObject* obj = nullptr;
  ASSERT_EQ(LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "bare.bin"), 0);
  EXPECT_FLOAT_EQ(obj->radius, 5.0f);
  EXPECT_EQ(obj->flags, 0x40u);
  free(obj);
}

TEST(ChunkFile, MotionPayloadsFollowTheirRules) {
  ChunkWriter w;
  // The order is chosen so that first and last differ: ZQMA comes at 0 and 2, ZQMO at 1 and ZQMC
  // at 3. The closing ZQLI shows that an unrelated chunk does not count as the last motion.
  const char* tags[] = {"ZQMA", "ZQMO", "ZQMA", "ZQMC", "ZQLI"};
  std::vector<uint32_t> payloads;
  for (const char* tag : tags) {
    uint32_t c = w.BeginChunk(tag);
    uint32_t p = w.Alloc(24);
    w.SetPayload(c, p);
    // Payload offsets are kept in chunk order, so payloads[i] belongs to tags[i].
    payloads.push_back(p);
  }
  std::vector<uint8_t> file = w.Finish();
  ChunkFile cf;
  ASSERT_TRUE(ChunkFileOpen(&cf, file.data(), file.size(), "mo.bin", "test"));
  uint32_t at = 0;
  EXPECT_EQ(LocateMotionPayload(&cf, &at, "test"), 1);
  EXPECT_EQ(at, payloads[3]);  // the last of ZQMO and ZQMC
  EXPECT_EQ(LocateMaterialMotionPayload(&cf, &at, "test"), 1);
  EXPECT_EQ(at, payloads[0]);  // the first ZQMA
  ChunkFileClose(&cf);

  std::vector<uint8_t> none = ModelFileBytes(Radius(1));
  ASSERT_TRUE(ChunkFileOpen(&cf, none.data(), none.size(), "none.bin", "test"));
  // A file without motion chunks is not an error: it opens normally and the locator returns 0.
  EXPECT_EQ(LocateMotionPayload(&cf, &at, "test"), 0);
  ChunkFileClose(&cf);
}

// Navigation over a written chain model: words at data-area offsets.
struct File {
  // The whole file image, owned by value, so that a copy can be damaged without touching the
  // source. The helpers do no range checks of their own and read links from the current bytes; a
  // mutation must therefore look up an address before it breaks the link leading there.
  std::vector<uint8_t> b;
  uint32_t U32(size_t at) const {
    uint32_t v;
    // Copying through memcpy avoids alignment and aliasing trouble when reading words out of a
    // byte vector.
    memcpy(&v, &b[at], 4);
    return v;
  }
  void Set32(size_t at, uint32_t v) { memcpy(&b[at], &v, 4); }
  uint32_t D() const { return U32(12); }
  // The relocation table starts where the data area ends, so the difference of the two header
  // offsets is the size. An offset equal to DataSize is the first one out of range.
  uint32_t DataSize() const { return U32(20) - D(); }
  // Pointers inside the file are stored as offsets from the start of the data area, hence the
  // added D().
  uint32_t Get(uint32_t off) const { return U32(D() + off); }
  void Put(uint32_t off, uint32_t v) { Set32(D() + off, v); }
  void Put16(uint32_t off, uint16_t v) { memcpy(&b[D() + off], &v, 2); }
  void Put8(uint32_t off, uint8_t v) { b[D() + off] = v; }
  // The entries are 4-byte data offsets that follow the 16-byte relocation head.
  uint32_t Reloc(int i) const { return U32(U32(20) + 16 + 4 * i); }
  void SetReloc(int i, uint32_t v) { Set32(U32(20) + 16 + 4 * i, v); }
  // The first chunk header sits at data offset 0 with its payload offset in the word at 8, so this
  // is the payload of chunk 0, whatever its type.
  uint32_t Obj() const { return Get(8); }
  // Nodes are 144 bytes apart. Within a node the cases below patch the flags at 0, the palette
  // index at 4, the parent at 6, the first child at 8 and the next sibling at 10.
  uint32_t Node(int i) const { return Get(Obj() + 48) + 144 * i; }
  // Follows two links: the object points to a mesh table, and the table entry points to the mesh.
  // The material, vertex list and primitive list helpers do the same with their own offsets.
  uint32_t Mesh0() const { return Get(Get(Obj() + 60) + 8); }
  uint32_t Material0() const { return Get(Get(Obj() + 20) + 4); }
  uint32_t VList0() const { return Get(Get(Obj() + 28) + 4); }
  // Attribute descriptors are 20 bytes each, in an array that the vertex list points to.
  uint32_t Attr(int i) const { return Get(VList0() + 12) + 20 * i; }
  uint32_t PList0() const { return Get(Get(Obj() + 36) + 4); }
};

// One way to damage a valid file. The reason is a fragment that the log line must contain, so a
// case cannot pass by being rejected for some other fault.
struct CorruptCase {
  const char* name;
  std::function<void(File&)> mutate;
  const char* reason;
};

TEST(ChunkFile, CorruptFilesAreRejectedWithOneLogLine) {
  // Each case breaks one rule and keeps the rest plausible. The value 4 for an unrelocated
  // pointer, for example, is in range and fails only because no relocation entry names it. The
  // model is a chain of nodes 0, 1 and 2, so an aim flag on node 2 lacks a child and a two-bone
  // flag on node 1 lacks a grandchild.
  const CorruptCase cases[] = {
      {"wrong magic", [](File& f) { f.b[0] = 'X'; }, "wrong magic"},
      {"truncated header", [](File& f) { f.b.resize(20); }, "truncated header"},
      {"truncated file", [](File& f) { f.b.resize(f.b.size() - 4); }, "runs past the end"},
      {"relocation table past the end", [](File& f) { f.Set32(20, uint32_t(f.b.size())); }, "relocation table at"},
      {"bad data offset", [](File& f) { f.Set32(12, 6); }, "bad data offset"},
      {"relocation entry out of range", [](File& f) { f.SetReloc(0, f.DataSize()); }, "relocation entry 0"},
      {"relocation entry unaligned", [](File& f) { f.SetReloc(1, 2); }, "relocation entry 1 (0x2) out of range"},
      {"relocation entry repeated", [](File& f) { f.SetReloc(1, f.Reloc(0)); }, "twice"},
      {"relocation names a chunk header", [](File& f) { f.SetReloc(0, 8); }, "names the header of chunk 0"},
      {"chunk past the data area", [](File& f) { f.Put(4, 0x7FFFFFF0); }, "runs past the data area"},
      {"payload outside", [](File& f) { f.Put(8, f.DataSize() + 4); }, "payload offset"},
      {"pointer past the end", [](File& f) { f.Put(f.Obj() + 48, f.DataSize() + 16); }, "past the end of the data area"},
      {"pointer not relocated", [](File& f) { f.Put(f.Material0() + 12, 4); }, "is not relocated"},
      {"node array past the end", [](File& f) { f.Put(f.Obj() + 40, 1000); }, "node array"},
      {"mesh material out of range", [](File& f) { f.Put(f.Mesh0() + 24, 5); }, "material 5 is absent"},
      {"mesh vertex list out of range", [](File& f) { f.Put(f.Mesh0() + 28, 1); }, "vertex list 1 is absent"},
      {"mesh node out of range", [](File& f) { f.Put(f.Mesh0() + 16, 3); }, "node 3"},
      {"index beyond the vertices", [](File& f) { f.Put16(f.Get(f.PList0() + 24), 99); }, "index 99 not below the 12"},
      {"strip outside the index data", [](File& f) { f.Put(f.Get(f.PList0() + 4), 100); }, "outside the index data"},
      {"node link out of range", [](File& f) { f.Put16(f.Node(1) + 8, 7); }, "links to node 7"},
      {"node link cycle", [](File& f) { f.Put16(f.Node(2) + 10, 2); }, "node link cycle"},
      {"parent after child", [](File& f) { f.Put16(f.Node(1) + 6, 2); }, "does not come before it"},
      {"child names another parent", [](File& f) { f.Put16(f.Node(0) + 8, 2); }, "names parent 1"},
      {"node palette index", [](File& f) { f.Put16(f.Node(2) + 4, 2); }, "palette index 2 not below the palette size 2"},
      {"palette table index", [](File& f) { f.Put16(f.Get(f.VList0() + 28) + 2, 5); }, "index 5 not below the palette size 2"},
      {"matrix index", [](File& f) { f.Put8(f.Get(f.Attr(3) + 16) + 1, 2); }, "matrix index 2 not below the palette table (2)"},
      {"aim node without child", [](File& f) { f.Put(f.Node(2), 0x4000); }, "constraint node 2 has no child"},
      {"two-bone node without grandchild", [](File& f) { f.Put(f.Node(1), 0x8000); }, "two-bone node 1 has no grandchild"},
      {"attribute outside the data", [](File& f) { f.Put(f.Attr(0) + 12, 100); }, "outside the vertex data"},
      {"attribute type", [](File& f) { f.Put(f.Attr(1) + 8, 0x1234); }, "bad type 0x1234"},
      {"huge vertex count", [](File& f) { f.Put(f.VList0() + 4, 0x7FFFFFFF); }, "outside the vertex data"},
  };
  const std::vector<uint8_t> good = ModelFileBytes(DemoChainObject());
  {
    zvObject* obj = nullptr;
    // The undamaged file has to load first; otherwise the rejections below would prove nothing
    // about the mutations.
    ASSERT_EQ(LocateObjectChunks(&obj, nullptr, good.data(), good.size(), "good.bin"), 0);
    free(obj);
  }
  for (const CorruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps one mutation from leaking into the next.
    File f{good};
    c.mutate(f);
    zvObject* obj = nullptr;
    // The loader logs to standard output, so capturing must begin before the call.
    testing::internal::CaptureStdout();
    int rc = LocateObjectChunks(&obj, nullptr, f.b.data(), f.b.size(), "bad.bin");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(obj, nullptr);
    // Searching backwards from position 0 can match only there, so this tests that the line starts
    // with the function and file name.
    EXPECT_EQ(out.rfind("LocateObjectChunks: bad.bin: ", 0), 0u) << out;
    EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    // Exactly one newline means that the reader stops at the first fault and does not report
    // follow-up errors.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    // Freeing null does nothing; this matters only when a damaged file was wrongly accepted.
    free(obj);
  }
}

TEST(ChunkFile, CorruptNodeNameFileGivesNull) {
  // With a name file, Obj() is the name list: its entry count is at 4 and its entry array at 8,
  // and an entry keeps its name pointer at 4.
  std::vector<uint8_t> good = NodeNameFileBytes(DemoChainNames());
  struct {
    const char* name;
    std::function<void(File&)> mutate;
    const char* reason;
  } cases[] = {
      {"entries past the end", [](File& f) { f.Put(f.Obj() + 4, 100000); }, "node-name entries"},
      {"name pointer past the end", [](File& f) { f.Put(f.Get(f.Obj() + 8) + 4, f.DataSize()); }, "past the end"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    File f{good};
    c.mutate(f);
    // Starts as a nonnull dummy, so the null check below proves that the failure path writes the
    // result.
    zvNodeNameList* list = reinterpret_cast<zvNodeNameList*>(8);
    testing::internal::CaptureStdout();
    EXPECT_EQ(LocateNodeNameChunk(&list, f.b.data(), f.b.size(), "names.bin"), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(out.rfind("LocateNodeNameChunk: names.bin: ", 0), 0u) << out;
    EXPECT_NE(out.find(c.reason), std::string::npos) << out;
  }
}

}  // namespace
