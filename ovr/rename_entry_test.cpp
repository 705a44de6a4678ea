/*
 * Runs the rename prompt and the name check on a headless PC with real host files, so a result is
 * judged by what is on the disk. The answer is queued before RenameEntry is called, as the call
 * blocks until it has been read. The wait hook is then reached only when the keys have run out,
 * which in these tests means that a failure message is up.
 */
#include "ovr/rename_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "tests/kit/test_pc.h"

namespace kvn::ovr {
namespace {

namespace fs = std::filesystem;
using kit::key::kEnter;
using kit::key::kEsc;

// What the bottom row says each time the program waits with nothing left to
// read; the hook then answers with one key so a failure message goes away.
struct BottomRowWatch {
  explicit BottomRowWatch(testkit::TestPc& pc) {
    pc::headless::SetWaitHook([this, &pc] {
      seen.push_back(pc.Row(kit::ScreenHeight()));
      pc.Key(kEnter);
      // The fifth wait reports no input, so a prompt that kept coming back would not be answered
      // without end.
      return seen.size() < 5;
    });
  }
  // The hook refers to this object and to the PC. The watch is declared after the PC and so goes
  // first, taking the hook out while both still exist.
  ~BottomRowWatch() { pc::headless::SetWaitHook({}); }
  std::vector<std::string> seen;
};

void TypeName(testkit::TestPc& pc, const std::string& name) {
  pc.Key(0x1519);   // Ctrl+Y: the field starts with the old name
  pc.Type(name);
}

TEST(RenameEntry, RenamesAFileOrADirectoryInItsOwnDirectory) {
  struct Case {
    const char* hostOld;
    bool directory;
    const char* dosOld;
    const char* typed;
    const char* hostNew;
  };
  // The typed name replaces the whole old one: b leaves WORK\A.TXT without an extension. The
  // second case also shows that the file stays in WORK.
  const Case cases[] = {
      {"notes.txt", false, "C:\\NOTES.TXT", "plan.txt", "plan.txt"},
      {"work/a.txt", false, "C:\\WORK\\A.TXT", "b", "work/b"},
      {"games", true, "C:\\GAMES", "play.old", "play.old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosOld);
    testkit::TestPc pc;
    if (c.directory)
      pc.MakeHostDir('C', c.hostOld);
    else
      pc.WriteHostFile('C', c.hostOld, "x");
    TypeName(pc, c.typed);
    pc.Key(kEnter);
    EXPECT_TRUE(RenameEntry(c.dosOld));
    EXPECT_FALSE(fs::exists(pc.HostPath('C', c.hostOld)));
    EXPECT_TRUE(fs::exists(pc.HostPath('C', c.hostNew)));
    // The prompt must be gone from the bottom row, leaving 80 blanks.
    EXPECT_EQ(pc.Row(kit::ScreenHeight()), std::string(80, ' '));
  }
}

TEST(RenameEntry, KeepsTheEntryWhenCancelledUnchangedOrRefused) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;   // after the field is cleared; empty: Esc at once
    const char* message;          // on the bottom row before the key that dismisses it
  };
  // Typing a against the old name A must count as unchanged. The path and the wildcard are stopped
  // by the name check, while b is a valid name that DOS refuses because the file exists.
  const Case cases[] = {
      {"Esc", {}, nullptr},
      {"the same name", {0x1E61, kEnter}, nullptr},   // "a" then Enter
      {"a path", {0x2B5C, 0x1E61, kEnter}, "IS NOT A VALID NAME"},
      {"a wildcard", {0x092A, kEnter}, "IS NOT A VALID NAME"},
      {"an existing name", {0x3062, kEnter}, "UNABLE TO RENAME A"},   // "b"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TestPc pc;
    pc.WriteHostFile('C', "a", "1");
    pc.WriteHostFile('C', "b", "2");
    BottomRowWatch watch(pc);
    if (c.keys.empty()) {
      pc.Key(kEsc);
    } else {
      pc.Key(0x1519);
      for (uint16_t k : c.keys) pc.Key(k);
    }
    EXPECT_FALSE(RenameEntry("C:\\A"));
    EXPECT_EQ(pc.ReadHostFile('C', "a"), "1");
    EXPECT_EQ(pc.ReadHostFile('C', "b"), "2");
    if (c.message) {
      ASSERT_FALSE(watch.seen.empty());
      EXPECT_NE(watch.seen.front().find(c.message), std::string::npos) << watch.seen.front();
      // The queued Enter has dismissed the message, and the row is back to 07h.
      EXPECT_EQ(pc.Attr(kit::ScreenHeight(), 2), 0x07);   // blanked again afterwards
    } else {
      // Cancelling or keeping the name is silent: the queued keys were enough and nothing waited
      // for another.
      EXPECT_TRUE(watch.seen.empty());
    }
  }
}

TEST(RenameEntry, RefusesTheRootWithAMessage) {
  testkit::TestPc pc;
  BottomRowWatch watch(pc);
  EXPECT_FALSE(RenameEntry("C:\\"));
  // No key is queued, so the single wait is the message itself; the name prompt was never opened.
  ASSERT_EQ(watch.seen.size(), 1u);
  EXPECT_NE(watch.seen[0].find("ROOT DIRECTORY CANNOT BE RENAMED"), std::string::npos);
}

TEST(RenameEntry, PlainNamesAreEightDotThreeWithoutPathOrWildcard) {
  struct Case {
    const char* name;
    bool plain;
  };
  // The first three are accepted, ABCDEFGH.IJK being exactly at both limits. ABCDEFGHI and A.TEXT
  // are each one character over.
  const Case cases[] = {{"A", true},        {"README.TXT", true}, {"ABCDEFGH.IJK", true},
                        {"ABCDEFGHI", false}, {"A.TEXT", false},  {"A.B.C", false},
                        {"", false},        {".", false},         {"..", false},
                        {"\\A", false},     {"C:A", false},       {"*.TXT", false},
                        {"A?", false},      {"X/Y", false},       {".TXT", false}};
  for (const Case& c : cases) EXPECT_EQ(IsPlainName(c.name), c.plain) << '"' << c.name << '"';
}

}  // namespace
}  // namespace kvn::ovr
