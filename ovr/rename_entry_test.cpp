/*
 * Drives RenameEntry on a headless PC: a test queues keys, makes the call, then checks the host
 * directory, the return value or the bottom row. A wait hook runs once the queued keys are used
 * up, and either records and answers what is on the screen or shows that a wait came where none
 * belongs. The hooks refer to local objects, so each is cleared before those go away. One test
 * switches the long-name services off to reach the 8.3 rename, and IsPlainName is checked by
 * itself.
 */
#include "ovr/rename_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/host_names.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "pc/dos/attr.h"
#include "pc/dos/find.h"
#include "pc/dos/long_names.h"
#include "tests/kit/test_pc.h"

namespace kvn::ovr {
namespace {

namespace fs = std::filesystem;
using kit::key::kEnter;
using kit::key::kEsc;

// What the bottom row says each time the program waits with nothing left to
// read; the hook then answers with one key so a failure message goes away.
struct BottomRowWatch {
  // The hook keeps a pointer to this object and a reference to the PC. Declare the watch after the
  // PC, so that it is destroyed first and the hook is gone before either of them.
  explicit BottomRowWatch(testkit::TestPc& pc) {
    pc::headless::SetWaitHook([this, &pc] {
      // The row is read before Enter goes in, because that key dismisses the message and the row
      // is blanked. The hook returns true for four waits and false from the fifth.
      seen.push_back(pc.Row(kit::ScreenHeight()));
      pc.Key(kEnter);
      return seen.size() < 5;
    });
  }
  ~BottomRowWatch() { pc::headless::SetWaitHook({}); }
  std::vector<std::string> seen;
};

// Only queues the keys, without Enter, so it must run before RenameEntry, which reads them during
// its call.
void TypeName(testkit::TestPc& pc, const std::string& name) {
  pc.Key(0x1519);  // Ctrl+Y: the field starts with the old name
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
  const Case cases[] = {
      {"notes.txt", false, "C:\\NOTES.TXT", "plan.txt", "plan.txt"},
      {"work/a.txt", false, "C:\\WORK\\A.TXT", "b", "work/b"},
      {"games", true, "C:\\GAMES", "play.old", "play.old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosOld);
    // A new PC for each case, so no file left by one case can be taken for the result of another.
    testkit::TestPc pc;
    if (c.directory) pc.MakeHostDir('C', c.hostOld);
    else pc.WriteHostFile('C', c.hostOld, "x");
    TypeName(pc, c.typed);
    pc.Key(kEnter);
    EXPECT_TRUE(RenameEntry(c.dosOld));
    EXPECT_FALSE(fs::exists(pc.HostPath('C', c.hostOld)));
    EXPECT_TRUE(fs::exists(pc.HostPath('C', c.hostNew)));
    // After a rename that worked, nothing of the prompt may remain: all 80 columns are blank.
    EXPECT_EQ(pc.Row(kit::ScreenHeight()), std::string(80, ' '));
  }
}

TEST(RenameEntry, KeepsTheEntryWhenCancelledUnchangedOrRefused) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;  // after the field is cleared; empty: Esc at once
    const char* message;         // on the bottom row before the key that dismisses it
  };
  const Case cases[] = {
      {"Esc", {}, nullptr},
      {"the same name", {0x1E61, kEnter}, nullptr},  // "a" then Enter
      {"a path", {0x2B5C, 0x1E61, kEnter}, "IS NOT A VALID NAME"},
      {"a wildcard", {0x092A, kEnter}, "IS NOT A VALID NAME"},
      {"an existing name", {0x3062, kEnter}, "UNABLE TO RENAME A"},  // "b"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TestPc pc;
    pc.WriteHostFile('C', "a", "1");
    pc.WriteHostFile('C', "b", "2");
    BottomRowWatch watch(pc);
    // Here Esc arrives with the old name still in the field; the other cases clear the field
    // first.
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
      // The queued keys answer the prompt, so the first wait the hook sees is the failure message.
      // For the taken name the expected text stops before the reason, which depends on how the
      // rename was refused.
      EXPECT_NE(watch.seen.front().find(c.message), std::string::npos) << watch.seen.front();
      EXPECT_EQ(pc.Attr(kit::ScreenHeight(), 2), 0x07);  // blanked again afterwards
    } else {
      // Cancelling or keeping the name is silent, so the program must not wait again once the
      // queued keys are read.
      EXPECT_TRUE(watch.seen.empty());
    }
  }
}

TEST(RenameEntry, RefusesTheRootWithAMessage) {
  testkit::TestPc pc;
  BottomRowWatch watch(pc);
  // No keys are queued, because the root is refused before the prompt opens. The single wait
  // counted below is the message.
  EXPECT_FALSE(RenameEntry("C:\\"));
  ASSERT_EQ(watch.seen.size(), 1u);
  EXPECT_NE(watch.seen[0].find("ROOT DIRECTORY CANNOT BE RENAMED"), std::string::npos);
}

// The 8.3 name the listing shows for a host name of drive C:'s root.
std::string ShownFor(const std::string& host) {
  pc::SearchRec rec;
  // The 8.3 name made for a long host name is not known beforehand, so each listed name is turned
  // back into its host path and the last part compared, case included. Without a match the result
  // is empty.
  for (uint16_t e = pc::FindFirst("C:\\*.*", pc::FileAttr::kAnyFile, rec); e == 0; e = pc::FindNext(rec)) {
    std::string path;
    if (pc::HostNameOf("C:\\" + rec.name, path) == 0 && path.substr(path.rfind('/') + 1) == host) return rec.name;
  }
  return {};
}

std::vector<std::string> HostNames(const testkit::TestPc& pc) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(pc.HostDir('C'))) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order. The sort is by byte, capitals before small letters, so
  // expected lists must put B.TXT before b.txt.
  std::sort(names.begin(), names.end());
  return names;
}

// With the long-name services the field offers the host name and the host
// gets what is typed, case and all: a long name, a change of case alone, a
// name beside another that differs from it in case only.
TEST(RenameEntry, GivesTheHostTheNameAsTyped) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    const char* old;
    std::string typed;  // after Ctrl+Y clears the field
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"a long mixed-case name",
       {"B.TXT"},
       "B.TXT",
       "Big Plan Mixed-Case.Final.Txt",
       {"Big Plan Mixed-Case.Final.Txt"}},
      {"a change of case alone", {"notes.txt"}, "notes.txt", "Notes.TXT", {"Notes.TXT"}},
      {"beside a name of other case", {"b.txt", "x"}, "x", "B.TXT", {"B.TXT", "b.txt"}},
      {"a long name to a short one", {"My Long Name.txt"}, "My Long Name.txt", "short", {"short"}},
      {"a typed \x82 is the host's \xc3\xa9", {"cafe"}, "cafe", "caf\x82", {"caf\xc3\xa9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TestPc pc;
    for (const std::string& n : c.before) pc.WriteHostFile('C', n, "contents of " + n);
    // Looked up before the rename, while the listing still holds the old name.
    const std::string dos = ShownFor(c.old);
    ASSERT_FALSE(dos.empty());
    std::vector<std::string> rows;
    pc::headless::SetWaitHook([&] {
      rows.push_back(pc.Row(kit::ScreenHeight()));
      // No key is supplied here: the typed name and its Enter must be enough, and a recorded row
      // means that a message came up.
      return false;
    });
    pc.Key(0x1519);
    // The cast to uint8_t keeps \x82 as 0x0082; a signed char would widen to 0xFF82, which is
    // another key.
    for (char ch : c.typed) pc.Key(uint16_t(uint8_t(ch)));
    pc.Key(kEnter);
    EXPECT_TRUE(RenameEntry("C:\\" + dos));
    pc::headless::SetWaitHook({});
    EXPECT_EQ(HostNames(pc), c.after);
    // rows.front() is evaluated only when the check fails, so it is not called on an empty list.
    EXPECT_TRUE(rows.empty()) << rows.front();
  }
  // The field offers the host name, and Enter on it changes nothing.
  testkit::TestPc pc;
  pc.WriteHostFile('C', "Notes From Meeting.txt", "x");
  const std::string dos = ShownFor("Notes From Meeting.txt");
  std::string row;
  pc::headless::SetWaitHook([&] {
    row = pc.Row(kit::ScreenHeight());
    // Nothing was queued, so the first wait is the prompt itself and the row shows the name on
    // offer. Enter then accepts it untouched.
    pc.Key(kEnter);
    return true;
  });
  EXPECT_FALSE(RenameEntry("C:\\" + dos));
  pc::headless::SetWaitHook({});
  // The length is 8 for " RENAME ", the 8.3 name, 5 for " TO: " and 22 for the host name.
  EXPECT_EQ(row.substr(0, 8 + dos.size() + 5 + 22), " RENAME " + dos + " TO: Notes From Meeting.txt");
  EXPECT_EQ(HostNames(pc), std::vector<std::string>{"Notes From Meeting.txt"});
  // A name the screen cannot show is offered by its 8.3 name; Enter on
  // that leaves the name too.
  pc.WriteHostFile('C', "ctl\x01name.txt", "y");
  const std::string odd = ShownFor("ctl\x01name.txt");
  pc::headless::SetWaitHook([&] {
    row = pc.Row(kit::ScreenHeight());
    pc.Key(kEnter);
    return true;
  });
  EXPECT_FALSE(RenameEntry("C:\\" + odd));
  pc::headless::SetWaitHook({});
  EXPECT_NE(row.find(" TO: " + odd), std::string::npos) << row;
  EXPECT_EQ(HostNames(pc), (std::vector<std::string>{"Notes From Meeting.txt", "ctl\x01name.txt"}));
}

TEST(RenameEntry, RefusesAHostNameThatIsNoNameOrIsTakenAndSaysWhy) {
  struct Case {
    const char* what;
    std::string typed;
    const char* message;
  };
  // In the last case the 130 characters become two bytes each on the host, 260 in all, so the
  // limit of 255 is passed although the field takes them. Other.txt is refused because it matches
  // in case too; a name of other case would be made beside it.
  const Case cases[] = {
      {"a colon", "a:b", "IS NOT A VALID NAME"},
      {"a path", "sub\\x", "IS NOT A VALID NAME"},
      {"a wildcard", "x*", "IS NOT A VALID NAME"},
      {"dot dot", "..", "IS NOT A VALID NAME"},
      {"a device", "aux.c", "IS NOT A VALID NAME"},
      {"taken exactly", "Other.txt", "Other.txt EXISTS"},
      {"over 255 bytes on the host", std::string(130, '\x82'), "LONGER THAN 255 BYTES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TestPc pc;
    pc.WriteHostFile('C', "a", "1");
    pc.WriteHostFile('C', "Other.txt", "2");
    BottomRowWatch watch(pc);
    pc.Key(0x1519);
    for (char ch : c.typed) pc.Key(uint16_t(uint8_t(ch)));
    pc.Key(kEnter);
    EXPECT_FALSE(RenameEntry("C:\\A"));
    EXPECT_EQ(HostNames(pc), (std::vector<std::string>{"Other.txt", "a"}));
    // Stops the test here if no message came, since front() on an empty list is undefined.
    ASSERT_FALSE(watch.seen.empty());
    EXPECT_NE(watch.seen.front().find(c.message), std::string::npos) << watch.seen.front();
  }
}

// Without the long-name services a rename is an 8.3 one, as DOS makes it.
TEST(RenameEntry, WithoutLongNamesANewNameIsEightDotThree) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "notes.txt", "x");
  kit::SetLongNamesForTesting(false);
  TypeName(pc, "plan.txt");
  pc.Key(kEnter);
  EXPECT_TRUE(RenameEntry("C:\\NOTES.TXT"));
  {
    BottomRowWatch watch(pc);
    // The part before the dot has nine characters, one more than 8.3 allows.
    TypeName(pc, "Long Name.txt");
    pc.Key(kEnter);
    EXPECT_FALSE(RenameEntry("C:\\PLAN.TXT"));
    ASSERT_FALSE(watch.seen.empty());
    EXPECT_NE(watch.seen.front().find("IS NOT A VALID NAME"), std::string::npos);
  }
  // Takes the override away again, so that it does not carry over to later tests.
  kit::SetLongNamesForTesting(std::nullopt);
  // RenameEntry passes PLAN.TXT in capitals on this path, yet the host file is plan.txt; the
  // refused second name left it alone.
  EXPECT_EQ(HostNames(pc), std::vector<std::string>{"plan.txt"});
}

TEST(RenameEntry, PlainNamesAreEightDotThreeWithoutPathOrWildcard) {
  struct Case {
    const char* name;
    bool plain;
  };
  // ABCDEFGH.IJK fills both parts exactly. A.B.C splits at its first dot into A and B.C, which is
  // short enough, so it is the second dot that refuses it. .TXT fails for its empty base.
  const Case cases[] = {
      {"A", true},      {"README.TXT", true}, {"ABCDEFGH.IJK", true}, {"ABCDEFGHI", false}, {"A.TEXT", false},
      {"A.B.C", false}, {"", false},          {".", false},           {"..", false},        {"\\A", false},
      {"C:A", false},   {"*.TXT", false},     {"A?", false},          {"X/Y", false},       {".TXT", false}};
  for (const Case& c : cases) EXPECT_EQ(IsPlainName(c.name), c.plain) << '"' << c.name << '"';
}

}  // namespace
}  // namespace kvn::ovr
