#include "run/app_menu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/overlaid.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "pc/machine/host_calls.h"
#include "run/swap_engine.h"
#include "settings/config_block.h"
#include "tests/kit/every_call.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;
using kit::key::kEnter;
using kit::key::kEsc;

// Knows only word number 1 and gives an empty string for any other number or a blank text. In "
// LIST.COM /x" the word starts at 2 and the next blank is at 10, so 8 characters are taken. With
// no blank after the word, the oversized count is clipped at the end of the text.
std::string TestFirstWord(std::string_view text, int number) {
  size_t at = text.find_first_not_of(' ');
  if (number != 1 || at == std::string_view::npos) return {};
  return std::string(text.substr(at, text.find(' ', at) - at));
}

// A PC with the menu's outside routines in place and the entries as the
// program ships them (all empty).
struct MenuPc {
  explicit MenuPc(testkit::PcSetup setup = {}) : pc(std::move(setup)) {
    // The routine is filled in before the table is registered. The table is a member and is passed
    // by address, so the destructor has to unregister it before the fixture is gone.
    entries.FirstWord = &TestFirstWord;
    UseOverlaidEntries(&entries);
    InitSwapEngine();
    // Copied before the entries are emptied, since the destructor assigns this copy back for the
    // next test.
    saved = Config();
    for (int k = 1; k <= kAppEntries; ++k) {
      Config().App(k).AppCommand.Set("");
      Config().App(k).AppName.Set("");
    }
    Config().AppListFile.Set("");
    Config().PauseAfterRun = 0;
  }
  ~MenuPc() {
    // The hook holds a pointer to this fixture, so it is removed while the members it uses still
    // exist.
    pc::headless::SetWaitHook({});
    UseOverlaidEntries(nullptr);
    Config() = saved;
  }
  // Each wait for input gets the next of `answers`; what the bottom row
  // shows then is kept.
  void Answer(std::vector<std::vector<uint16_t>> answers) {
    script = std::move(answers);
    step = 0;
    seen.clear();
    screens.clear();
    attrs.clear();
    pc::headless::SetWaitHook([this] {
      // Recording comes before the keys are sent, so index i shows the screen that answer i
      // replies to. A wait beyond the last answer is recorded as well, and then false is returned.
      seen.push_back(pc.Row(kit::ScreenHeight()));
      screens.push_back(pc.Screen());
      attrs.push_back(pc.Attr(kit::ScreenHeight(), 2));
      if (step >= script.size()) return false;
      for (uint16_t key : script[step]) pc.Key(key);
      ++step;
      return true;
    });
  }
  // Gives the keys for one wait; Enter is added unless `enter` is false.
  std::vector<uint16_t> Typed(const std::string& text, bool enter = true) {
    std::vector<uint16_t> keys;
    for (char c : text) keys.push_back(testkit::KeyFor(c));
    if (enter) keys.push_back(kEnter);
    return keys;
  }

  OverlaidEntries entries{};
  ConfigBlock saved;
  testkit::TestPc pc;
  std::vector<std::vector<uint16_t>> script;
  size_t step = 0;
  std::vector<std::string> seen;     // the bottom row at each wait
  std::vector<std::string> screens;  // and the whole screen
  std::vector<uint8_t> attrs;
};

void SetEntry(int k, const std::string& command, const std::string& name) {
  Config().App(k).AppCommand.Set(command);
  Config().App(k).AppName.Set(name);
}

TEST(AppList, StoreAndRetrieveGiveTheEntriesBackPadded) {
  MenuPc m;
  SetEntry(1, "C:\\UTIL\\LIST.COM", "List");
  // Fills both fields of the last entry to their full widths, so it has no padding and ends
  // exactly at byte 2200.
  SetEntry(20, std::string(80, 'x'), std::string(30, 'y'));
  // No file of this name was written, so the text should start out empty. The size check below
  // confirms it: 20 entries of 110 bytes already make up the 2200.
  std::string expected = m.pc.ReadHostFile('C', "none");
  for (int k = 1; k <= kAppEntries; ++k) {
    std::string c = Config().App(k).AppCommand.Get(), n = Config().App(k).AppName.Get();
    expected += c + std::string(80 - c.size(), ' ') + n + std::string(30 - n.size(), ' ');
  }
  ASSERT_EQ(expected.size(), 2200u);
  m.Answer({m.Typed("C:\\APPS.LST")});
  SaveAppList();
  EXPECT_EQ(m.pc.ReadHostFile('C', "apps.lst"), expected);
  EXPECT_EQ(Config().AppListFile.Get(), "C:\\APPS.LST") << "offered again next time";

  SetEntry(1, "changed", "changed");
  // Enter alone accepts the name that the store left in the settings.
  m.Answer({{kEnter}});
  RetrieveAppList();
  // The blanks of the file are kept: the command has 16 characters and 64 blanks follow to make
  // 80.
  EXPECT_EQ(Config().App(1).AppCommand.Get(), "C:\\UTIL\\LIST.COM" + std::string(64, ' '));
  EXPECT_EQ(Config().App(1).AppName.Get(), "List" + std::string(26, ' '));
  EXPECT_EQ(Config().App(2).AppCommand.Get(), std::string(80, ' '));
  EXPECT_EQ(AppListBytes(), expected) << "a second store writes the same bytes";
}

TEST(AppList, FilesOfOtherShapes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string first;  // AppCommand[1]
    std::string firstName;
    std::string second;  // AppCommand[2]
  };
  const Case cases[] = {
      {"a line per entry", "EDIT.COM\r\nLIST.COM\r\n", "EDIT.COM", "", ""},
      {"empty", "", "", "", ""},
      {"short", std::string(85, 'a'), std::string(80, 'a'), "aaaaa", ""},
      {"an end-of-file mark",
       "A.EXE\x1A"
       "B",
       "A.EXE", "", ""},
      {"control bytes", std::string(110, '\x01') + "X", std::string(80, '\x01'), std::string(30, '\x01'), "X"},
      {"ten megabytes", std::string(10 * 1024 * 1024, 'z'), std::string(80, 'z'), std::string(30, 'z'),
       std::string(80, 'z')},
  };
  for (const Case& c : cases) {
    MenuPc m;
    SetEntry(3, "kept?", "no");
    m.pc.WriteHostFile('C', "list.lst", c.bytes);
    Config().AppListFile.Set("C:\\LIST.LST");
    m.Answer({{kEnter}});
    RetrieveAppList();
    EXPECT_EQ(Config().App(1).AppCommand.Get(), c.first) << c.what;
    EXPECT_EQ(Config().App(1).AppName.Get(), c.firstName) << c.what;
    EXPECT_EQ(Config().App(2).AppCommand.Get(), c.second) << c.what;
    if (c.bytes.size() < 2200) {
      EXPECT_EQ(Config().App(3).AppCommand.Get(), "") << c.what << ": every entry is replaced";
    }
  }
}

TEST(AppList, StoreAsksBeforeOverwritingAndSaysWhenItCannotWrite) {
  MenuPc m({.drives = {{.letter = 'C'}, {.letter = 'R', .readOnly = true}}});
  SetEntry(1, "C:\\A.EXE", "A");
  m.pc.WriteHostFile('C', "old.lst", "old");
  // An existing file: N keeps it.
  m.Answer({m.Typed("C:\\OLD.LST"), {testkit::KeyFor('n')}});
  SaveAppList();
  EXPECT_EQ(m.pc.ReadHostFile('C', "old.lst"), "old");
  ASSERT_GE(m.seen.size(), 2u);
  EXPECT_NE(m.screens[1].find(" Overwrite C:\\OLD.LST ?"), std::string::npos) << m.screens[1];
  // Y replaces it.
  m.Answer({{kEnter}, {testkit::KeyFor('y')}});
  SaveAppList();
  EXPECT_EQ(m.pc.ReadHostFile('C', "old.lst").size(), 2200u);
  // A drive that cannot be written: said on the bottom row until a key.
  m.Answer({{0x1519}, m.Typed("R:\\APPS.LST"), {kEnter}});
  SaveAppList();
  ASSERT_GE(m.seen.size(), 2u);
  // The last wait is the one that holds the message. The match must start at column 1 and have the
  // new name right behind the text, so a rest of the old name in front of it would fail.
  EXPECT_EQ(m.seen.back().rfind(" Unable to write R:\\APPS.LST", 0), 0u) << m.screens.back();
  EXPECT_EQ(m.attrs.back(), 0x4E);
  EXPECT_EQ(Config().App(1).AppCommand.Get(), "C:\\A.EXE") << "the entries stay as they were";
  // The key that ends the message also blanks its row.
  EXPECT_EQ(kit::ReadChars(kit::ScreenHeight(), 1, 17), std::string(17, ' '));
}

// A retrieve from a file that is not there (or cannot be read) says so on
// the bottom row until a key, and the entries stay as they were.
TEST(AppList, RetrieveSaysWhenTheFileCannotBeRead) {
  MenuPc m;
  SetEntry(1, "C:\\A.EXE", "A");
  // A directory with a list file's name covers the case where the path exists but is no file to
  // read.
  m.pc.MakeHostDir('C', "dir.lst");
  for (const char* name : {"C:\\NOPE.LST", "C:\\DIR.LST"}) {
    SCOPED_TRACE(name);
    // Fills the hint's row beforehand, so that a hint written without blanking the row first would
    // leave some of these characters on the screen.
    kit::WriteAt(std::string(80, '='), kit::ScreenHeight() - 1, 1, 0x1F);  // a window's frame there
    m.Answer({{0x1519}, m.Typed(name), {kEnter}});
    RetrieveAppList();
    ASSERT_GE(m.seen.size(), 2u);
    EXPECT_EQ(m.screens.front().find('='), std::string::npos) << "the hint's row is blank beside it\n"
                                                              << m.screens.front();
    EXPECT_EQ(m.seen.back().rfind(std::string(" Unable to read ") + name, 0), 0u) << m.screens.back();
    EXPECT_EQ(m.attrs.back(), 0x4E);
    EXPECT_EQ(Config().App(1).AppCommand.Get(), "C:\\A.EXE") << "the entries stay as they were";
  }
}

TEST(AppMenu, ListsTheTitlesRunsCopiesAndLeaves) {
  MenuPc m;
  std::string out = m.pc.HostPath('C', "ran.txt");
  m.pc.WriteHostFile('C', "tool.exe", "#!/bin/sh\necho \"$*\" > '" + out + "'\n");
  chmod(m.pc.HostPath('C', "tool.exe").c_str(), 0755);
  SetEntry(1, "", "Nothing");
  SetEntry(2, "C:\\TOOL.EXE hello", "Tool");
  std::vector<std::string> screens;
  pc::headless::SetWaitHook([&] {
    screens.push_back(m.pc.Screen());
    switch (screens.size()) {
      case 1: m.pc.Key(kEnter); break;                      // the empty entry: nothing
      case 2: m.pc.Keys({kit::key::kDown, kEnter}); break;  // Tool runs
      default: m.pc.Key(kEsc); return screens.size() < 6;
    }
    return true;
  });
  kit::WriteAt("under", 10, 70, 0x1E);
  ShowAppMenu();
  ASSERT_GE(screens.size(), 3u);
  EXPECT_NE(screens[0].find(" User Applications "), std::string::npos) << screens[0];
  EXPECT_NE(screens[0].find(" F2-Edit   F5-Dos   F7-Browse "), std::string::npos);
  EXPECT_NE(screens[0].find("S-Save Apps   R-Retrieve Apps   C-Copy"), std::string::npos);
  EXPECT_NE(screens[0].find(" Nothing"), std::string::npos) << screens[0];
  EXPECT_EQ(m.pc.ReadHostFile('C', "ran.txt"), "hello\n");
  EXPECT_EQ(m.pc.Text(10, 70, 5), "under") << "the screen is given back";
  EXPECT_EQ(m.pc.Row(4).find("Nothing"), std::string::npos);
}

}  // namespace
}  // namespace kvn

namespace kvn {
namespace {

using pc::hostcall::Kind;

struct ListFixture {
  MenuPc m;
  ListFixture() {
    SetEntry(1, "C:\\A.EXE", "A");
    m.pc.WriteHostFile('C', "Apps.Lst", "the old list");
    m.Answer({m.Typed("C:\\APPS.LST"), {testkit::KeyFor('y')}, {kEnter}});
  }
};

// The list store over an old list, failed or ended at each of its host
// calls: the old list whole or the new one, under its own spelling; a
// failure says its cause.
TEST(AppList, AtEveryHostCallTheListFileIsTheOldOneOrTheNewOneWhole) {
  testkit::RunAtEveryCall<ListFixture>({
      .name = "the applications list store",
      .kinds = {Kind::Create, Kind::Write, Kind::Sync, Kind::Rename, Kind::Unlink},
      .errors = {EIO, ENOSPC},
      .op = [](ListFixture& f) { SaveAppList(); },
      .check =
          [](ListFixture& f, const testkit::Trial& t) {
            const std::string now = f.m.pc.ReadHostFile('C', "Apps.Lst");
            EXPECT_TRUE(now == "the old list" || now == AppListBytes()) << now;
            for (const auto& e : fs::directory_iterator(f.m.pc.HostDir('C'))) {
              const std::string n = e.path().filename();
              // The old list, once out of the way, is removed; where that fails it
              // waits under a temporary name for the next sweep.
              const bool leftover = t.killed || t.kind == Kind::Unlink;
              EXPECT_TRUE(n == "Apps.Lst" || (leftover && n.starts_with("~kv") && n.ends_with(".$$$"))) << n;
            }
            if (t.killed) return;
            if (!t.armed || t.kind == Kind::Unlink) {
              EXPECT_EQ(now, AppListBytes());
              return;
            }
            EXPECT_EQ(now, "the old list");
            ASSERT_FALSE(f.m.seen.empty());
            const char* words = t.error == EIO ? "WRITE FAULT" : "DISK FULL";
            EXPECT_EQ(f.m.seen.back().rfind(std::string(" Unable to write C:\\APPS.LST: ") + words, 0), 0u)
                << f.m.seen.back();
          },
  });
}

}  // namespace
}  // namespace kvn
