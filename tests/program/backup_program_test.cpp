// The bookkeeping and settings records of the real program over the
// simulated board's backing files: they survive a restart, and a kill in
// the middle of the program's writes leaves a record the next start takes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cabinet/bookkeeping.h"
#include "cabinet/servicelib/tq_backup.h"
#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

constexpr long kPrimary = 0xC000, kMirror = 0xD000;

struct PrivateRoot : PrivateDataRoot {
  std::string sram = StateFile("sram.bin"), eeprom = StateFile("eeprom.bin");
};

bool ReadAt(const std::string& path, long offset, void* out, size_t n) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = fseek(f, offset, SEEK_SET) == 0 && fread(out, 1, n, f) == n;
  fclose(f);
  return ok;
}

bool WriteAt(const std::string& path, long offset, const void* in, size_t n) {
  FILE* f = fopen(path.c_str(), "r+b");
  if (!f) return false;
  bool ok = fseek(f, offset, SEEK_SET) == 0 && fwrite(in, 1, n, f) == n;
  fclose(f);
  return ok;
}

bool Valid(const BookkeepingRecord& r) {
  return r.crc == tqBackupCrc32(reinterpret_cast<const uint8_t*>(&r) + 4, sizeof r - 4) &&
         strcmp(r.id, "T_ROVA") == 0;
}

// The record the next start would take: the primary when valid, else the mirror.
bool StoredRecord(const std::string& sram, BookkeepingRecord* out) {
  if (ReadAt(sram, kPrimary, out, sizeof *out) && Valid(*out)) return true;
  return ReadAt(sram, kMirror, out, sizeof *out) && Valid(*out);
}

ProgramResult RunDino(const PrivateRoot& p, const std::string& script_text, const char* name, int timeout_ms,
                  const std::function<void(pid_t, const std::string&)>& during = {}) {
  std::string script = WriteTempFile(name, script_text);
  ProgramResult r = RunProgram({"--data-root", p.root, "--input-script", script}, timeout_ms, during);
  remove(script.c_str());
  return r;
}

TEST(BackupProgram, BookkeepingSurvivesRestartsAndAKillDuringTheWrites) {
  PrivateRoot p;
  ASSERT_FALSE(p.dir.empty());

  // First start on blank storage: default rankings and factory settings
  // are written.
  ProgramResult r1 = RunDino(p, "150 tap test\n", "backup1.txt", kProgramTimeoutMs);
  ASSERT_TRUE(r1.exited) << r1.output;
  ASSERT_EQ(r1.status, 0) << r1.output;
  BookkeepingRecord rec;
  ASSERT_TRUE(StoredRecord(p.sram, &rec));
  EXPECT_STREQ(rec.table[1][0].name, "DIN");
  uint8_t settings[0x200];
  ASSERT_TRUE(ReadAt(p.eeprom, 0x1000, settings, sizeof settings));
  EXPECT_STREQ(reinterpret_cast<char*>(settings + 4), "T_ROVA");
  EXPECT_EQ(settings[20 + 3], 3);  // factory lives

  // Counts and a player's row as an earlier run would have left them.
  rec.stats.word[kStatGames] = 7;
  rec.stats.word[kStatLongestPlay] = 123;
  memcpy(rec.table[1][0].name, "KEP", 4);
  rec.table[1][0].used = 1;
  rec.table[1][0].score = 900000;
  rec.crc = tqBackupCrc32(reinterpret_cast<uint8_t*>(&rec) + 4, sizeof rec - 4);
  ASSERT_TRUE(WriteAt(p.sram, kPrimary, &rec, sizeof rec));
  ASSERT_TRUE(WriteAt(p.sram, kMirror, &rec, sizeof rec));
  uint32_t total_before = rec.stats.word[kStatTotalTime];

  ProgramResult r2 = RunDino(p, "150 tap test\n", "backup2.txt", kProgramTimeoutMs);
  ASSERT_TRUE(r2.exited) << r2.output;
  ASSERT_EQ(r2.status, 0) << r2.output;
  ASSERT_TRUE(StoredRecord(p.sram, &rec));
  EXPECT_EQ(rec.stats.word[kStatGames], 7u);
  EXPECT_EQ(rec.stats.word[kStatLongestPlay], 123u);
  EXPECT_STREQ(rec.table[1][0].name, "KEP");
  EXPECT_GE(rec.stats.word[kStatTotalTime], total_before);

  // Killed while it writes the record every frame: whichever copy the kill
  // left broken, the other holds the counts.
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    // Counted from the first phase: by then the game writes every frame.
    int polls = 0;
    ProgramResult r3 = RunDino(p, "100000 tap test\n", "backup3.txt", kProgramTimeoutMs,
                               [&](pid_t pid, const std::string& out) {
                                 if (out.find("Phase: 1") == std::string::npos) return;
                                 if (++polls == 1 + 7 * attempt) kill(pid, SIGKILL);
                               });
    EXPECT_FALSE(r3.exited) << r3.status << "\n" << r3.output.substr(r3.output.size() > 3000 ? r3.output.size() - 3000 : 0);
    ASSERT_TRUE(StoredRecord(p.sram, &rec));
    EXPECT_EQ(rec.stats.word[kStatGames], 7u);
    EXPECT_STREQ(rec.table[1][0].name, "KEP");
  }
  ProgramResult r4 = RunDino(p, "60 tap test\n", "backup4.txt", kProgramTimeoutMs);
  ASSERT_TRUE(r4.exited) << r4.output;
  EXPECT_EQ(r4.status, 0) << r4.output;
  EXPECT_EQ(r4.output.find("bookkeeping record unreadable"), std::string::npos) << r4.output;
  BookkeepingRecord primary, mirror;
  ASSERT_TRUE(ReadAt(p.sram, kPrimary, &primary, sizeof primary));
  ASSERT_TRUE(ReadAt(p.sram, kMirror, &mirror, sizeof mirror));
  EXPECT_TRUE(Valid(primary));
  EXPECT_TRUE(Valid(mirror));
  EXPECT_EQ(primary.stats.word[kStatGames], 7u);
}

// The cabinet's own static record comes with the simulated EEPROM: the
// first start repairs the records the game keeps, once, and the second
// finds every record whole.
TEST(BackupProgram, AFreshCabinetSaysBrokenOnlyOnItsFirstStart) {
  PrivateRoot p;
  ASSERT_FALSE(p.dir.empty());
  ProgramResult first = RunDino(p, "30 tap test\n", "fresh1.txt", kProgramTimeoutMs);
  ASSERT_TRUE(first.exited) << first.output;
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("ArcadeInit: TQ_SYSDATA_CREDIT broken."), std::string::npos) << first.output;
  EXPECT_EQ(first.output.find("TQ_SYSDATA_STATIC broken"), std::string::npos) << first.output;

  ProgramResult second = RunDino(p, "30 tap test\n", "fresh2.txt", kProgramTimeoutMs);
  ASSERT_TRUE(second.exited) << second.output;
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(second.output.find("broken"), std::string::npos) << second.output;
  EXPECT_EQ(second.output.find("unreadable"), std::string::npos) << second.output;
}

}  // namespace
