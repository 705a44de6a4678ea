/*
 * Tests the directory list against an emulated PC whose drives C and D are directories on the
 * host. Most tests build the same small set of files with MakeDrives, set up a list with Init and
 * SetMask, and then either call Read directly or queue keys and run Process. Failures come from
 * bad paths, host permissions, a renamed drive directory or a hook on the host calls. The error
 * routine given to the list records what it is told and decides on retries. The PC object has to
 * be made before the list, which takes its buffer from that PC's heap and gives it back when
 * destroyed.
 */
#include "kit/dir_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "kit/command_table.h"
#include "kit/keys.h"
#include "kit/window_colors.h"
#include "pc/dos/dirs.h"
#include "pc/machine/host_calls.h"
#include "pc/machine/memory.h"
#include "tests/kit/test_pc.h"

namespace kit {
namespace {

// The frame starts at column 34, row 4, so the first item is drawn inside it at row 5, column 35.
constexpr CellRect kFrame{34, 4, 79, 22};

std::vector<std::string> Names(const DirList& list) {
  std::vector<std::string> names;
  for (uint16_t i = 1; i <= list.ItemCount(); ++i) names.push_back(list.Entry(i).Name());
  return names;
}

// Drive C: two directories, three files; drive D: one file.
void MakeDrives(testkit::TestPc& pc) {
  // Made out of name order, zeta before alpha and b.txt before a.txt, so that the expected lists
  // depend on the sort. The three root files have 2000, 100 and 1 bytes, 2101 together, which the
  // totals below rely on.
  pc.MakeHostDir('C', "zeta");
  pc.MakeHostDir('C', "alpha");
  pc.MakeHostDir('C', "alpha/inner");
  pc.WriteHostFile('C', "b.txt", std::string(2000, 'b'));
  pc.WriteHostFile('C', "a.txt", std::string(100, 'a'));
  pc.WriteHostFile('C', "readme", "r");
  pc.WriteHostFile('C', "alpha/x.com", "x");
  pc.WriteHostFile('D', "d.dat", "d");
}

testkit::PcSetup TwoDrives() { return {.drives = {{.letter = 'C'}, {.letter = 'D'}}}; }

class DirListTest : public ::testing::Test {
 protected:
  // The command tables are shared by the whole process, so bindings changed by one test would
  // otherwise reach the next.
  void SetUp() override { ResetCommandTables(); }
  void TearDown() override { ResetCommandTables(); }
};

TEST_F(DirListTest, ListsDrivesThenDirectoriesThenFilesByName) {
  // The drives stand in each expected list because neither the mask nor the attributes apply to
  // them. Attribute mask 0 leaves the directories out, and a path in small letters must give the
  // same list as one in capitals.
  struct Case {
    const char* pathAndMask;
    uint8_t attrMask;
    std::vector<std::string> names;
  };
  // clang-format off
  const Case cases[] = {
    {"C:\\*.*",       0x3F, {"C", "D", "ALPHA", "ZETA", "A.TXT", "B.TXT", "README"}},
    {"C:\\*.TXT",     0x3F, {"C", "D", "A.TXT", "B.TXT"}},
    {"C:\\ALPHA\\*.*", 0x3F, {"C", "D", ".", "..", "INNER", "X.COM"}},
    {"c:\\alpha\\*.*", 0x3F, {"C", "D", ".", "..", "INNER", "X.COM"}},
    {"C:\\*.*",       0x00, {"C", "D", "A.TXT", "B.TXT", "README"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    testkit::TestPc pc(TwoDrives());
    MakeDrives(pc);
    DirList list;
    ASSERT_EQ(list.Init(kFrame, kShippedColors, winopt::kFramed, 30913), 0);
    list.SetMask(c.pathAndMask, c.attrMask);
    EXPECT_TRUE(list.Read()) << c.pathAndMask;
    EXPECT_EQ(Names(list), c.names) << c.pathAndMask;
  }
}

TEST_F(DirListTest, ItsCapacityFollowsFromTheBufferSize) {
  testkit::TestPc pc(TwoDrives());
  MakeDrives(pc);
  DirList list;
  ASSERT_EQ(list.Init(kFrame, kShippedColors, winopt::kFramed, 30913), 0);
  // 1405 entries of 22 bytes take 30910 of the 30913 bytes; below, 936 take 20592 of 20609.
  EXPECT_EQ(list.Capacity(), 1405);
  ASSERT_EQ(list.Init(kFrame, kShippedColors, winopt::kFramed, 20609), 0);
  EXPECT_EQ(list.Capacity(), 936);
  // One byte short of five entries, so there is room for four.
  ASSERT_EQ(list.Init(kFrame, kShippedColors, winopt::kFramed, 4 * 22 + 21), 0);
  EXPECT_EQ(list.Capacity(), 4);
  list.SetMask("C:\\*.*");
  list.SetShowDrives(false);
  EXPECT_TRUE(list.Read());
  // Without the drives the root has five entries. The read still succeeds with four of them, and
  // only Truncated tells that one is missing.
  EXPECT_EQ(list.ItemCount(), 4);
  EXPECT_TRUE(list.Truncated());
  // 21 bytes cannot hold one entry. Init has released the old buffer by then, so the capacity is 0
  // and the read fails instead of using the earlier entries.
  EXPECT_EQ(list.Init(kFrame, kShippedColors, winopt::kFramed, 21), 8);
  EXPECT_EQ(list.Capacity(), 0);
  EXPECT_FALSE(list.Read());
}

TEST_F(DirListTest, ABufferThatCannotBeHadIsNotEnoughMemory) {
  testkit::TestPc pc;
  uint32_t all = pc::MaxAvail();
  // Leaves about 1000 bytes free, too few for the buffer asked for below.
  pc::FarPtr hog = pc::GetMem(all - 1000);
  DirList list;
  EXPECT_EQ(list.Init(kFrame, kShippedColors, winopt::kFramed, 30913), 8);
  pc::FreeMem(hog, all - 1000);
  uint32_t before = pc::MemAvail();
  {
    // The inner scope ends the list's life before the heap is measured again, which shows that the
    // destructor gives back the whole buffer.
    DirList other;
    EXPECT_EQ(other.Init(kFrame, kShippedColors, winopt::kFramed, 30913), 0);
    EXPECT_LT(pc::MemAvail(), before);
  }
  EXPECT_EQ(pc::MemAvail(), before);
}

TEST_F(DirListTest, EnterMovesIntoDirectoriesAndOntoDrivesAndSelectsFiles) {
  testkit::TestPc pc(TwoDrives());
  MakeDrives(pc);
  DirList list;
  ASSERT_EQ(list.Init(kFrame, kShippedColors, winopt::kFramed, 30913, Arrangement::SingleColumn), 0);
  list.SetMask("C:\\*.*");
  using namespace key;
  // ALPHA, then ".." (its fourth entry) comes back with the bar on ALPHA.
  pc.Keys({kDown, kDown, kEnter, kDown, kDown, kDown, kEnter, kEsc});
  // Two Downs go from C to ALPHA, the third item. Inside ALPHA the items are C, D, "." and "..",
  // so three Downs reach "..".
  EXPECT_EQ(list.Process(), cmd::kQuit);
  EXPECT_EQ(list.Directory(), "C:\\");
  EXPECT_EQ(list.Entry(list.Current()).Name(), "ALPHA");

  // The bar is still on ALPHA: Enter opens it, End goes to X.COM, the last item, and Enter on a
  // file ends Process.
  pc.Keys({kEnter, kEnd, kEnter});
  EXPECT_EQ(list.Process(), cmd::kSelect);
  EXPECT_EQ(list.CurrentName(), "C:\\ALPHA\\X.COM");
  EXPECT_EQ(list.PathAndMask(), "C:\\ALPHA\\*.*");

  // Onto D: in its own current directory.
  pc::MakeDir("D:\\SUB");
  pc::ChangeDir("D:\\SUB");
  pc.Keys({kHome, kDown, kEnter, kEsc});
  list.Process();
  EXPECT_EQ(list.Directory(), "D:\\SUB");
  // The new directory is empty but for its own two dot entries.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"C", "D", ".", ".."}));
}

TEST_F(DirListTest, FullNamesOfEveryKindOfEntry) {
  testkit::TestPc pc(TwoDrives());
  MakeDrives(pc);
  DirList list;
  ASSERT_EQ(list.Init(kFrame, kShippedColors, winopt::kFramed, 30913), 0);
  list.SetMask("C:\\ALPHA\\*.*");
  ASSERT_TRUE(list.Read());
  // clang-format off
  const char* expected[] = {"C:\\", "D:\\", "C:\\ALPHA", "C:\\", "C:\\ALPHA\\INNER", "C:\\ALPHA\\X.COM"};
  // clang-format on
  for (uint16_t i = 1; i <= 6; ++i) EXPECT_EQ(list.FullName(i), expected[i - 1]) << i;
  // Items run from 1 to 6 here, so 0 and 7 are the nearest numbers outside the list and give an
  // empty name.
  EXPECT_EQ(list.FullName(0), "");
  EXPECT_EQ(list.FullName(7), "");
}

TEST_F(DirListTest, AFilterLeavesEntriesOut) {
  testkit::TestPc pc(TwoDrives());
  MakeDrives(pc);
  DirList list;
  ASSERT_EQ(list.Init(kFrame, kShippedColors, winopt::kFramed, 30913), 0);
  // True leaves an entry out, so of the files only README stays.
  list.SetFilter([](const DirEntry& e) { return !e.IsDrive() && !e.IsDirectory() && e.Name() != "README"; });
  list.SetMask("C:\\*.*");
  ASSERT_TRUE(list.Read());
  EXPECT_EQ(Names(list), (std::vector<std::string>{"C", "D", "ALPHA", "ZETA", "README"}));
}

TEST_F(DirListTest, OnlyFilesTakeMarksAndTheTotalsAddTheirSizes) {
  testkit::TestPc pc(TwoDrives());
  MakeDrives(pc);
  DirList list;
  ASSERT_EQ(list.Init(kFrame, kShippedColors, winopt::kFramed, 30913), 0);
  list.EnableMarking(" \xFB ");
  list.SetMask("C:\\*.*");
  ASSERT_TRUE(list.Read());
  // C, D, ALPHA, ZETA, A.TXT (100), B.TXT (2000), README (1)
  EXPECT_FALSE(list.SetMarked(1, true));
  // Item 3 is the directory ALPHA; like the drive before it, it refuses the mark.
  EXPECT_FALSE(list.SetMarked(3, true));
  EXPECT_TRUE(list.SetMarked(5, true));
  EXPECT_EQ(list.MarkedTotal(), 100u);
  // The total equals the three files alone, so drives and directories add nothing to it.
  EXPECT_EQ(list.ListedTotal(), 2101u);
  list.MarkAll(true);
  // MarkAll passes over the two drives and two directories among the seven items.
  EXPECT_EQ(list.MarkedCount(), 3);
  EXPECT_EQ(list.MarkedTotal(), 2101u);
}

TEST_F(DirListTest, AReReadKeepsTheBarAndTheMarksOnTheNamesStillThere) {
  testkit::TestPc pc(TwoDrives());
  MakeDrives(pc);
  DirList list;
  ASSERT_EQ(list.Init(kFrame, kShippedColors, winopt::kFramed, 30913), 0);
  list.EnableMarking(" \xFB ");
  list.SetMask("C:\\*.*");
  ASSERT_TRUE(list.Read());
  list.SetMarked(5, true);  // A.TXT
  list.SetMarked(7, true);  // README
  list.SetCurrent(6);       // B.TXT
  // A0.TXT sorts between A.TXT and B.TXT, since '.' (2Eh) comes before '0' (30h). B.TXT moves from
  // item 6 to 7 and README from 7 to 8, so a bar or mark kept by number would end up on the wrong
  // file.
  pc.WriteHostFile('C', "a0.txt", "new");
  list.RequestRead();
  // Process does the read that is due before it takes the key, so Esc alone is enough to bring the
  // list up to date.
  pc.Key(key::kEsc);
  list.Process();
  EXPECT_EQ(Names(list), (std::vector<std::string>{"C", "D", "ALPHA", "ZETA", "A.TXT", "A0.TXT", "B.TXT", "README"}));
  EXPECT_EQ(list.Entry(list.Current()).Name(), "B.TXT");
  EXPECT_TRUE(list.Marked(5));
  EXPECT_FALSE(list.Marked(6));
  EXPECT_TRUE(list.Marked(8));

  // Takes out the marked A.TXT. Its mark goes with it, README's mark follows to item 7, and the
  // bar stays on B.TXT.
  EXPECT_TRUE(list.RemoveItem(5));
  EXPECT_EQ(list.ItemCount(), 7);
  EXPECT_EQ(list.Entry(5).Name(), "A0.TXT");
  EXPECT_TRUE(list.Marked(7));
  EXPECT_EQ(list.MarkedCount(), 1);
  EXPECT_EQ(list.Entry(list.Current()).Name(), "B.TXT");
  // Seven items are left, so 8 is now past the end.
  EXPECT_FALSE(list.RemoveItem(8));
}

TEST_F(DirListTest, AnUnreadablePathGoesThroughTheErrorRoutine) {
  testkit::TestPc pc(TwoDrives());
  MakeDrives(pc);
  DirList list;
  ASSERT_EQ(list.Init(kFrame, kShippedColors, winopt::kFramed, 30913), 0);
  std::vector<std::string> said;
  int retries = 1;
  list.SetErrorRoutine([&](uint16_t code, std::string_view text) {
    said.push_back(std::to_string(code) + " " + std::string(text));
    // Yes the first time, no the second: the path is read twice, both failures are reported, and
    // the list ends up empty.
    return retries-- > 0;
  });
  list.SetMask("C:\\NOPE\\*.*");
  EXPECT_FALSE(list.Read());
  EXPECT_EQ(said, (std::vector<std::string>{"3 Path not found", "3 Path not found"}));
  EXPECT_EQ(list.ItemCount(), 0);
}

// The looks at entries: the second of a read fails as a failing disk's
// would (the first entry found, the search cut short after it), once or
// from then on.
std::atomic<int> looks{0};
std::atomic<bool> forGood{false};
// Counts only the looks at entries and lets other host calls through; 0 means no failure is
// forced.
int FailingLook(pc::hostcall::Kind kind, const char*) {
  if (kind != pc::hostcall::Kind::StatEntry) return 0;
  const int n = ++looks;
  return n == 2 || (forGood && n > 2) ? EIO : 0;
}

TEST_F(DirListTest, AnEntryTheDiskCannotTellOfIsAFailedReadNotAShorterList) {
  testkit::TestPc pc(TwoDrives());
  MakeDrives(pc);
  DirList list;
  ASSERT_EQ(list.Init(kFrame, kShippedColors, winopt::kFramed, 30913), 0);
  std::vector<uint16_t> codes;
  std::string said;
  list.SetErrorRoutine([&](uint16_t code, std::string_view text) {
    codes.push_back(code);
    said = text;
    return true;
  });
  list.SetMask("C:\\*.*");
  list.SetShowDrives(false);
  // Once: the retry the user asks for lists the whole directory.
  looks = 0;
  pc::hostcall::SetHook(FailingLook);
  EXPECT_TRUE(list.Read());
  // The hook is global and would go on failing calls in later tests if it stayed set.
  pc::hostcall::SetHook(nullptr);
  EXPECT_EQ(codes, std::vector<uint16_t>{30});
  EXPECT_EQ(said, "Read fault");  // in words, not its number
  EXPECT_EQ(Names(list), (std::vector<std::string>{"ALPHA", "ZETA", "A.TXT", "B.TXT", "README"}));
  // For good: no list is shown for the directory rather than a part of it.
  codes.clear();
  list.SetErrorRoutine([&](uint16_t code, std::string_view) {
    codes.push_back(code);
    // No retry here: with the failure permanent, the yes of the routine above would keep Read
    // going round.
    return false;
  });
  looks = 0;
  forGood = true;
  pc::hostcall::SetHook(FailingLook);
  EXPECT_FALSE(list.Read());
  pc::hostcall::SetHook(nullptr);
  forGood = false;
  EXPECT_EQ(codes, std::vector<uint16_t>{30});
  // The five names from the good read before are gone too, so nothing stale is shown.
  EXPECT_EQ(list.ItemCount(), 0);
}

TEST_F(DirListTest, AFolderTheUserMayNotReadOrEnterSaysAccessDenied) {
  // Root passes every permission check of the host; the run as an ordinary
  // user checks this.
  if (geteuid() == 0) GTEST_SKIP() << "root may read and enter every directory";
  testkit::TestPc pc(TwoDrives());
  pc.WriteHostFile('C', "noenter/a.txt", "a");
  pc.WriteHostFile('C', "locked/b.txt", "b");
  // Read permission alone gives the names in the directory but no look at the entries, so this
  // fails at a different point from the locked directory, which cannot even be opened.
  ASSERT_EQ(chmod(pc.HostPath('C', "noenter").c_str(), 0644), 0);  // read, not enter
  ASSERT_EQ(chmod(pc.HostPath('C', "locked").c_str(), 0), 0);
  DirList list;
  ASSERT_EQ(list.Init(kFrame, kShippedColors, winopt::kFramed, 30913), 0);
  for (const char* mask : {"C:\\NOENTER\\*.*", "C:\\LOCKED\\*.*"}) {
    std::vector<std::string> said;
    list.SetErrorRoutine([&](uint16_t code, std::string_view text) {
      said.push_back(std::to_string(code) + " " + std::string(text));
      return false;
    });
    list.SetMask(mask);
    EXPECT_FALSE(list.Read()) << mask;
    EXPECT_EQ(said, (std::vector<std::string>{"5 Access denied"})) << mask;
  }
  // Without these rights an ordinary user could not delete the files inside.
  chmod(pc.HostPath('C', "noenter").c_str(), 0755);
  chmod(pc.HostPath('C', "locked").c_str(), 0755);
}

TEST_F(DirListTest, EnterOnADriveThatIsNotReadyStaysWhereItWas) {
  testkit::TestPc pc({.drives = {{.letter = 'C'}, {.letter = 'D'}}});
  MakeDrives(pc);
  DirList list;
  ASSERT_EQ(list.Init(kFrame, kShippedColors, winopt::kFramed, 30913, Arrangement::SingleColumn), 0);
  list.SetMask("C:\\*.*");
  ASSERT_TRUE(list.Read());
  std::vector<uint16_t> codes;
  list.SetErrorRoutine([&](uint16_t code, std::string_view) {
    codes.push_back(code);
    return true;
  });
  std::string hostD = pc.HostDir('D');
  // With its host directory renamed away, drive D can no longer be read.
  ASSERT_EQ(std::rename(hostD.c_str(), (hostD + ".gone").c_str()), 0);
  pc.Keys({key::kDown, key::kEnter, key::kEsc});
  list.Process();
  std::rename((hostD + ".gone").c_str(), hostD.c_str());
  EXPECT_EQ(codes.size(), 1u);
  EXPECT_EQ(list.Directory(), "C:\\");
  // Two drives, two directories and three files: the old directory was read again in full.
  EXPECT_EQ(list.ItemCount(), 7);
}

TEST_F(DirListTest, DrawsTheCallersLineFormatInTheColourItAsksFor) {
  testkit::TestPc pc(TwoDrives());
  MakeDrives(pc);
  ColorSet colors = kShippedColors;
  // Four different attributes, so each cell checked below shows which role drew it.
  colors[role::kText] = {0x17, 0x17};
  colors[role::kAltItem] = {0x1E, 0x1E};
  colors[role::kSelItem] = {0x70, 0x70};
  colors[role::kAltSelItem] = {0x7E, 0x7E};
  DirList list;
  ASSERT_EQ(list.Init(kFrame, colors, winopt::kFramed, 30913, Arrangement::SingleColumn), 0);
  list.SetLineFormat(
      [](const DirEntry& e, uint8_t& isDirLike, std::string& text) {
        isDirLike = e.IsDrive() || e.IsDirectory();
        text = "<" + e.Name() + ">";
      },
      14);
  list.SetMask("C:\\*.*");
  pc.Key(key::kEsc);
  list.Process();
  EXPECT_EQ(pc.Text(5, 35, 5), "<C>  ");
  EXPECT_EQ(pc.Text(9, 35, 7), "<A.TXT>");
  // Item n is on row 4 + n. Row 5 is drive C under the bar, row 7 the directory ALPHA in the
  // alternate colour, and row 9 the file A.TXT in the normal one.
  EXPECT_EQ(pc.Attr(5, 35), 0x7E);
  EXPECT_EQ(pc.Attr(7, 35), 0x1E);
  EXPECT_EQ(pc.Attr(9, 35), 0x17);
}

}  // namespace
}  // namespace kit
