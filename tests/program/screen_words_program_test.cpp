// What the screens say: the credit banners and prompts the program chose
// for the credit in hand, read back as the sheet sprites it drew and
// checked against what those sprites say.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"
#include "tools/lib/demo_art.h"

namespace {

// The credit sprites the program reports for a phase: one set per monitor.
struct PhaseSprites {
  std::set<int> screen[2];
};

PhaseSprites ReportedSprites(const std::string& output, int phase) {
  PhaseSprites out;
  std::istringstream lines(output);
  std::string line;
  const std::string head = "DrawCreditQueue: phase " + std::to_string(phase) + " screen ";
  while (std::getline(lines, line)) {
    if (line.compare(0, head.size(), head) != 0) continue;
    int screen = -1;
    if (sscanf(line.c_str() + head.size(), "%d", &screen) != 1 || screen < 0 || screen > 1) continue;
    const size_t list = line.find("sprites");
    if (list == std::string::npos) continue;
    std::istringstream numbers(line.substr(list + 7));
    for (int n; numbers >> n;) out.screen[screen].insert(n);
  }
  return out;
}

// One coin is one credit and a start takes one. The opening demo runs to
// its end and leads to the title when no coin comes; a coin during the logo
// leads there at once. Each case is a run of its own, so they run side by
// side.
struct CreditCase {
  const char* name;
  const char* script;
  int phase;
  const char* says;
};
const CreditCase kCreditCases[] = {
    {"TitleNoCredit", "1250 tap test\n", 3, "INSERT COIN"},
    {"TitleTwoCredits", "70 tap coin1\n80 tap coin1\n300 tap test\n", 3, "PRESS START"},
    // Player 1 has paid; player 2's prompt on the weapon select still has a
    // credit to offer, or none.
    {"WeaponSelectOneCreditLeft", "70 tap coin1\n80 tap coin1\n200 tap start1\n520 tap test\n", 9, "PRESS START"},
    {"WeaponSelectNoCreditLeft", "70 tap coin1\n200 tap start1\n520 tap test\n", 9, "INSERT COIN"},
};

void PrintTo(const CreditCase& c, std::ostream* out) { *out << c.name; }

class ScreenWordsProgram : public ::testing::TestWithParam<CreditCase> {};

TEST_P(ScreenWordsProgram, CreditBannersAndPromptsSayWhatTheCreditAllows) {
  const CreditCase& c = GetParam();
  PrivateDataRoot root;
  ASSERT_FALSE(root.root.empty());
  const std::string script = root.dir + "/script.txt";
  FILE* f = fopen(script.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs(c.script, f);
  fclose(f);
  ProgramResult r = RunProgram({"--data-root", root.root, "--seed", "5", "--input-script", script,
                                "--sound-fallback", "none", "--sound-clock", "frames"},
                               kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  const PhaseSprites drawn = ReportedSprites(r.output, c.phase);
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    ASSERT_FALSE(drawn.screen[s].empty()) << "no banner or prompt on the monitor\n" << r.output;
    for (int n : drawn.screen[s]) {
      const char* says = CreditSpriteCaption(n);
      ASSERT_NE(says, nullptr) << "sprite " << n;
      EXPECT_STREQ(says, c.says) << "sprite " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Credit, ScreenWordsProgram, ::testing::ValuesIn(kCreditCases),
                         [](const ::testing::TestParamInfo<CreditCase>& info) { return std::string(info.param.name); });

}  // namespace
