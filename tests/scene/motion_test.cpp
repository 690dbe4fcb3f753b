// Node motions: frame wrapping by play mode, the reader and its refusals,
// track selection (active window, track wrap, resume index, channel groups),
// event and switch tracks, and one node's matrix from its tracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_quat.h"
#include "tests/scene/motion_test_util.h"
#include "tools/lib/chunk_writer.h"
#include "tools/lib/demo_models.h"

namespace {

// Presets outputs that a call may leave alone. It equals none of the results the tables expect, so
// finding it afterwards means the function did not write.
constexpr float kUnwritten = -999.0f;

TEST(Motion, WrapFrameTable) {
  const uint32_t once = kZvPlayOnce, clamp = kZvPlayClamp, loop = kZvPlayLoop, pp = kZvPlayPingPong;
  struct {
    // Loop rows are not symmetric at the ends: over 0..10, frame 10 gives 0 but frame -10 gives
    // 10. Ping-pong folds the frame back, so 12.5 gives 7.5, and -12 mirrors to 12 and then folds
    // to 8. Once mode includes the start of the range and excludes its end.
    uint32_t flags;
    float start, end, frame;
    int ret;
    float out;  // kUnwritten: out keeps its preset
  } cases[] = {
      {loop, 0, 10, 10, 1, 0},   {loop, 0, 10, 25, 1, 5},   {loop, 0, 10, -5, 1, 5},   {loop, 0, 10, -10, 1, 10},
      {loop, 0, 10, 3, 1, 3},    {loop, 5, 15, 40, 1, 10},  {loop, 0, 10, -2.5f, 1, 7.5f},
      {pp, 0, 10, 15, 1, 5},     {pp, 0, 10, 10, 1, 10},    {pp, 0, 10, 20, 1, 0},     {pp, 0, 10, -1, 1, 1},
      {pp, 0, 10, 12.5f, 1, 7.5f}, {pp, 0, 10, 3, 1, 3},    {pp, 0, 10, -12, 1, 8},
      {clamp, 0, 10, -3, 1, 0},  {clamp, 0, 10, 12, 1, 10}, {clamp, 0, 10, 5, 1, 5},   {clamp, 0, 10, 10, 1, 10},
      {once, 0, 10, 10, 0, 10},  {once, 0, 10, 9.99f, 1, 9.99f}, {once, 0, 10, -0.1f, 0, -0.1f},
      {once, 0, 10, 0, 1, 0},
      // 0x40 comes before the play mode and never writes out.
      {0x40, 0, 10, 10.5f, 1, kUnwritten}, {0x40, 0, 10, 11, 0, kUnwritten}, {0x40, 0, 10, -0.01f, 0, kUnwritten},
      {0x40 | loop, 0, 10, 25, 0, kUnwritten}, {0x40 | once, 0, 10, 10.5f, 1, kUnwritten},
      // Length 0 in loop and ping-pong passes the frame through.
      {loop, 5, 5, 7, 1, 7},     {pp, 5, 5, -3, 1, -3},
      // No play mode, or two at once: nothing to evaluate.
      {0, 0, 10, 5, 0, 5},       {once | clamp, 0, 10, 5, 0, 5}, {0x200000, 0, 10, 5, 0, 5},
  };
  for (const auto& c : cases) {
    float out = kUnwritten;
    EXPECT_EQ(zvWrapMotionFrame(&out, c.flags, c.start, c.end, c.frame), c.ret)
        << "flags 0x" << std::hex << c.flags << std::dec << " frame " << c.frame;
    EXPECT_FLOAT_EQ(out, c.out) << "flags 0x" << std::hex << c.flags << std::dec << " frame " << c.frame;
  }
  // The allowance past the end is the frame step.
  zvSetMotionFrameStep(2);
  float out = 0;
  // With a step of 2 the limit is 10 + 2, so 11.5 passes. Under the step of 1 used by the table,
  // 11 was already refused.
  EXPECT_EQ(zvWrapMotionFrame(&out, 0x40, 0, 10, 11.5f), 1);
  // The step is state kept between calls. The 0x40 rows above and the event window test further
  // down count on a step of 1, so it has to be put back.
  zvSetMotionFrameStep(1);
}

// ---------------------------------------------------------------------------
// Reader.

TEST(Motion, DemoChainMotionReadsBackFieldByField) {
  // Writes a known description to file bytes, loads it, and compares the motion with the
  // description. The buffer is destroyed between the load and the comparison, so a pointer still
  // aimed into it would show up as wrong keys.
  const MotionDesc desc = DemoChainMotion();
  std::vector<uint8_t> file = MotionFileBytes(desc);
  zvMotion* m = nullptr;
  ASSERT_EQ(LocateMotionChunk(&m, file.data(), file.size(), "chain_motion.bin"), 0);
  ASSERT_NE(m, nullptr);
  MotionPtr keep(m);
  // The motion is a block of its own: the file buffer can go.
  std::fill(file.begin(), file.end(), 0xCD);
  // The fill with 0xCD comes first because shrink_to_fit is only a request: if the memory stays
  // allocated, a stale pointer reads the fill rather than the old and still correct bytes.
  file.clear();
  file.shrink_to_fit();

  EXPECT_EQ(m->flags, desc.flags);
  EXPECT_EQ(m->start, 0);
  EXPECT_EQ(m->end, 60);
  EXPECT_EQ(m->frameRate, 60);
  // This has to stop the test on a mismatch, because the loop below indexes desc.tracks by the
  // motion's own count.
  ASSERT_EQ(m->trackCount, static_cast<int32_t>(desc.tracks.size()));
  for (int32_t i = 0; i < m->trackCount; i++) {
    const zvMotionTrack& t = m->tracks[i];
    const MotionTrackDesc& d = desc.tracks[i];
    EXPECT_EQ(t.word0, d.word0);
    EXPECT_EQ(t.word1, d.word1);
    EXPECT_EQ(t.node, d.node);
    EXPECT_EQ(t.firstActive, d.firstActive);
    EXPECT_EQ(t.lastActive, d.lastActive);
    EXPECT_EQ(t.rangeStart, d.rangeStart);
    EXPECT_EQ(t.rangeEnd, d.rangeEnd);
    EXPECT_EQ(t.keyCount, d.keyCount);
    ASSERT_NE(t.keys, nullptr);
    EXPECT_EQ(memcmp(t.keys, d.keys.data(), d.keys.size()), 0) << "track " << i;
    // Ties the key stride to the bytes stored: key size times key count must fill the
    // description's key array exactly. A track with 8-byte keys and three of them, for instance,
    // needs 24 bytes.
    EXPECT_EQ(zvTrackKeySize(t.word0, t.word1) * static_cast<uint32_t>(t.keyCount), d.keys.size());
  }
}

// Puts two motions in one file under different tags. Their ends differ, 10 and 20, so the end read
// back tells which chunk was taken. Neither has tracks, which also shows that an empty motion
// loads.
TEST(Motion, LocatorTakesTheLastMotionChunkOfEitherTag) {
  MotionDesc a = MotionOf({}, kZvPlayLoop, 0, 10), b = MotionOf({}, kZvPlayOnce, 0, 20);
  ChunkWriter w;
  WriteMotionChunk(w, a, "ZQMO");
  WriteMotionChunk(w, b, "ZQMC");
  std::vector<uint8_t> file = w.Finish();
  zvMotion* m = nullptr;
  ASSERT_EQ(LocateMotionChunk(&m, file.data(), file.size(), "two.bin"), 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->end, 20);
  EXPECT_EQ(m->trackCount, 0);
  // The caller owns the located motion and releases it with a plain free.
  free(m);

  // No motion chunk: the result is left as it was.
  ChunkWriter none;
  none.BeginChunk("ZQXX");
  file = none.Finish();
  // A made-up address that is compared and never dereferenced. It is not null, so a locator that
  // cleared the result when it found nothing would be noticed as well.
  zvMotion* keep = reinterpret_cast<zvMotion*>(8);
  EXPECT_EQ(LocateMotionChunk(&keep, file.data(), file.size(), "none.bin"), 0);
  EXPECT_EQ(keep, reinterpret_cast<zvMotion*>(8));
  // With no motion chunk in the file, even a null result pointer is accepted and the call still
  // returns 0.
  EXPECT_EQ(LocateMotionChunk(nullptr, file.data(), file.size(), "none.bin"), 0);
}

// A one-track motion whose track the case edits.
MotionDesc OneTrack() {
  // Three keys with rising frames on node 0. The cases below each start from a fresh copy, so a
  // refusal comes from the one thing the case changed.
  return MotionOf({KeyedTrack(kZvChanTransX, kZvKeyLinear, 0, FloatKeys({{0, 0}, {10, 1}, {20, 4}}))});
}

MotionTrackDesc& Track0(MotionDesc& m) { return m.tracks[0]; }

// Each case breaks a one-track motion and expects the same outcome: return value 1, the result
// pointer untouched, and one log line that names the file and the reason.
TEST(Motion, ReaderRefusesBrokenMotions) {
  struct Case {
    const char* what;
    // Runs before the file is written, so the writer lays out the changed description. It suits
    // faults a description can express, such as bad frames or counts.
    std::function<void(MotionDesc&)> edit;             // on the description
    // Runs on the finished bytes, for faults in pointers, relocation entries and header words.
    // Either step may be null.
    std::function<void(std::vector<uint8_t>&)> bytes;  // then on the file, when given
    const char* reason;
  };
  // Gives the 32-bit word at an offset counted from the end of the file header. With the layout
  // below, the track count is at 12 + 12 = 24, the track pointer at 12 + 16 = 28 and the first
  // track's key pointer at 36 + 36 = 72. The pointer holds only while the vector is not resized.
  auto word = [](std::vector<uint8_t>& f, uint32_t at) -> uint32_t* {
    return reinterpret_cast<uint32_t*>(&f[sizeof(ChunkFileHeader) + at]);
  };
  // Layout of a writer file: chunk header at 0, motion header at 12, tracks at 36.
  const uint32_t kHead = 12, kTracks = 36;
  const std::vector<Case> cases = {
      {"no keys",
       [](MotionDesc& m) {
         Track0(m).keys.clear();
         Track0(m).keyCount = 0;
       },
       nullptr, "has no keys"},
      {"negative key count",
       [](MotionDesc& m) { Track0(m).keyCount = -3; }, nullptr, "has no keys"},
      {"equal frames", [](MotionDesc& m) { SetKeys(Track0(m), FloatKeys({{0, 0}, {10, 1}, {10, 4}})); }, nullptr,
       "does not rise"},
      {"falling frames", [](MotionDesc& m) { SetKeys(Track0(m), FloatKeys({{5, 0}, {1, 1}})); }, nullptr,
       "does not rise"},
      {"NaN frame", [](MotionDesc& m) { SetKeys(Track0(m), FloatKeys({{0, 0}, {NAN, 1}})); }, nullptr,
       "does not rise"},
      {"compact frames",
       [](MotionDesc& m) {
         // Another key layout means replacing the whole track, since the format word, key count
         // and bytes must agree. Compact frames are 16-bit integers, and the step from 0 down to
         // -2 breaks the rising order.
         m.tracks[0] = KeyedTrack(kZvChanRotY | kZvValueCompact, kZvKeyLinear, 0,
                                  std::vector<zvKeyCompact>{{0, 0}, {-2, 100}});
       },
       nullptr, "does not rise"},
      {"quaternion frames",
       [](MotionDesc& m) {
         m.tracks[0] = KeyedTrack(kZvChanRotQuat, kZvKeySlerp, 0,
                                  std::vector<zvKeyQuat>{{3, {0, 0, 0, 1}}, {3, {0, 0, 0, 1}}});
       },
       nullptr, "does not rise"},
      {"infinite quaternion component",
       [](MotionDesc& m) {
         // Word numbers in the message count 32-bit words from the start of the key. The frame is
         // word 0 and the quaternion takes words 1 to 4, so x is word 1, and w in the next case is
         // word 4.
         m.tracks[0] = KeyedTrack(kZvChanRotQuat, kZvKeySquad, 0,
                                  std::vector<zvKeyQuat>{{0, {0, 0, 0, 1}}, {5, {INFINITY, 0, 0, 1}}});
       },
       nullptr, "key 1 word 1 is not a finite number"},
      {"NaN quaternion w",
       [](MotionDesc& m) {
         m.tracks[0] = KeyedTrack(kZvChanRotQuat, kZvKeySlerp, 0, std::vector<zvKeyQuat>{{0, {0, 0, 0, NAN}}});
       },
       nullptr, "key 0 word 4 is not a finite number"},
      {"infinite frame of a single key",
       [](MotionDesc& m) { SetKeys(Track0(m), FloatKeys({{-INFINITY, 0}})); }, nullptr,
       "key 0 word 0 is not a finite number"},
      {"infinite last frame",
       [](MotionDesc& m) { SetKeys(Track0(m), FloatKeys({{0, 0}, {INFINITY, 1}})); }, nullptr,
       "key 1 word 0 is not a finite number"},
      {"NaN translation value",
       [](MotionDesc& m) { SetKeys(Track0(m), FloatKeys({{0, 0}, {10, NAN}})); }, nullptr,
       "key 1 word 1 is not a finite number"},
      {"infinite Bezier handle",
       [](MotionDesc& m) {
         // The value of an angle track is an integer word and may hold any bits, but the handles
         // after it are floats and are checked. Counting from the frame, -INFINITY sits in word 3.
         m.tracks[0] = KeyedTrack(kZvChanRotX, kZvKeyBezier, 0,
                                  std::vector<zvKeyBezier>{{0, {0}, 0, 0, 1, 1}, {10, {0}, -1, -INFINITY, 0, 0}});
       },
       nullptr, "key 1 word 3 is not a finite number"},
      {"NaN compact Hermite slope",
       [](MotionDesc& m) {
         // The compact frame and angle are 16 bits each and share word 0, so the two float slopes
         // are words 1 and 2 of the 12-byte key. The NaN is in the second slope.
         m.tracks[0] = KeyedTrack(kZvChanRotZ | kZvValueCompact, kZvKeyHermite, 0,
                                  std::vector<zvKeyCompactHermite>{{0, 0, 0, NAN}});
       },
       nullptr, "key 0 word 2 is not a finite number"},
      {"key count past the data", [](MotionDesc& m) { Track0(m).keyCount = 1000; }, nullptr,
       "runs past the data area"},
      {"keys without a pointer", nullptr,
       [&](std::vector<uint8_t>& f) {
         // Both the relocation entry and the stored value go, which leaves a true null pointer.
         // The next case removes the entry alone and must get a different message.
         ChunkFileHeader h;
         memcpy(&h, f.data(), sizeof h);
         *reinterpret_cast<uint32_t*>(&f[h.relocOffset + 8]) -= 1;  // the key pointer's entry is the last
         *word(f, kTracks + 36) = 0;
       },
       "no key pointer"},
      {"unrelocated key pointer", nullptr,
       [&](std::vector<uint8_t>& f) {
         // Drop the key pointer's relocation entry (the last one) but keep its value.
         ChunkFileHeader h;
         memcpy(&h, f.data(), sizeof h);
         // The entry count sits 8 bytes into the relocation block. The stored key offset stays
         // non-zero here, so the reader cannot find the fault by testing for null; it has to know
         // which words were relocated.
         uint32_t* count = reinterpret_cast<uint32_t*>(&f[h.relocOffset + 8]);
         *count -= 1;
       },
       "is not relocated"},
      {"misaligned keys", nullptr, [&](std::vector<uint8_t>& f) { *word(f, kTracks + 36) += 2; }, "aligned"},
      {"negative track count", nullptr, [&](std::vector<uint8_t>& f) { *word(f, kHead + 12) = 0xFFFFFFFF; },
       "negative track count"},
      {"track count past the data", nullptr, [&](std::vector<uint8_t>& f) { *word(f, kHead + 12) = 100000; },
       "runs past the data area"},
      {"tracks without a pointer", nullptr,
       [&](std::vector<uint8_t>& f) {
         ChunkFileHeader h;
         memcpy(&h, f.data(), sizeof h);
         // Remove the track pointer's entry (the first) by moving the last one over it.
         uint32_t* entries = reinterpret_cast<uint32_t*>(&f[h.relocOffset + 16]);
         uint32_t* count = reinterpret_cast<uint32_t*>(&f[h.relocOffset + 8]);
         // Uses the count before it is lowered, so the index is that of the last entry. With a
         // list of just the track and key entries, slot 0 takes the key entry and the count falls
         // from 2 to 1: the key pointer stays relocated and the track pointer does not.
         entries[0] = entries[*count - 1];
         *count -= 1;
         *word(f, kHead + 16) = 0;
       },
       "no track pointer"},
      {"header past the data", nullptr,
       [&](std::vector<uint8_t>& f) {
         // The word at 8 says where the motion header starts within the data. Setting it to the
         // data size minus 12 leaves 12 bytes for a header that takes 24, from 12 to 36, so a
         // check of the start alone would not catch it.
         ChunkFileHeader h;
         memcpy(&h, f.data(), sizeof h);
         *word(f, 8) = (h.relocOffset - h.dataOffset) - 12;
       },
       "motion header"},
  };
  for (const Case& c : cases) {
    MotionDesc desc = OneTrack();
    if (c.edit) c.edit(desc);
    std::vector<uint8_t> file = MotionFileBytes(desc);
    if (c.bytes) c.bytes(file);
    // A fake non-null address, never dereferenced, to show that a refusal leaves the caller's
    // pointer as it was.
    zvMotion* m = reinterpret_cast<zvMotion*>(16);
    // The reader reports on standard output. Capture covers just the call and ends before the
    // checks, so that gtest's own failure messages are neither swallowed nor counted as log lines.
    testing::internal::CaptureStdout();
    const int ret = LocateMotionChunk(&m, file.data(), file.size(), "broken.bin");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ret, 1) << c.what;
    EXPECT_EQ(m, reinterpret_cast<zvMotion*>(16)) << c.what;
    // One newline means one report: the reader must stop at the first fault rather than log
    // several for the same motion.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.what << ": " << log;
    EXPECT_NE(log.find("broken.bin"), std::string::npos) << c.what << ": " << log;
    EXPECT_NE(log.find(c.reason), std::string::npos) << c.what << ": " << log;
  }
}

// Only float words count: angle, event and switch values may hold any bits
// (0x7F800000 would be an infinity as a float).
TEST(Motion, ReaderTakesAnyBitsInIntegerKeyWords) {
  // Both values would fail a finite check if read as floats: the first is an infinity and
  // 0xFFFFFFFF is a NaN. The frames stay ordinary finite numbers, because those are still checked.
  const std::vector<zvKeyScalar> words = WordKeys({{0, 0x7F800000}, {10, 0xFFFFFFFF}});
  std::vector<zvKeyVector> angles(1);
  angles[0].frame = 0;
  for (zvKeyValue& v : angles[0].value) v.u = 0x7FC00000;
  MotionPtr m = LoadMotion(MotionOf({KeyedTrack(kZvChanRotX, kZvKeyLinear, 0, words),
                                     KeyedTrack(kZvChanRotXYZ, kZvKeySquad, 0, angles),
                                     KeyedTrack(kZvChanEventInt, kZvKeyStep, 0, words),
                                     KeyedTrack(kZvChanSwitch, kZvKeyStep, 0, words)}));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->trackCount, 4);
}

// Missing keys are an error only for a track that some evaluator would read. A track with no
// channel bits, or with a channel and format that do not pair, loads with a null key pointer.
TEST(Motion, ReaderAcceptsTracksWhoseKeysAreNeverRead) {
  MotionTrackDesc off = TrackDesc(0, kZvKeyLinear, 0, 0, 10);  // switched off
  MotionTrackDesc unpaired = TrackDesc(kZvChanTransX, kZvKeySlerp, 0, 0, 10);  // no evaluator pairs them
  MotionTrackDesc single = KeyedTrack(kZvChanTransX, kZvKeyLinear, 1, FloatKeys({{4, 2}}));
  MotionPtr m = LoadMotion(MotionOf({off, unpaired, single}));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->trackCount, 3);
  EXPECT_EQ(m->tracks[0].keys, nullptr);
  EXPECT_EQ(m->tracks[1].keys, nullptr);
  EXPECT_NE(m->tracks[2].keys, nullptr);
}

// ---------------------------------------------------------------------------
// Evaluators and track selection.

TEST(Motion, ChannelAndFormatPairings) {
  const uint32_t compact = kZvValueCompact;
  // The wanted value is what the evaluator returns: 0 for nothing written, 1 for plain floats or
  // angles, 2 for a quaternion. In these rows a return of 0 goes with key size 0, so the size
  // function and the evaluators must agree on which pairs exist.
  struct {
    uint32_t word0, format;
    int want;
    uint32_t keySize;
  } cases[] = {
      {kZvChanTransX, kZvKeyStep, 1, 8},       {kZvChanTransY, kZvKeyBezier, 1, 24},
      {kZvChanTransZ, kZvKeyHermite, 1, 16},   {kZvChanTransXYZ, kZvKeyLinear, 1, 16},
      {kZvChanTransXYZ, kZvKeyBezier, 0, 0},   {kZvChanTransX, kZvKeyWindow, 0, 0},
      {0x300, kZvKeyLinear, 0, 0},             {kZvChanScaleY, kZvKeyLinear, 1, 8},
      {kZvChanScaleXYZ, kZvKeyStep, 1, 16},    {kZvChanScaleXYZ, kZvKeyHermite, 0, 0},
      {kZvChanRotX, kZvKeyBezier, 1, 24},      {kZvChanRotX | compact, kZvKeyBezier, 0, 0},
      {kZvChanRotZ | compact, kZvKeyHermite, 1, 12}, {kZvChanRotY | compact, kZvKeyStep, 1, 4},
      {kZvChanRotXYZ, kZvKeyLinear, 1, 16},    {kZvChanRotXYZ | compact, kZvKeyStep, 1, 8},
      {kZvChanRotXYZ, kZvKeySquad, 2, 16},     {kZvChanRotXYZ | compact, kZvKeyNlerp, 2, 8},
      {kZvChanRotXYZ, kZvKeyHermite, 0, 0},    {kZvChanRotQuat, kZvKeyStep, 2, 20},
      {kZvChanRotQuat | compact, kZvKeySlerp, 2, 20}, {kZvChanRotQuat, kZvKeyLinear, 0, 0},
      {0x1800, kZvKeyLinear, 0, 0},
  };
  // One shared block serves all layouts, since 64 bytes exceed the largest key in the table, which
  // is 24.
  std::vector<uint8_t> keys(64, 0);  // zero frames are fine for one key
  for (const auto& c : cases) {
    zvMotionTrack t{};
    t.word0 = c.word0;
    t.word1 = c.format | kZvPlayLoop;
    t.keyCount = 1;
    t.keys = keys.data();
    // The keys are all zero, so a translation or scale evaluator that wrote anything would replace
    // the 5s.
    float v[3] = {5, 5, 5};
    zvAngle a[3] = {0, 0, 0};
    zvQuat q = {0, 0, 0, 1};
    int got;
    if (c.word0 & kZvChanRotMask)
      got = zvEvalRotationTrack(&t, 0, a, &q, 0);
    else if (c.word0 & kZvChanTransMask)
      got = zvEvalTranslationTrack(&t, 0, v);
    else
      got = zvEvalScaleTrack(&t, 0, v);
    EXPECT_EQ(got, c.want) << std::hex << "word0 0x" << c.word0 << " format 0x" << c.format;
    EXPECT_EQ(zvTrackKeySize(t.word0, t.word1), c.keySize) << std::hex << "word0 0x" << c.word0;
    if (c.want == 0) {
      EXPECT_TRUE(v[0] == 5 && v[1] == 5 && v[2] == 5 && a[0] == 0 && q.w == 1);
    }
  }
}

// The reader gives squad tracks the control points of their keys; the
// evaluators read them and get the bits they would compute from the keys.
TEST(Motion, SquadTracksCarryTheirKeysControlPoints) {
  std::vector<zvKeyQuat> quats(5);
  std::vector<zvKeyVector> angles(5);
  std::vector<zvKeyCompact3> compact(5);
  for (int k = 0; k < 5; k++) {
    quats[k].frame = angles[k].frame = 10.0f * k;
    compact[k].frame = static_cast<int16_t>(10 * k);
    // For k = 2 this gives 0x1200, -0xB00 and 0x2468. All the values for the five keys fit in 16
    // bits, so the compact track holds the same angles as the wide one and both can be checked
    // against one set of expected points.
    const zvAngle a[3] = {0x900 * k, -0x700 * k + 0x300, 0x1234 * (k % 3)};
    for (int c = 0; c < 3; c++) {
      angles[k].value[c].i = a[c];
      compact[k].angle[c] = static_cast<int16_t>(a[c]);
    }
    // The quaternion track is compared only with its own keys, so these need not match the
    // rotations that the angle tracks build from the same numbers.
    zvQuatRotXYZ(&quats[k].q, a[2], a[0], a[1]);
  }
  quats[2].q.w *= 3.0f;  // far from unit length too
  MotionPtr m = LoadMotion(MotionOf({KeyedTrack(kZvChanRotQuat, kZvKeySquad, 0, quats),
                                     KeyedTrack(kZvChanRotXYZ, kZvKeySquad, 0, angles),
                                     KeyedTrack(kZvChanRotXYZ | kZvValueCompact, kZvKeySquad, 0, compact),
                                     KeyedTrack(kZvChanRotQuat, kZvKeySlerp, 0, quats)}));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->tracks[3].squad, nullptr);
  // Angle keys become different quaternions under different rotation orders, so their tracks hold
  // one set of control points per order, in the sequence of this array. A quaternion track does
  // not depend on the order and has a single set checked.
  const uint32_t orders[] = {0, kZvRotOrderXZY, kZvRotOrderZXY};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    const zvMotionTrack& t = m->tracks[i];
    ASSERT_NE(t.squad, nullptr);
    for (int o = 0; o < (i == 0 ? 1 : 3); o++) {
      // Just the inner keys are compared directly, because a control point here is worked out from
      // a key and both its neighbours: key 2 uses keys 1, 2 and 3. The frame sweep below covers
      // the end segments.
      for (int k = 1; k < 4; k++) {
        zvQuat q[3], want;
        for (int j = 0; j < 3; j++) {
          if (i == 0)
            q[j] = quats[k - 1 + j].q;
          else
            zvQuatFromAngles(&q[j], angles[k - 1 + j].value[0].i, angles[k - 1 + j].value[1].i,
                             angles[k - 1 + j].value[2].i, orders[o]);
        }
        zvQuatSquadControl(&want, &q[0], &q[1], &q[2]);
        // Sets follow one another with five keys each, so order 1, key 3 is element 1 * 5 + 3 = 8.
        // The comparison is bitwise, not within a tolerance.
        EXPECT_EQ(memcmp(&t.squad[o * 5 + k], &want, sizeof want), 0) << "order " << o << " key " << k;
      }
    }
    // A shallow copy that shares the keys of the loaded motion. Without stored control points the
    // evaluator has to compute them, which gives the reference for the stored ones.
    zvMotionTrack bare = t;
    bare.squad = nullptr;
    for (uint32_t order : {0u, 0x100u, 0x400u, 0x500u}) {
      // Starts before the first key at 0 and runs past the last at 40, so the clamped ends are
      // compared as well as the segments between keys.
      for (float frame = -3; frame < 45; frame += 0.7f) {
        zvAngle a[3] = {0, 0, 0};
        zvQuat cached, computed;
        EXPECT_EQ(zvEvalRotationTrack(&t, frame, a, &cached, order), 2);
        EXPECT_EQ(zvEvalRotationTrack(&bare, frame, a, &computed, order), 2);
        EXPECT_EQ(memcmp(&cached, &computed, sizeof cached), 0) << "order 0x" << std::hex << order << " frame " << frame;
      }
    }
  }
}

// The channels one node's scan leaves, from preset values.
struct Scan {
  zvNodeChannels ch;
  // The track index the scan hands back, meant as the start index for the next node's scan.
  int32_t resume;
};

// Scans one node from track index `first`. The defaults give the pose path with no switch output;
// `matrixPath` turns on the rules that differ there. The object is null, so event records made
// through this helper name none.
Scan ScanNode(zvMotion* m, int32_t node, float frame, int32_t first = 0, bool matrixPath = false,
              int32_t* sw = nullptr) {
  Scan s;
  // Translation starts at -1 and the result fields at 0. The test tracks never yield -1, so a
  // component still at -1 was not written, which is a different outcome from being written as 0.
  s.ch = zvNodeChannels{{-1, -1, -1}, {7, 7, 7}, {0, 0, 0, 1}, {-2, -2, -2}, 0, 0, 0};
  s.resume = zvScanNodeTracks(&s.ch, sw, m, node, 0, first, frame, matrixPath, nullptr);
  return s;
}

TEST(Motion, ActiveWindowIncludesBothEnds) {
  // The single key lies at frame 0, outside the window of 5 to 8. Step keys hold their value, so
  // the window alone decides whether 3 is written.
  MotionTrackDesc t = KeyedTrack(kZvChanTransY, kZvKeyStep, 0, FloatKeys({{0, 3}}));
  t.firstActive = 5;
  t.lastActive = 8;
  MotionPtr m = LoadMotion(MotionOf({t}));
  struct {
    float frame;
    bool written;
  } cases[] = {{5, true}, {8, true}, {6.5f, true}, {8.01f, false}, {4.99f, false}};
  for (const auto& c : cases) {
    const Scan s = ScanNode(m.get(), 0, c.frame);
    EXPECT_EQ(s.ch.tRes, c.written ? 1 : 0) << "frame " << c.frame;
    EXPECT_EQ(s.ch.t[1], c.written ? 3 : -1) << "frame " << c.frame;
  }
}

TEST(Motion, TrackWrapAndClampRuleAtTheLastActiveFrame) {
  // The track loops over its own range 0..10 inside a motion of 0..100.
  MotionTrackDesc loop = KeyedTrack(kZvChanTransX, kZvKeyLinear, 0, FloatKeys({{0, 0}, {10, 10}}), 0, 10);
  // The active window is in motion frames and the range in track frames. Widening the window to
  // 100 lets frame 25 reach the track, where it wraps over 0..10 to 5 and so yields the value 5.
  loop.lastActive = 100;
  // A once-mode track: at its last active frame (its range end) only the
  // matrix path of a clamp motion evaluates it, clamped.
  MotionTrackDesc once = KeyedTrack(kZvChanTransY, kZvKeyLinear, 0, FloatKeys({{0, 0}, {10, 20}}), 0, 10);
  once.word1 = kZvKeyLinear | kZvPlayOnce;
  MotionTrackDesc none = KeyedTrack(kZvChanTransZ, kZvKeyLinear, 0, FloatKeys({{0, 1}}), 0, 10);
  none.word1 = kZvKeyLinear;  // no play mode: never evaluated
  MotionPtr m = LoadMotion(MotionOf({loop, once, none}, kZvPlayClamp));

  Scan s = ScanNode(m.get(), 0, 25);
  EXPECT_FLOAT_EQ(s.ch.t[0], 5);
  EXPECT_EQ(s.ch.t[2], -1);
  s = ScanNode(m.get(), 0, 10);
  EXPECT_EQ(s.ch.t[1], -1);  // once: 10 is outside
  // Same frame as the scan above, now on the matrix path: the once track is evaluated as if
  // clamped, so frame 10 stays 10 and gives the last key's 20. At frame 5 nothing special applies
  // and the value is 10.
  s = ScanNode(m.get(), 0, 10, 0, true);
  EXPECT_EQ(s.ch.t[1], 20);
  s = ScanNode(m.get(), 0, 5, 0, true);
  EXPECT_EQ(s.ch.t[1], 10);

  // Without the clamp play mode on the motion the rule does not apply.
  m->flags = kZvMotionNode | kZvPlayLoop;
  // The flags were changed in place after loading, and the scan reads them afresh. Frame, track
  // and path are as before, so the motion's play mode alone turns the result back to unwritten.
  s = ScanNode(m.get(), 0, 10, 0, true);
  EXPECT_EQ(s.ch.t[1], -1);
}

TEST(Motion, ScanResumesAtTheFirstTrackOfAHigherNode) {
  const auto k = FloatKeys({{0, 1}});
  // Tracks are sorted by node: 0, 0, 2, 2, 5. The scan relies on this order, because it stops at
  // the first track of a higher node and the caller continues from there.
  std::vector<MotionTrackDesc> t = {KeyedTrack(kZvChanTransX, kZvKeyStep, 0, k),
                                    KeyedTrack(kZvChanTransY, kZvKeyStep, 0, k),
                                    KeyedTrack(kZvChanTransX, kZvKeyStep, 2, k),
                                    KeyedTrack(kZvChanTransZ, kZvKeyStep, 2, k),
                                    KeyedTrack(kZvChanTransX, kZvKeyStep, 5, k)};
  t[3].word0 = 0;  // switched off: passed over
  MotionPtr m = LoadMotion(MotionOf(t));
  // From index 0, node 0 reads tracks 0 and 1, meets node 2 at track 2 and returns 2. Node 1 from
  // 2 stops at once and returns 2 again, so node 2 still finds its tracks. Node 9 runs off the end
  // and gets back its start index 0.
  struct {
    int32_t node, first, resume, tRes;
    float tx, tz;
  } cases[] = {
      {0, 0, 2, 1, 1, -1}, {1, 2, 2, 0, -1, -1}, {2, 2, 4, 1, 1, -1},
      {5, 4, 4, 1, 1, -1},  // the list ends: the start index comes back
      {3, 4, 4, 0, -1, -1}, {2, 0, 4, 1, 1, -1},  // tracks of lower nodes are passed over
      {9, 0, 0, 0, -1, -1},
  };
  for (const auto& c : cases) {
    const Scan s = ScanNode(m.get(), c.node, 1, c.first);
    EXPECT_EQ(s.resume, c.resume) << "node " << c.node << " from " << c.first;
    EXPECT_EQ(s.ch.tRes, c.tRes) << "node " << c.node;
    EXPECT_EQ(s.ch.t[0], c.tx) << "node " << c.node;
    EXPECT_EQ(s.ch.t[2], c.tz) << "node " << c.node;
  }
}

TEST(Motion, GroupsAreTriedRotationFirstAndLaterTracksOverwrite) {
  zvKeyScalar ang[1];
  ang[0].frame = 0;
  ang[0].value.i = 0x1234;
  std::vector<zvKeyQuat> q = {{0, {0, 0.6f, 0, 0.8f}}};
  std::vector<MotionTrackDesc> t = {
      KeyedTrack(kZvChanRotZ | kZvChanTransX, kZvKeyStep, 0, std::vector<zvKeyScalar>(ang, ang + 1)),
      KeyedTrack(kZvChanTransX, kZvKeyStep, 0, FloatKeys({{0, 1}})),
      KeyedTrack(kZvChanTransX, kZvKeyStep, 0, FloatKeys({{0, 2}})),
      KeyedTrack(kZvChanRotQuat, kZvKeySlerp, 0, q),
  };
  MotionPtr m = LoadMotion(MotionOf(t));
  const Scan s = ScanNode(m.get(), 0, 0);
  // The first track has both a rotation and a translation bit, but rotation is tried first and
  // claims it. Its key is therefore read as an integer angle.
  EXPECT_EQ(s.ch.angles[2], 0x1234);
  EXPECT_EQ(s.ch.t[0], 2);  // the later translation track wins
  EXPECT_EQ(s.ch.tRes, 1);
  // The results are bits joined together: 1 for the angle track and 2 for the quaternion. They are
  // not counts, which is why two translation tracks still leave tRes at 1.
  EXPECT_EQ(s.ch.rRes, 3);  // angle and quaternion tracks
  EXPECT_EQ(s.ch.q.y, 0.6f);
}

// Event tracks ----------------------------------------------------------------

std::vector<zvMotionEvent> g_events;
// Copies the record, so the tests can inspect it after the scan that built it has returned.
void Record(zvMotionEvent* e) { g_events.push_back(*e); }

TEST(Motion, EventTracksCallTheHandlerOnlyWhenOneIsSet) {
  float fv = 2.5f;
  uint32_t fbits;
  memcpy(&fbits, &fv, 4);
  std::vector<MotionTrackDesc> t = {
      KeyedTrack(kZvChanEventInt, kZvKeyStep, 1, WordKeys({{0, 7}, {50, 8}}), 0, 10),
      KeyedTrack(kZvChanEventFloat, kZvKeyLinear, 1, FloatKeys({{0, 0}, {10, 10}}), 0, 10),
      KeyedTrack(kZvChanEventInt, kZvKeyWindow, 2, WordKeys({{3, 42}}), 0, 10),
  };
  // Both tracks stay active up to frame 100 while looping over 0..10. That makes frame 12.5 reach
  // them as 2.5, so the reported frame and the evaluated frame can be told apart.
  t[0].lastActive = t[1].lastActive = 100;
  t[2].word1 = kZvKeyWindow | kZvPlayLoop;
  MotionPtr m = LoadMotion(MotionOf(t));
  g_events.clear();
  zvSetMotionEventHandler(nullptr);
  zvMotionEvent rec;
  // A byte pattern that survives only if the evaluator returns before filling in the record.
  memset(&rec, 0xAB, sizeof rec);
  EXPECT_EQ(zvEvalEventTrack(&rec, &m->tracks[0], 0), 0);
  EXPECT_EQ(rec.value, 0xABABABABu);  // nothing built
  ScanNode(m.get(), 1, 12);
  EXPECT_TRUE(g_events.empty());

  zvSetMotionEventHandler(Record);
  EXPECT_EQ(zvGetMotionEventHandler(), &Record);
  zvObject obj{};
  zvNodeChannels ch = {};
  // Called directly instead of through ScanNode, because this call must pass an object for the
  // records to name.
  zvScanNodeTracks(&ch, nullptr, m.get(), 1, 0, 0, 12.5f, false, &obj);
  ASSERT_EQ(g_events.size(), 2u);
  const zvMotionEvent& e = g_events[0];
  EXPECT_EQ(e.node, 1);
  EXPECT_EQ(e.frame, 12.5f);  // the node's frame, before the track's own wrap
  EXPECT_EQ(e.value, 7u);
  EXPECT_EQ(e.motion, m.get());
  EXPECT_EQ(e.track, 0);
  EXPECT_EQ(e.word0, kZvChanEventInt);
  EXPECT_EQ(e.word1, kZvKeyStep | kZvPlayLoop);
  EXPECT_EQ(e.object, &obj);
  EXPECT_EQ(g_events[1].track, 1);
  // A float event hands over the bits of its value in the integer field: the linear track rises
  // from 0 to 10 over ten frames, so track frame 2.5 gives 2.5.
  EXPECT_EQ(g_events[1].value, fbits);  // 2.5 at track frame 2.5
  // Event tracks report through the handler and leave the node's translation, rotation and scale
  // results at 0.
  EXPECT_EQ(ch.tRes | ch.rRes | ch.sRes, 0);

  // The window of a key at 3 is open from before it up to 3 + the frame step.
  struct {
    float frame;
    size_t calls;
  } win[] = {{2.5f, 1}, {3, 1}, {4, 1}, {4.01f, 0}};
  for (const auto& c : win) {
    g_events.clear();
    ScanNode(m.get(), 2, c.frame);
    ASSERT_EQ(g_events.size(), c.calls) << "frame " << c.frame;
    if (c.calls) {
      EXPECT_EQ(g_events[0].value, 42u);
    }
  }
  // The handler is global, so leaving it set would make later tests record events.
  zvSetMotionEventHandler(nullptr);
}

// Each evaluator takes only tracks of its own group. The keys of a foreign
// track have their own group's layout (or, when that group pairs nothing,
// were never checked): each key array here is a heap block of exactly its
// layout, compact ones at a 2-byte offset as the reader allows, so that a
// read by another layout runs past it or misaligned under the sanitizers.
TEST(Motion, EvaluatorsRefuseTracksOfAnotherGroup) {
  const uint32_t compact = kZvValueCompact;
  // The group that may read a track whose word has bits of several groups. The cases follow the
  // order rotation, translation, scale, event, switch: the first group present owns the track,
  // even if it has no evaluator for the format.
  enum Own { kRot, kTrans, kScale, kEvent, kSwitch, kNone };
  struct Case {
    const char* what;
    uint32_t word0, format;
    size_t keyBytes, offset;
    Own own;
  };
  const Case cases[] = {
      {"compact angle", kZvChanRotY | compact, kZvKeyLinear, 4, 2, kRot},
      {"compact angle, translation bit", kZvChanRotY | compact | kZvChanTransX, kZvKeyLinear, 4, 2, kRot},
      {"compact angle, scale bit", kZvChanRotY | compact | kZvChanScaleZ, kZvKeyHermite, 12, 0, kRot},
      {"compact angles, float event bit", kZvChanRotXYZ | compact | kZvChanEventFloat, kZvKeyStep, 8, 2, kRot},
      {"compact angles, integer event bit", kZvChanRotXYZ | compact | kZvChanEventInt, kZvKeyLinear, 8, 2, kRot},
      {"compact angle, switch bit", kZvChanRotX | compact | kZvChanSwitch, kZvKeyStep, 4, 2, kRot},
      {"two rotation bits (never checked), translation bit", 0x1800 | kZvChanTransY, kZvKeyBezier, 1, 0, kRot},
      {"translation xyz (unpaired), float event bit", kZvChanTransXYZ | kZvChanEventFloat, kZvKeyBezier, 1, 0,
       kTrans},
      {"translation x, scale bit", kZvChanTransX | kZvChanScaleX, kZvKeyStep, 8, 0, kTrans},
      {"scale xyz (unpaired), float event bit", kZvChanScaleXYZ | kZvChanEventFloat, kZvKeyHermite, 1, 0, kScale},
      {"scale y, switch bit", kZvChanScaleY | kZvChanSwitch, kZvKeyStep, 8, 0, kScale},
      {"integer event (unpaired), switch bit", kZvChanEventInt | kZvChanSwitch, kZvKeyBezier, 1, 0, kEvent},
      {"switch", kZvChanSwitch, kZvKeyStep, 8, 0, kSwitch},
      {"value type only", compact, kZvKeyStep, 1, 0, kNone},
  };
  zvSetMotionEventHandler(Record);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Exactly as long as the offset plus one key, so a read with a larger layout leaves the heap
    // block. Pairs that do not exist get a single byte, since no evaluator should touch their
    // keys.
    std::vector<uint8_t> block(c.offset + c.keyBytes, 0);
    zvMotionTrack t{};
    t.word0 = c.word0;
    t.word1 = c.format | kZvPlayLoop;
    t.keyCount = 1;
    t.keys = block.data() + c.offset;
    EXPECT_EQ(zvTrackKeySize(t.word0, t.word1) <= c.keyBytes, true);
    // Frames before, at and after the single key, so that no branch of the key search gets round
    // the refusal.
    for (float frame : {-5.0f, 0.0f, 3.5f}) {
      float v[3] = {kUnwritten, kUnwritten, kUnwritten};
      // The evaluator of the owning group is skipped below because it may rightly write. The
      // others must return 0 and leave these presets alone.
      if (c.own != kTrans) {
        EXPECT_EQ(zvEvalTranslationTrack(&t, frame, v), 0);
      }
      if (c.own != kScale) {
        EXPECT_EQ(zvEvalScaleTrack(&t, frame, v), 0);
      }
      EXPECT_TRUE(v[0] == kUnwritten && v[1] == kUnwritten && v[2] == kUnwritten);
      if (c.own != kRot) {
        zvAngle a[3] = {1, 2, 3};
        zvQuat q = {kUnwritten, 0, 0, 0};
        EXPECT_EQ(zvEvalRotationTrack(&t, frame, a, &q, 0), 0);
        EXPECT_TRUE(a[0] == 1 && a[1] == 2 && a[2] == 3 && q.x == kUnwritten);
      }
      if (c.own != kEvent) {
        zvMotionEvent rec;
        memset(&rec, 0xAB, sizeof rec);
        EXPECT_EQ(zvEvalEventTrack(&rec, &t, frame), 0);
        EXPECT_EQ(rec.value, 0xABABABABu);
      }
      if (c.own != kSwitch) {
        EXPECT_EQ(zvEvalSwitchTrack(&t, frame), 0);
      }
    }
  }
  // An event track of a format events do not pair still reports, with value 0.
  std::vector<uint8_t> one(8, 0xEE);
  zvMotionTrack ev{};
  ev.word0 = kZvChanEventInt;
  ev.word1 = kZvKeyBezier;
  ev.keyCount = 1;
  ev.keys = one.data();
  zvMotionEvent rec;
  memset(&rec, 0xAB, sizeof rec);
  // Relies on the handler set at the top, as without one no record is built. The key bytes are
  // 0xEE, so a value of 0 shows that the key was not read.
  EXPECT_EQ(zvEvalEventTrack(&rec, &ev, 0), 1);
  EXPECT_EQ(rec.value, 0u);
  zvSetMotionEventHandler(nullptr);
  g_events.clear();
}

// One node's matrix -----------------------------------------------------------

zvNode Node(float tx, float ty, float tz, uint32_t flags = 0) {
  // Cleared first, then the fields that must not be zero are set: a zero scale would flatten the
  // matrix, and the links need the explicit no-node value.
  zvNode n;
  memset(&n, 0, sizeof n);
  n.flags = flags;
  n.translation[0] = tx;
  n.translation[1] = ty;
  n.translation[2] = tz;
  n.scale[0] = n.scale[1] = n.scale[2] = 1;
  n.parent = n.firstChild = n.nextSibling = kZvNoNode;
  return n;
}

void ExpectMatNear(const zvMatrix& want, const zvMatrix& got, const char* what) {
  for (int i = 0; i < 16; i++) EXPECT_NEAR(want.m[i], got.m[i], 1e-5f) << what << " element " << i;
}

// Evaluates node 1 at frame 5, halfway through its tracks: x goes from 0 to 4 and gives 2, the z
// angle from 0 to 0x2000 gives 0x1000, and scale y is 3. Components without a track come from the
// node. Each case rebuilds the expected matrix by hand under one set of flags.
TEST(Motion, ApplyNodeMotionBuildsTranslationRotationScale) {
  zvKeyScalar rz[2];
  rz[0].frame = 0;
  rz[0].value.i = 0;
  rz[1].frame = 10;
  rz[1].value.i = 0x2000;
  std::vector<MotionTrackDesc> t = {
      KeyedTrack(kZvChanTransX, kZvKeyLinear, 1, FloatKeys({{0, 0}, {10, 4}})),
      KeyedTrack(kZvChanRotZ, kZvKeyLinear, 1, std::vector<zvKeyScalar>(rz, rz + 2)),
      KeyedTrack(kZvChanScaleY, kZvKeyStep, 1, FloatKeys({{0, 3}})),
      KeyedTrack(kZvChanTransX, kZvKeyStep, 2, FloatKeys({{0, 9}})),
  };
  MotionPtr m = LoadMotion(MotionOf(t));
  // The parent is both rotated and moved and the base is shifted by 100 in z, so that placing the
  // node relative to the wrong one of them changes the result.
  zvMatrix parent, base;
  zvMatRotX(&parent, 0x1000);
  parent.m[12] = 5;
  zvMatTrans(&base, 0, 0, 100);

  struct {
    const char* what;
    uint32_t flags;
    void (*expect)(zvMatrix* want, const zvMatrix& parent, const zvMatrix& base);
  } cases[] = {
      {"plain", 0,
       [](zvMatrix* w, const zvMatrix& p, const zvMatrix&) {
         zvMatMulTrans(w, &p, 2, 1, 0);  // x from the track, y from the node
         zvMatMulRotXYZ(w, w, 0x100, 0, 0x1000);
         zvMatMulScale(w, w, 1, 3, 1);
       }},
      {"flags 1, 2, 4 give way to tracks", 7,
       [](zvMatrix* w, const zvMatrix& p, const zvMatrix&) {
         // Expects the same matrix as the plain case. Each group has a track for at least one
         // component, so the flags drop nothing, and even the untracked y of 1 and x angle of
         // 0x100 still come from the node.
         zvMatMulTrans(w, &p, 2, 1, 0);
         zvMatMulRotXYZ(w, w, 0x100, 0, 0x1000);
         zvMatMulScale(w, w, 1, 3, 1);
       }},
      {"absolute translation 0x2000", 0x2000,
       [](zvMatrix* w, const zvMatrix& p, const zvMatrix& b) {
         *w = p;
         // The translation is taken in the base's space: x is 2 without the parent's 5, and z is
         // the node's 0 plus the base's 100. The parent's rotation still applies.
         w->m[12] = 2;
         w->m[13] = 1;
         w->m[14] = 100;
         zvMatMulRotXYZ(w, w, 0x100, 0, 0x1000);
         zvMatMulScale(w, w, 1, 3, 1);
         (void)b;
       }},
      {"base orientation 0x1000", 0x1000,
       [](zvMatrix* w, const zvMatrix& p, const zvMatrix&) {
         // The position is still worked out under the parent, and only then is the 3x3 part
         // replaced. Identity is the right replacement because the base is a pure translation.
         zvMatMulTrans(w, &p, 2, 1, 0);
         for (int c = 0; c < 3; c++)
           for (int r = 0; r < 3; r++) w->m[c * 4 + r] = c == r ? 1.0f : 0.0f;
         zvMatMulRotXYZ(w, w, 0x100, 0, 0x1000);
         zvMatMulScale(w, w, 1, 3, 1);
       }},
      {"order XZY", 0x100,
       [](zvMatrix* w, const zvMatrix& p, const zvMatrix&) {
         zvMatMulTrans(w, &p, 2, 1, 0);
         zvMatMulRotXZY(w, w, 0x100, 0, 0x1000);
         zvMatMulScale(w, w, 1, 3, 1);
       }},
  };
  for (const auto& c : cases) {
    zvNode n = Node(7, 1, 0, c.flags);
    n.rotation[0] = 0x100;
    // The call works in place: the matrix holds the parent on entry and the node's own matrix on
    // return.
    zvMatrix got = parent, want;
    // The scan stops at track 3, the first one for node 2, which is why every case expects 3 back.
    const int32_t resume = zvApplyNodeMotion(&got, nullptr, &base, &n, 1, m.get(), 0, 5);
    EXPECT_EQ(resume, 3) << c.what;
    c.expect(&want, parent, base);
    ExpectMatNear(want, got, c.what);
  }
}

TEST(Motion, ApplyNodeMotionRestFlagsQuaternionAndNormalise) {
  // Already of unit length, as 0.36 + 0.64 = 1, so the expected matrix can be built straight from
  // the key.
  std::vector<zvKeyQuat> q = {{0, {0, 0, 0.6f, 0.8f}}};
  zvKeyScalar ang[1];
  ang[0].frame = 0;
  ang[0].value.i = 0x3000;
  std::vector<MotionTrackDesc> t = {
      KeyedTrack(kZvChanRotX, kZvKeyStep, 0, std::vector<zvKeyScalar>(ang, ang + 1)),
      KeyedTrack(kZvChanRotQuat, kZvKeyStep, 0, q),
      KeyedTrack(kZvChanRotX, kZvKeyStep, 0, std::vector<zvKeyScalar>(ang, ang + 1)),
  };
  MotionPtr m = LoadMotion(MotionOf(t));
  MotionPtr empty = LoadMotion(MotionOf({}));

  // A quaternion track wins over angle tracks before and after it.
  zvNode n = Node(0, 0, 0);
  zvMatrix got, want;
  zvMatIdentity(&got);
  zvApplyNodeMotion(&got, nullptr, nullptr, &n, 0, m.get(), 0, 1);
  zvMatFromQuat(&want, &q[0].q);
  ExpectMatNear(want, got, "quaternion");

  // Without tracks, flags 1, 2 and 4 drop the rest translation, rotation and scale.
  zvNode r = Node(1, 2, 3, 7);
  r.rotation[2] = 0x2000;
  r.scale[0] = 5;
  // Reset before every call, since the function multiplies onto whatever the matrix already holds.
  zvMatIdentity(&got);
  zvApplyNodeMotion(&got, nullptr, nullptr, &r, 0, empty.get(), 0, 1);
  zvMatIdentity(&want);
  ExpectMatNear(want, got, "flags 1, 2, 4");

  // Aim nodes keep only the rest angle about x.
  zvNode aim = Node(0, 0, 0, kZvNodeAim);
  aim.rotation[0] = 0x800;
  aim.rotation[1] = 0x1000;
  aim.rotation[2] = 0x2000;
  zvMatIdentity(&got);
  zvApplyNodeMotion(&got, nullptr, nullptr, &aim, 0, empty.get(), 0, 1);
  zvMatRotX(&want, 0x800);
  ExpectMatNear(want, got, "aim rest angles");

  // 0x40000 and 0x100000 normalise columns 0 and 2 of a scaled parent.
  zvNode norm = Node(0, 0, 0, 0x40000 | 0x100000);
  // The three column lengths differ, so the expected 1, 3, 1 shows that columns 0 and 2 were
  // normalised and column 1 was left alone.
  zvMatScale(&got, 2, 3, 4);
  zvApplyNodeMotion(&got, nullptr, nullptr, &norm, 0, empty.get(), 0, 1);
  zvMatScale(&want, 1, 3, 1);
  ExpectMatNear(want, got, "normalise");
}

TEST(Motion, SwitchTracksOnlyOnTheMatrixPath) {
  std::vector<MotionTrackDesc> t = {
      KeyedTrack(kZvChanSwitch, kZvKeyStep, 0, WordKeys({{0, 0}, {10, 1}})),
      KeyedTrack(kZvChanSwitch, kZvKeyLinear, 1, WordKeys({{0, 5}, {10, 6}})),
  };
  MotionPtr m = LoadMotion(MotionOf(t));
  zvNode n = Node(0, 0, 0);
  struct {
    int32_t node;
    float frame;
    int32_t sw;
  } cases[] = {{0, 9.99f, 0}, {0, 10, 1}, {0, 10.5f, 1}, {0, 50, 1}, {1, 50, 0}};
  for (const auto& c : cases) {
    zvMatrix mat;
    zvMatIdentity(&mat);
    // Neither 0 nor 1, so the expected 0 for node 1 proves that the matrix path writes the switch
    // even when the node's only switch track is linear and does not count.
    int32_t sw = -1;
    zvApplyNodeMotion(&mat, &sw, nullptr, &n, c.node, m.get(), 0, c.frame);
    EXPECT_EQ(sw, c.sw) << "node " << c.node << " frame " << c.frame;
  }
  int32_t sw = -1;
  ScanNode(m.get(), 0, 50, 0, false, &sw);
  EXPECT_EQ(sw, -1);  // the pose path has no switches
}

TEST(Motion, DemoMotionFilesLoad) {
  // Loads the motion files stored on disk rather than bytes built in memory, so these files must
  // stay readable by the current reader.
  for (const char* rel : {kDemoChainMotionPath, kDemoBoxIdleMotionPath}) {
    const std::string path = std::string(DINO_DEMO_ROOT) + rel;
    FILE* f = fopen(path.c_str(), "rb");
    // Stops the test with the path in the message when a file is missing, before fread would be
    // given a null stream.
    ASSERT_NE(f, nullptr) << path;
    std::vector<uint8_t> bytes;
    uint8_t buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    zvMotion* m = nullptr;
    ASSERT_EQ(LocateMotionChunk(&m, bytes.data(), bytes.size(), path.c_str()), 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->flags, kZvMotionNode | kZvPlayLoop) << rel;
    EXPECT_GT(m->trackCount, 1) << rel;
    free(m);
  }
}

}  // namespace
