#include "ovr/print_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "settings/panes_testing.h"
#include "tests/kit/temp_dir.h"

namespace kvn::ovr {
namespace {

namespace fs = std::filesystem;
constexpr uint16_t kYes = 0x1579, kNo = 0x316E;

// Answers each wait with the next key and keeps the bottom rows it saw.
struct Answers {
  Answers(testkit::TestPc& pc, std::vector<uint16_t> keys) : keys_(std::move(keys)) {
    pc::headless::SetWaitHook([this, &pc] {
      bottom.push_back(pc.Row(kit::ScreenHeight()));
      if (next_ >= keys_.size()) return false;
      pc.Key(keys_[next_++]);
      return true;
    });
  }
  ~Answers() { pc::headless::SetWaitHook({}); }
  bool Saw(const std::string& text) const {
    for (const std::string& row : bottom)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> bottom;

 private:
  std::vector<uint16_t> keys_;
  size_t next_ = 0;
};

// A stand-in print spooler on PATH: `lp` that keeps what it is given in a
// file, or one that takes a little and goes away.
struct Spooler {
  std::string dir = testkit::MakeTempDir("kvn-lp");
  std::string out = dir + "/printed";
  explicit Spooler(const std::string& body = "") {
    std::string script = "#!/bin/sh\n" + (body.empty() ? "cat >> '" + out + "'\n" : body);
    FILE* f = std::fopen((dir + "/lp").c_str(), "w");
    std::fputs(script.c_str(), f);
    std::fclose(f);
    ::chmod((dir + "/lp").c_str(), 0755);
  }
  ~Spooler() { fs::remove_all(dir); }
  std::string Printed() const {
    std::string s;
    if (FILE* f = std::fopen(out.c_str(), "rb")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
      std::fclose(f);
    }
    return s;
  }
};

testkit::PcSetup WithPath(const std::string& dir) {
  testkit::PcSetup setup;
  setup.environment = {"PATH=" + dir};
  return setup;
}

TEST(PrintFile, ExpandsTabsToEveryEighthColumnAcrossPieces) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"a\tb", "a       b"},
      {"\t", "        "},
      {"abcdefgh\tx", "abcdefgh        x"},
      {"ab\r\n\tc", "ab\r\n        c"},
      {"x\f\ty", "x\f        y"},
  };
  for (const Case& c : cases) {
    int column = 0;
    EXPECT_EQ(ExpandForPrinter(c.in, column), c.out) << c.in;
  }
  int column = 0;
  std::string first = ExpandForPrinter("abc", column);
  EXPECT_EQ(first + ExpandForPrinter("\tz", column), "abc     z");
}

// The file goes to the spooler after the question, tabs expanded, a form
// feed after it; No prints nothing; J and F send a line and a form feed.
TEST(PrintFile, PrintsTheFileThroughThePrinterAfterTheQuestion) {
  Spooler lp;
  testkit::TestPc pc(WithPath(lp.dir));
  pc.WriteHostFile('C', "a.txt", "one\ttwo\r\nthree\r\n");
  {
    Answers answers(pc, {kNo});
    PrintFile("C:\\A.TXT");
  }
  EXPECT_EQ(lp.Printed(), "");
  {
    Answers answers(pc, {kYes});
    PrintFile("C:\\A.TXT");
  }
  EXPECT_EQ(lp.Printed(), "one     two\r\nthree\r\n\f");
  PrinterCommand("LINE");
  PrinterCommand("FORM");
  EXPECT_EQ(lp.Printed(), "one     two\r\nthree\r\n\f\r\n\f");
  EXPECT_EQ(pc.ReadHostFile('C', "a.txt"), "one\ttwo\r\nthree\r\n");
}

// No spooler on PATH, or one that goes away mid-print: a clear message,
// and the file is as it was.
TEST(PrintFile, SaysSoWhenThePrinterIsNotThereOrGoesAway) {
  {
    std::string empty = testkit::MakeTempDir("kvn-nolp");
    testkit::TestPc pc(WithPath(empty));
    pc.WriteHostFile('C', "a.txt", "x\n");
    Answers answers(pc, {kYes, kit::key::kEnter, kit::key::kEnter});
    PrintFile("C:\\A.TXT");
    PrinterCommand("FORM");
    EXPECT_TRUE(answers.Saw("PRINTER NOT READY"));
    fs::remove_all(empty);
  }
  Spooler gone("head -c 10 > /dev/null\n");
  testkit::TestPc pc(WithPath(gone.dir));
  const std::string big(4 << 20, 'x');
  pc.WriteHostFile('C', "big.txt", big);
  Answers answers(pc, {kYes, kit::key::kEnter});
  PrintFile("C:\\BIG.TXT");
  EXPECT_TRUE(answers.Saw("PRINTING STOPPED")) << answers.bottom.size();
  EXPECT_EQ(pc.ReadHostFile('C', "big.txt"), big);
}

// The bar on a drive or a directory entry: no question with an empty name,
// but a message that there is no file to print, and nothing printed.
TEST(PrintFile, ADriveOrADirectoryHasNothingToPrint) {
  Spooler lp;
  testkit::TestPc pc(WithPath(lp.dir));
  pc.MakeHostDir('C', "sub");
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\", " NOTHING TO PRINT: C: IS A DRIVE ! "},
      {"C:\\SUB", " NOTHING TO PRINT: SUB IS A DIRECTORY ! "},
  };
  for (auto [name, message] : cases) {
    Answers answers(pc, {kYes, kit::key::kEnter});
    PrintFile(name);
    EXPECT_TRUE(answers.Saw(message)) << name << ": " << (answers.bottom.empty() ? "" : answers.bottom.front());
    EXPECT_FALSE(answers.Saw(" Print ")) << name;
  }
  EXPECT_EQ(lp.Printed(), "");
}

// The spooler is there before the PC that looks for it.
struct WithSpooler {
  Spooler lp;
};
class PrintTree : public WithSpooler, public kvn::testing::PanesTest {
 protected:
  PrintTree() : PanesTest(WithPath(lp.dir)) {}
};

// From the tree pane: the tree as text, each directory with the total of
// its files, and the sum at the end.
TEST_F(PrintTree, PrintsTheTreeWithItsTotals) {
  pc_.MakeHostDir('C', "docs");
  pc_.WriteHostFile('C', "docs/a.txt", std::string(1000, 'a'));
  pc_.WriteHostFile('C', "top.txt", std::string(24, 't'));
  ShowPanes();
  Answers answers(pc_, {kYes});
  PrintFile("");
  const std::string printed = lp.Printed();
  EXPECT_EQ(printed.rfind("Directory tree of C:\\\r\n", 0), 0u) << printed;
  EXPECT_NE(printed.find("DOCS"), std::string::npos) << printed;
  EXPECT_NE(printed.find("1000\r\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("2 directories, 1024 bytes in their files\r\n\f"), std::string::npos) << printed;
}

}  // namespace
}  // namespace kvn::ovr
