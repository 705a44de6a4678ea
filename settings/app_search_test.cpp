#include "settings/app_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/overlaid.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/console/headless.h"
#include "settings/config_block.h"
#include "settings/config_dialog.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

using kit::key::kEnter;
using kit::key::kEsc;

std::string TestFirstWord(std::string_view text, int number) {
  size_t at = text.find_first_not_of(' ');
  if (number != 1 || at == std::string_view::npos) return {};
  // When no blank follows, find gives npos; npos minus `at` is still far beyond the end, and
  // substr stops there.
  return std::string(text.substr(at, text.find(' ', at) - at));
}

struct SearchPc {
  explicit SearchPc(testkit::PcSetup setup = {}) : pc(std::move(setup)) {
    entries.FirstWord = &TestFirstWord;
    UseOverlaidEntries(&entries);
  }
  ~SearchPc() {
    pc::headless::SetWaitHook({});
    UseOverlaidEntries(nullptr);
  }
  // Each wait gets the next keys; the screen is kept.
  void Answer(std::vector<std::vector<uint16_t>> answers) {
    script = std::move(answers);
    pc::headless::SetWaitHook([this] {
      screens.push_back(pc.Screen());
      bottom.push_back(pc.Row(kit::ScreenHeight()));
      bottomAttr.push_back(pc.Attr(kit::ScreenHeight(), 3));
      if (step >= script.size()) return false;
      for (uint16_t key : script[step]) pc.Key(key);
      ++step;
      return true;
    });
  }
  static std::vector<uint16_t> Typed(const std::string& text) {
    std::vector<uint16_t> keys{0x1519};  // Ctrl+Y: the field starts empty
    for (char c : text) keys.push_back(testkit::KeyFor(c));
    keys.push_back(kEnter);
    return keys;
  }
  OverlaidEntries entries{};
  testkit::TestPc pc;
  std::vector<std::vector<uint16_t>> script;
  size_t step = 0;
  std::vector<std::string> screens, bottom;
  std::vector<uint8_t> bottomAttr;
};

kit::DirEntry Entry(const char* name, uint8_t attr) {
  kit::DirEntry e{};
  e.attr = pc::FileAttr(attr);
  e.SetName(name);
  return e;
}

TEST(ProgramFilter, ShowsDrivesDirectoriesAndProgramsOnly) {
  struct Case {
    kit::DirEntry entry;
    bool atRoot, leftOut;
  };
  const Case cases[] = {
      {Entry("EDIT.COM", 0x20), false, false},
      {Entry("PKZIP.EXE", 0x21), false, false},
      {Entry("GO.BAT", 0x00), false, false},
      {Entry("go.bat", 0x00), false, false},
      {Entry("README.TXT", 0x20), false, true},
      {Entry("PROG", 0x20), false, true},
      {Entry("TOOLS", 0x10), false, false},
      {Entry("OLD.EXE", 0x10), false, false},
      {Entry(".", 0x10), false, true},
      {Entry("..", 0x10), false, false},
      {Entry("..", 0x10), true, true},
      {Entry("LABEL", 0x08), true, true},
      {Entry("C:", kit::DirEntry::kDriveAttr), true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgramFilter(c.entry, c.atRoot), c.leftOut) << c.entry.Name() << " root " << c.atRoot;
}

TEST(ProgramFilter, TheProgramOfALineIsItsFirstWordIn8Dot3) {
  SearchPc s;
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\UTIL\\LIST.COM /S", "C:\\UTIL\\LIST.COM"},
      {"C:\\UTIL\\\\LIST.COM", "C:\\UTIL\\LIST.COM"},
      {"C:\\\\UTIL\\LIST.COM", "C:\\\\UTIL\\LIST.COM"},  // kept right after the colon
      {"C:\\PROGRAMFILES\\LONGNAME.EXEC x", "C:\\PROGRAMF\\LONGNAME.EXE"},
      {"  EDIT.COM", "EDIT.COM"},
      {"", ""},
  };
  for (const auto& [line, path] : cases) EXPECT_EQ(ProgramPathOf(line), path) << line;
}

TEST(EditAppEntry, TakesAnExistingProgramAndATitlePadded) {
  SearchPc s;
  s.pc.WriteHostFile('C', "util/list.com", "x");
  std::string command = "C:\\UTIL\\LIST.COM /W", name;
  // The first wait accepts the line as offered, the second types the title. The switch /W takes no
  // part in the file check.
  s.Answer({{kEnter}, SearchPc::Typed("Lister")});
  ASSERT_TRUE(EditAppEntry(command, name, 3));
  // The line has 19 characters, so 61 blanks fill it to 80; the 6 of LISTER take 14 to reach 20.
  EXPECT_EQ(command, "C:\\UTIL\\LIST.COM /W" + std::string(61, ' '));
  EXPECT_EQ(name, "LISTER" + std::string(14, ' ')) << "the prompt types capitals";
  ASSERT_FALSE(s.screens.empty());
  EXPECT_NE(s.screens[0].find(" #3 ie: C:\\DOS\\EDIT.COM   Command line-> C:\\UTIL\\LIST.COM /W"), std::string::npos)
      << s.screens[0];
}

TEST(EditAppEntry, AMissingProgramIsRefusedUntilFixedOrSkipped) {
  SearchPc s;
  s.pc.WriteHostFile('C', "tool.exe", "x");
  std::string command = "C:\\NONE.EXE", name = "Old";
  // A key goes back to the line; then an existing program is typed.
  s.Answer({{kEnter}, {kEnter}, SearchPc::Typed("C:\\TOOL.EXE"), {kEnter}});
  ASSERT_TRUE(EditAppEntry(command, name, 1));
  ASSERT_GE(s.bottom.size(), 2u);
  // rfind from position 0 tests that the row starts with this text. The message's leading NUL
  // reads back as a blank.
  EXPECT_EQ(s.bottom[1].rfind(" ▲ DOES NOT EXIST !  press any key... <ESC TO SKIP> ", 0), 0u) << s.bottom[1];
  EXPECT_EQ(s.bottomAttr[1], 0x4E);
  EXPECT_EQ(kit::Trim(command), "C:\\TOOL.EXE");
  // Esc at the message with the line emptied leaves the title empty too.
  command = "C:\\NONE.EXE";
  name = "Old";
  s.step = 0;
  s.bottom.clear();
  s.Answer({{kEnter}, {kEsc}});
  EXPECT_FALSE(EditAppEntry(command, name, 1));
  EXPECT_EQ(name, "Old") << "the line was not empty";
}

TEST(AppSearchWindow, PicksAProgramAndGoesOnToTheEntry) {
  SearchPc s;
  s.pc.WriteHostFile('C', "a.exe", "x");
  s.pc.WriteHostFile('C', "notes.txt", "x");
  s.pc.MakeHostDir('C', "tools");
  std::string command = "old", name = "n";
  // The browser: drives, TOOLS, A.EXE; End is the program. Picker only.
  s.Answer({{kit::key::kEnd, kEnter}});
  ASSERT_TRUE(AppSearchWindow(command, name, kPickOnly));
  EXPECT_EQ(command, "C:\\A.EXE");
  ASSERT_FALSE(s.screens.empty());
  EXPECT_NE(s.screens[0].find(" Application Search Window "), std::string::npos) << s.screens[0];
  // A main setting decides whether names are shown in capitals, so both spellings are looked for.
  EXPECT_EQ(s.screens[0].find("NOTES"), std::string::npos) << s.screens[0];
  EXPECT_EQ(s.screens[0].find("notes"), std::string::npos) << s.screens[0];
  // Esc keeps the command.
  s.step = 0;
  s.screens.clear();
  s.Answer({{kEsc}});
  EXPECT_FALSE(AppSearchWindow(command, name, kPickOnly));
  EXPECT_EQ(command, "C:\\A.EXE");
  // For an entry the line and the title follow.
  s.Answer({{kit::key::kEnd, kEnter}, {kEnter}, SearchPc::Typed("A")});
  s.step = 0;
  ASSERT_TRUE(AppSearchWindow(command, name, 5));
  EXPECT_EQ(kit::Trim(command), "C:\\A.EXE");
  EXPECT_EQ(kit::Trim(name), "A");
}

// F7 at a settings prompt: the browser picks the program, Esc keeps the text.
TEST(AppSearchWindow, PicksTheProgramOfASettingsPrompt) {
  SearchPc s;
  s.pc.WriteHostFile('C', "a.exe", "x");
  s.pc.MakeHostDir('C', "tools");
  // The settings are global, so the whole block is copied here and put back at the end.
  const ConfigBlock saved = Config();
  SetProgramPicker(PickProgram);
  Config().UnzipProgram.Set("");
  // The prompt: F7; the browser: End is the program.
  s.Answer({{kit::key::kF7}, {kit::key::kEnd, kEnter}});
  AskConfigStep(ConfigStep::Unzip);
  EXPECT_EQ(Config().UnzipProgram.Get(), "C:\\A.EXE");
  // Screen 0 is the prompt that got F7; screen 1 is the browser it opened.
  ASSERT_GE(s.screens.size(), 2u);
  EXPECT_NE(s.screens[1].find(" Application Search Window "), std::string::npos) << s.screens[1];
  // A cancel keeps the text, which is then checked as typed.
  s.step = 0;
  s.screens.clear();
  s.Answer({{kit::key::kF7}, {kEsc}});
  AskConfigStep(ConfigStep::Unzip);
  EXPECT_EQ(Config().UnzipProgram.Get(), "C:\\A.EXE");
  SetProgramPicker(nullptr);
  Config() = saved;
}

}  // namespace
}  // namespace kvn
