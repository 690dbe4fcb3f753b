/*
 * Checks duplicated backup records on a simulated SRAM and EEPROM: CRC and id, address limits,
 * repair, device errors, restarts and writes cut short. Most tests write a primary and its mirror
 * through the library, damage the medium or make it fail through the simulator, then read back
 * through the library and compare. Writing stamps the CRC and id into the caller's buffer, so
 * expected contents are taken after the write or after tqBackupRecordSetup. The fixture brings up
 * the core, then the EEPROM, then the backup layer; the two CRC tests work on memory images and
 * need only tqBackupInit.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "cabinet/servicelib/bc_link.h"
#include "cabinet/servicelib/tq_backup.h"
#include "cabinet/servicelib/tq_eeprom.h"
#include "platform/sim_baseboard.h"
#include "platform/sim_eeprom.h"
#include "sim_fixture.h"

namespace {
// Records point at entries of the library's device table, so comparing pointers tells which device
// a record is on, as Corrupt does.
const TQ_BACKUP_DEVICE* Dev(int i) { return &tqBackupDeviceTable[i]; }

// A bookkeeping-sized record pair in the SRAM and a settings-sized one in
// the EEPROM, both with CRC and unique id.
const TQ_BACKUP_RECORD kSramPair[2] = {
    {Dev(TQ_BACKUP_DEVICE_SRAM_256K), 0xC000, 0x1000, 1, 1, "T_ROVA"},
    {Dev(TQ_BACKUP_DEVICE_SRAM_256K), 0xD000, 0x1000, 1, 1, "T_ROVA"},
};
// In both pairs entry 0 is the primary and entry 1 the mirror, which starts right where the
// primary ends (0x1000 + 0x200 = 0x1200). The interrupted-write test relies on this when it treats
// the pair as one range.
const TQ_BACKUP_RECORD kEepromPair[2] = {
    {Dev(TQ_BACKUP_DEVICE_EEPROM), 0x1000, 0x200, 1, 1, "T_ROVA"},
    {Dev(TQ_BACKUP_DEVICE_EEPROM), 0x1200, 0x200, 1, 1, "T_ROVA"},
};

// Two patterns with different seeds differ in every byte, because the difference of the seeds
// carries through unchanged. Stale or mixed contents therefore cannot pass for the expected ones.
std::vector<uint8_t> Pattern(uint32_t size, uint8_t seed) {
  std::vector<uint8_t> v(size);
  for (uint32_t i = 0; i < size; i++) v[i] = static_cast<uint8_t>(seed + i * 7);
  return v;
}

std::vector<uint8_t> SramBytes() {
  std::vector<uint8_t> v(kSimSramSize);
  EXPECT_TRUE(SimSramPeek(0, v.data(), v.size()));
  return v;
}

// Changes a byte behind the library's back, so the stored CRC no longer fits. XOR with a nonzero
// value changes the byte whatever it held. A failed ASSERT here leaves only this helper, not the
// calling test.
void Corrupt(const TQ_BACKUP_RECORD& r, uint32_t offset) {
  uint8_t b;
  bool sram = r.device != Dev(TQ_BACKUP_DEVICE_EEPROM);
  ASSERT_TRUE(sram ? SimSramPeek(r.StartAdr + offset, &b, 1) : SimEepromPeek(r.StartAdr + offset, &b, 1));
  b ^= 0x5A;
  ASSERT_TRUE(sram ? SimSramPoke(r.StartAdr + offset, &b, 1) : SimEepromPoke(r.StartAdr + offset, &b, 1));
}

class BackupTest : public SimBoardTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, then the layers from the bottom up. A failed ASSERT in SetUp
    // keeps the test body from running.
    SimBoardTest::SetUp();
    StartCore();
    ASSERT_EQ(tqEepromInit(), 0);
    ASSERT_EQ(tqBackupInit(), 0);
  }
};
}  // namespace

TEST(BackupCrc, CheckValueAndStoredComplement) {
  tqBackupInit();
  const char* text = "123456789";
  // The common CRC-32 of the check string is 0xCBF43926; records keep its
  // complement since the final inversion is left out.
  EXPECT_EQ(tqBackupCrc32(text, 9), 0x340BC6D9u);
  // 4 bytes for the CRC and 9 for the text. The record has its id switched off, so nothing is
  // stamped over the text and the stored CRC covers exactly the check string.
  uint8_t image[13];
  memcpy(image + 4, text, 9);
  TQ_BACKUP_RECORD rec = {Dev(TQ_BACKUP_DEVICE_EEPROM), 0, sizeof image, 1, 0, ""};
  ASSERT_EQ(tqBackupRecordSetup(&rec, image), 0);
  uint32_t stored;
  memcpy(&stored, image, 4);
  EXPECT_EQ(stored, 0x340BC6D9u);
  // Ties the two constants together: the complement of 0xCBF43926 is 0x340BC6D9.
  EXPECT_EQ(stored, ~0xCBF43926u);
  tqBackupExit();
}

TEST(BackupCrc, CheckValidReportsCrcAndIdMismatch) {
  tqBackupInit();
  TQ_BACKUP_RECORD rec = {Dev(TQ_BACKUP_DEVICE_EEPROM), 0, 64, 1, 1, "T_ROVA"};
  struct Case {
    const char* name;
    bool break_crc;
    bool other_id;
    int expected;
  };
  const Case cases[] = {
      {"intact", false, false, 0},
      {"crc", true, false, TQ_BACKUP_ERR_CRC},
      {"id", false, true, TQ_BACKUP_ERR_ID},
      {"both: the id error wins", true, true, TQ_BACKUP_ERR_ID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> img = Pattern(64, 3);
    TQ_BACKUP_RECORD writer = rec;
    // The six bytes include the terminating zero. The image then carries a correct CRC over a
    // foreign id, so only the id check can fail.
    if (c.other_id) memcpy(writer.UniqId, "OTHER", 6);
    ASSERT_EQ(tqBackupRecordSetup(&writer, img.data()), 0);
    // The id takes 8 bytes straight after the 4-byte CRC, replacing the pattern there.
    EXPECT_EQ(memcmp(img.data() + 4, writer.UniqId, 8), 0);
    // Byte 40 lies beyond the CRC and id, so this breaks the CRC without touching the id.
    if (c.break_crc) img[40] ^= 1;
    // Checked against rec, not writer: the reader expects its own id.
    EXPECT_EQ(tqBackupRecordCheckValid(&rec, img.data()), c.expected);
  }
  tqBackupExit();
}

TEST_F(BackupTest, AddressChecksRejectOverrunMisalignmentAndWrap) {
  struct Case {
    int device;
    uint32_t start, length;
    bool valid;
  };
  // In 32 bits 0xFFFFF000 + 0x2000 comes to 0x1000 and 0xFFFFFFFF + 2 to 1, so a check of the
  // wrapped end alone would let both through. The EEPROM accepts an odd start and a length of 1,
  // unlike the SRAM.
  const Case cases[] = {
      {TQ_BACKUP_DEVICE_SRAM_256K, 0xC000, 0x1000, true},
      {TQ_BACKUP_DEVICE_SRAM_256K, 0xC000, 0x1001, false},      // length misaligned
      {TQ_BACKUP_DEVICE_SRAM_256K, 0xC002, 0x1000, false},      // start misaligned
      {TQ_BACKUP_DEVICE_SRAM_256K, 0x3F000, 0x1000, true},      // ends at the device end
      {TQ_BACKUP_DEVICE_SRAM_256K, 0x3F004, 0x1000, false},     // one word past it
      {TQ_BACKUP_DEVICE_SRAM_256K, 0xFFFFF000, 0x2000, false},  // wraps past 4 GB
      {TQ_BACKUP_DEVICE_SRAM, 0x100000, 0x100000, true},
      {TQ_BACKUP_DEVICE_EEPROM, 0x1FFF, 1, true},
      {TQ_BACKUP_DEVICE_EEPROM, 0xFFFFFFFF, 2, false},
      {3, 0, 4, false},  // unused entry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.device << " " << std::hex << c.start << "+" << c.length);
    EXPECT_EQ(tqBackupAddressValid(Dev(c.device), c.start, c.length), c.valid);
  }
  // Larger than the odd length 0x1001 asked for below, so the buffer would hold even a read that
  // was wrongly accepted.
  uint8_t buf[0x1004];
  EXPECT_EQ(tqBackupRead(Dev(2), 0xC000, buf, 0x1001), TQ_BACKUP_ERR_RANGE);
  EXPECT_EQ(tqBackupRead(Dev(0), 0, buf, 4), TQ_BACKUP_ERR_NOFUNC);
  EXPECT_EQ(tqBackupRead(nullptr, 0, buf, 4), TQ_BACKUP_ERR_ARG);
  TQ_BACKUP_RECORD odd = {Dev(2), 0xC000, 0x1001, 1, 1, "T_ROVA"};
  // The record read must apply the same range check as the plain read.
  EXPECT_EQ(tqBackupRecordRead(&odd, buf), TQ_BACKUP_ERR_RANGE);
}

TEST_F(BackupTest, ReadDupRepairsEitherCopyFromTheOther) {
  for (const TQ_BACKUP_RECORD* pair : {kSramPair, kEepromPair}) {
    for (int broken = 0; broken < 2; broken++) {
      SCOPED_TRACE(testing::Message() << (pair == kSramPair ? "sram" : "eeprom") << " broken copy " << broken);
      uint32_t size = pair[0].Size;
      // The seed is 1 in the first round and 12 in the second, so a record left from the round
      // before cannot satisfy the compare.
      std::vector<uint8_t> rec = Pattern(size, static_cast<uint8_t>(broken * 11 + 1));
      ASSERT_EQ(tqBackupRecordWriteDup(rec.data(), pair), 0);
      // Copied after the write, since that has put the CRC and id into rec.
      std::vector<uint8_t> written = rec;
      Corrupt(pair[broken], size / 2);
      std::vector<uint8_t> copy(size);
      // Shows that the damage is noticed at all; without this the repair checks below could pass
      // on an intact copy.
      EXPECT_NE(tqBackupRecordRead(&pair[broken], copy.data()), 0);

      std::vector<uint8_t> out(size, 0);
      ASSERT_EQ(tqBackupRecordReadDup(pair, out.data()), 0);
      EXPECT_EQ(out, written);
      for (int i = 0; i < 2; i++) {
        // Reading each copy by itself proves that the broken one was rewritten; ReadDup succeeding
        // shows only that one copy was good.
        ASSERT_EQ(tqBackupRecordRead(&pair[i], copy.data()), 0) << "copy " << i << " not repaired";
        EXPECT_EQ(copy, written);
      }
    }
  }
}

TEST_F(BackupTest, BrokenPairsAndForeignIds) {
  std::vector<uint8_t> rec = Pattern(0x1000, 9), out(0x1000);
  ASSERT_EQ(tqBackupRecordWriteDup(rec.data(), kSramPair), 0);
  Corrupt(kSramPair[0], 100);
  Corrupt(kSramPair[1], 200);
  // The copies are damaged at different offsets, yet no record is pieced together from them: each
  // must be valid as a whole.
  EXPECT_EQ(tqBackupRecordReadDup(kSramPair, out.data()), TQ_BACKUP_ERR_CRC);

  // A primary written under another id: the plain read takes the mirror,
  // the game read refuses it so the caller resets the record.
  ASSERT_EQ(tqBackupRecordWriteDup(rec.data(), kSramPair), 0);
  TQ_BACKUP_RECORD foreign = kSramPair[0];
  memcpy(foreign.UniqId, "OTHER", 6);
  std::vector<uint8_t> other = Pattern(0x1000, 50);
  // Replaces only the primary, with a valid CRC under the other id; the mirror still holds rec.
  ASSERT_EQ(tqBackupRecordWrite(other.data(), &foreign), 0);
  // Must come before the ReadDup, which can write the mirror's record back over a bad primary.
  EXPECT_EQ(tqBackupRecordReadGame(kSramPair, out.data()), TQ_BACKUP_ERR_ID);
  ASSERT_EQ(tqBackupRecordReadDup(kSramPair, out.data()), 0);
  EXPECT_EQ(out, rec);
}

TEST_F(BackupTest, SramFailuresAreReportedAndStopTheWrite) {
  std::vector<uint8_t> old_rec = Pattern(0x1000, 1), new_rec = Pattern(0x1000, 2), out(0x1000);
  ASSERT_EQ(tqBackupRecordWriteDup(old_rec.data(), kSramPair), 0);
  std::vector<uint8_t> before = SramBytes();

  // The link refuses the transfer: the library says so instead of
  // returning the length.
  SimBaseboardFailSram(1);
  EXPECT_EQ(bcSramWrite(0xC000, new_rec.data(), 0x1000), -1);

  // A mirror write that fails is reported, and the primary is left alone.
  SimBaseboardFailSram(1);
  EXPECT_EQ(tqBackupRecordWriteDup(new_rec.data(), kSramPair), TQ_BACKUP_ERR_SRAM);
  // One failure is enough to leave the whole SRAM unchanged, which shows that the mirror is
  // written first and the primary only after it succeeded. That order keeps one whole copy at
  // every moment.
  EXPECT_EQ(SramBytes(), before);

  // A failing primary write after a good mirror write is reported too.
  SimBaseboardFailSram(0);
  ASSERT_EQ(tqBackupRecordWrite(new_rec.data(), &kSramPair[1]), 0);
  // -1 keeps the transfers failing until 0 is set, while 1 above fails a single one.
  SimBaseboardFailSram(-1);
  EXPECT_EQ(tqBackupRecordWrite(new_rec.data(), &kSramPair[0]), TQ_BACKUP_ERR_SRAM);
  SimBaseboardFailSram(0);

  // A device error on the primary read: the record comes from its mirror,
  // and nothing is written back over a primary that could not be read.
  ASSERT_EQ(tqBackupRecordWriteDup(old_rec.data(), kSramPair), 0);
  // Cleared so that the counts below cover the ReadDup alone.
  SimBaseboardClearStats();
  SimBaseboardFailSram(1);
  EXPECT_EQ(tqBackupRecordReadDup(kSramPair, out.data()), 0);
  EXPECT_EQ(out, old_rec);
  SimBaseboardStats st = SimBaseboardGetStats();
  EXPECT_GT(st.sram_read_requests, 1) << "the mirror was read";
  EXPECT_EQ(st.sram_write_requests, 0);
  // With both unreadable, the primary's device error.
  SimBaseboardFailSram(-1);
  EXPECT_EQ(tqBackupRecordReadDup(kSramPair, out.data()), TQ_BACKUP_ERR_SRAM);
  SimBaseboardFailSram(0);
}

TEST_F(BackupTest, EepromErrorsCountAsDeviceErrors) {
  std::vector<uint8_t> rec = Pattern(0x200, 4), out(0x200);
  ASSERT_EQ(tqBackupRecordWriteDup(rec.data(), kEepromPair), 0);
  // Both copies, 2 * 0x200 bytes, so the compare at the end covers primary and mirror.
  uint8_t before[0x400];
  ASSERT_TRUE(SimEepromPeek(0x1000, before, sizeof before));
  SimEepromNak(-1);
  // Only the sign is checked: any negative code counts as a reported device error.
  EXPECT_LT(tqBackupRecordWriteDup(Pattern(0x200, 5).data(), kEepromPair), 0);
  EXPECT_LT(tqBackupRecordReadDup(kEepromPair, out.data()), 0);
  SimEepromNak(0);
  uint8_t after[0x400];
  ASSERT_TRUE(SimEepromPeek(0x1000, after, sizeof after));
  // The refused write must have changed neither copy.
  EXPECT_EQ(memcmp(before, after, sizeof before), 0);
}

TEST_F(BackupTest, RecordsSurviveARestart) {
  std::vector<uint8_t> sram_rec = Pattern(0x1000, 21), ee_rec = Pattern(0x200, 22);
  ASSERT_EQ(tqBackupRecordWriteDup(sram_rec.data(), kSramPair), 0);
  ASSERT_EQ(tqBackupRecordWriteDup(ee_rec.data(), kEepromPair), 0);
  // Shut down in the reverse order of the start, then bring everything up again as SetUp does.
  tqBackupExit();
  tqEepromExit();
  tqLibExit();
  SimDevicesReset();  // the program ends; the files stay
  StartCore();
  ASSERT_EQ(tqEepromInit(), 0);
  ASSERT_EQ(tqBackupInit(), 0);
  std::vector<uint8_t> out(0x1000), ee_out(0x200);
  ASSERT_EQ(tqBackupRecordReadDup(kSramPair, out.data()), 0);
  EXPECT_EQ(out, sram_rec);
  ASSERT_EQ(tqBackupRecordReadDup(kEepromPair, ee_out.data()), 0);
  EXPECT_EQ(ee_out, ee_rec);
}

// The process dies part-way through a duplicated write, at every chunk edge
// and inside chunks. The next start must read the old or the new record,
// never garbage, and no byte outside the pair may change.
TEST_F(BackupTest, InterruptedWriteLeavesOldOrNewRecord) {
  struct Medium {
    const char* name;
    const TQ_BACKUP_RECORD* pair;
    // Bytes written before the process dies, counted over both copies. For the SRAM, cuts below
    // 4096 fall in the first copy written, 4096 falls between the two and 8192 is the whole pair;
    // for the EEPROM the same points are 512 and 1024.
    std::vector<long> cuts;
  };
  const Medium media[] = {
      {"sram", kSramPair, {0, 1, 4, 512, 1023, 1024, 1028, 2048, 3072, 4092, 4096, 4100, 5120, 6144, 7168, 8188, 8192}},
      {"eeprom", kEepromPair, {0, 1, 15, 16, 17, 255, 256, 511, 512, 513, 768, 1023, 1024}},
  };
  for (const Medium& m : media) {
    uint32_t size = m.pair[0].Size;
    std::vector<uint8_t> old_rec = Pattern(size, 0x10), new_rec = Pattern(size, 0x80);
    for (long cut : m.cuts) {
      SCOPED_TRACE(testing::Message() << m.name << " cut after " << cut << " bytes");
      std::vector<uint8_t> tmp = old_rec;
      // Puts the old record back into both copies, since the previous cut may have left the new
      // one.
      ASSERT_EQ(tqBackupRecordWriteDup(tmp.data(), m.pair), 0);
      tmp = old_rec;
      ASSERT_EQ(tqBackupRecordSetup(&m.pair[0], tmp.data()), 0);
      // The old record as the medium holds it, with CRC and id; the plain pattern would differ in
      // those first bytes.
      std::vector<uint8_t> old_full = tmp;
      tmp = new_rec;
      ASSERT_EQ(tqBackupRecordSetup(&m.pair[0], tmp.data()), 0);
      std::vector<uint8_t> new_full = tmp;
      std::vector<uint8_t> sram_before = SramBytes();
      std::vector<uint8_t> ee_before(kSimEepromSize);
      ASSERT_TRUE(SimEepromPeek(0, ee_before.data(), ee_before.size()));

      // Otherwise the child inherits unwritten stdio output, which could then appear twice.
      fflush(nullptr);
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // Armed in the child only, so the parent's own reads and writes are not cut. The parent
        // later reads what the child wrote, so the simulated media must be shared between the two
        // processes.
        if (m.pair == kSramPair) SimBaseboardSetSramCrashAfter(cut);
        else SimEepromSetWriteCrashAfter(cut);
        std::vector<uint8_t> w = new_rec;
        int r = tqBackupRecordWriteDup(w.data(), m.pair);
        // _exit skips the exit handlers and test teardown, which belong to the parent.
        _exit(r == 0 ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      // The child's own code ends with 0 or 1, so 77 comes from the simulated crash. 0 means the
      // write finished before the cut, and 1, a write that returned an error, fails the test.
      ASSERT_TRUE(WEXITSTATUS(status) == 77 || WEXITSTATUS(status) == 0) << WEXITSTATUS(status);

      // Next start: read the pair back.
      std::vector<uint8_t> out(size);
      ASSERT_EQ(tqBackupRecordReadDup(m.pair, out.data()), 0);
      // The patterns differ in every byte, so a record mixed from old and new matches neither.
      EXPECT_TRUE(out == old_full || out == new_full);
      // A write that reported success must not read back as the old record.
      if (WEXITSTATUS(status) == 0) {
        EXPECT_EQ(out, new_full);
      }

      // Nothing outside the pair moved.
      std::vector<uint8_t> sram_after = SramBytes();
      std::vector<uint8_t> ee_after(kSimEepromSize);
      ASSERT_TRUE(SimEepromPeek(0, ee_after.data(), ee_after.size()));
      // From the start of the primary to the end of the mirror: 0xC000 to 0xE000 in the SRAM,
      // 0x1000 to 0x1400 in the EEPROM. Inside it the cut write and a repair by the ReadDup may
      // change bytes; the other medium must stay the same throughout.
      uint32_t lo = m.pair[0].StartAdr, hi = m.pair[1].StartAdr + size;
      if (m.pair == kSramPair) {
        EXPECT_EQ(ee_after, ee_before);
        EXPECT_TRUE(std::equal(sram_after.begin(), sram_after.begin() + lo, sram_before.begin()));
        EXPECT_TRUE(std::equal(sram_after.begin() + hi, sram_after.end(), sram_before.begin() + hi));
      } else {
        EXPECT_EQ(sram_after, sram_before);
        EXPECT_TRUE(std::equal(ee_after.begin(), ee_after.begin() + lo, ee_before.begin()));
        EXPECT_TRUE(std::equal(ee_after.begin() + hi, ee_after.end(), ee_before.begin() + hi));
      }
    }
  }
}
