// The one switch parser of the archivers' command lines, over a table of
// its own, and the usage lines it makes of a table.
#include <gtest/gtest.h>

#include "programs/archivers/switches.h"

namespace pc::archivers {
namespace {

struct Seen {
  std::string order;  // the handlers that ran, in order
};

constexpr SwitchRow<Seen> kRows[] = {
    {"o", [](Seen& s) { s.order += "o"; }, "overwrite"},
    {"e", [](Seen& s) { s.order += "e"; }, ""},
    {"e0", [](Seen& s) { s.order += "e0"; }, "store only"},
    {"ex", [](Seen& s) { s.order += "ex"; }, "best"},
    {"+", [](Seen& s) { s.order += "+"; }, ""},
};

TEST(ParseSwitches, EachSwitchRunsItsRowAndTheOtherWordsStayInOrder) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string order;               // the rows that ran
    std::vector<std::string> words;  // what is no switch
    std::string unknown;
  } cases[] = {
      {{"-o", "a.zip", "out\\"}, true, "o", {"a.zip", "out\\"}, ""},
      {{"/O", "a.zip"}, true, "o", {"a.zip"}, ""},    // either switch character, either case
      {{"-oex"}, true, "oex", {}, ""},                // several behind one "-"
      {{"-e0", "-e", "-eX"}, true, "e0eex", {}, ""},  // the longest letters that match
      {{"-e9"}, false, "e", {}, "-e9"},               // "e", then an unknown 9
      {{"/+", "-", "x"}, true, "+", {"-", "x"}, ""},  // a lone "-" is a word
      {{"a", "-q", "b"}, false, "", {"a"}, "-q"},
  };
  for (const Case& c : cases) {
    Seen seen;
    std::vector<std::string> words;
    std::string unknown;
    EXPECT_EQ(ParseSwitches<Seen>(c.args, kRows, seen, words, unknown), c.ok) << ::testing::PrintToString(c.args);
    EXPECT_EQ(seen.order, c.order) << ::testing::PrintToString(c.args);
    EXPECT_EQ(words, c.words) << ::testing::PrintToString(c.args);
    EXPECT_EQ(unknown, c.unknown) << ::testing::PrintToString(c.args);
  }
}

TEST(ParseSwitches, TheUsageLinesAreTheRowsThatHaveHelp) {
  EXPECT_EQ(SwitchHelp<Seen>(kRows, '/'),
            "  /o   overwrite\r\n"
            "  /e0  store only\r\n"
            "  /ex  best\r\n");
}

}  // namespace
}  // namespace pc::archivers
