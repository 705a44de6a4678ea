/*
 * Checks the directory tree on host directories that a TestPc presents as drive C:, from taking
 * the buffer through the read to the paths, lines and totals. The trees are SortedDirTree objects,
 * so siblings are expected in byte order whatever order the search gives. The ReadTree helper
 * builds, sets options, requests a read and runs it, in that order because Build resets the
 * options; tests that need other steps do them by hand. The TestPc is declared before the tree, so
 * the tree goes first and gives its buffer back while that PC still exists.
 */
#include "core/dir_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/sorted_dir_tree.h"
#include "kit/screen.h"
#include "pc/dos/dirs.h"
#include "pc/machine/memory.h"
#include "pc/video/cp437.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

// The lines of a tree as the list would show them, in UTF-8.
std::vector<std::string> Lines(const DirTree& tree) {
  std::vector<std::string> out;
  uint8_t flag;
  for (uint16_t i = 1; i <= tree.EntryCount(); ++i) out.push_back(pc::Cp437ToUtf8(tree.TreeLine(i, kLineWhole, flag)));
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// Names are in upper case here, so a test of lower case cannot use this helper. AddTreeOptions
// keeps only the low eight bits, so kTreeFullPaths passed as an extra option would be lost. The
// default of 4750 bytes holds 250 entries of 19 bytes.
SortedDirTree* ReadTree(SortedDirTree& tree, uint16_t extraOptions = 0, int32_t bytes = 4750) {
  EXPECT_EQ(tree.Build(bytes), 0);
  tree.AddTreeOptions(kTreeUpperCase | extraOptions);
  tree.RequestRead();
  tree.Update();
  return &tree;
}

// The directories are made out of order, so the picture also shows the sorting. It has each shape
// of branch: DOS has a later sibling and children, BIN a later sibling only, and UTIL and WORK are
// the last of their levels.
TEST(DirTree, ShowsTheExampleTreeWithBranchLines) {
  testkit::TestPc pc;
  for (const char* d : {"work", "dos/util", "dos/bin"}) pc.MakeHostDir('C', d);
  SortedDirTree tree;
  ReadTree(tree);
  EXPECT_EQ(Joined(Lines(tree)),
            "┬─C:\\\n"
            "├─┬─DOS\n"
            "│ ├───BIN\n"
            "│ └───UTIL\n"
            "└───WORK\n");
  EXPECT_EQ(tree.TextWidth(), 4 + 2 * 2 + 2);  // UTIL at level 2
  EXPECT_EQ(tree.ItemWidth(), 1 + 10 + 1);
}

TEST(DirTree, ADriveWithOnlyTheRootHasOneLineAndItsFilesTotal) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "a.txt", std::string(100, 'x'));
  pc.WriteHostFile('C', "b.txt", std::string(2000, 'x'));
  SortedDirTree tree;
  ReadTree(tree, kTreeTotals);
  ASSERT_EQ(tree.EntryCount(), 1);
  // With no entry after the root, its line starts with a plain horizontal. The text is 5 wide, one
  // blank follows, then the total right-aligned in 8 columns.
  EXPECT_EQ(Lines(tree)[0], "──C:\\ " + std::string("    2100"));
  EXPECT_EQ(tree.ItemWidth(), 1 + 5 + 1 + 9);
}

// DEEP's 5 bytes must not reach DATA, and the root stays at 0 because no file lies directly in it.
// ScanDirectory fixes the parent before it recurses, so the order in which files and DEEP are
// found does not matter.
TEST(DirTree, TotalsCountOnlyADirectorysOwnFiles) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "data/one.dat", std::string(100, 'x'));
  pc.WriteHostFile('C', "data/two.dat", std::string(2000, 'x'));
  pc.WriteHostFile('C', "data/deep/three.dat", std::string(5, 'x'));
  SortedDirTree tree;
  ReadTree(tree, kTreeTotals);
  ASSERT_EQ(tree.EntryCount(), 3);
  EXPECT_EQ(tree.Entry(2).name.Get(), "DATA");
  // The entries are packed records: their fields are compared as copies.
  EXPECT_EQ(uint32_t{tree.Entry(2).sizeTotal}, 2100u);
  EXPECT_EQ(uint32_t{tree.Entry(3).sizeTotal}, 5u);
  EXPECT_EQ(uint32_t{tree.Entry(1).sizeTotal}, 0u);
  // The totals column starts after TextWidth + 1 characters.
  uint8_t flag;
  std::string line = tree.TreeLine(2, kLineWhole, flag);
  EXPECT_EQ(line.substr(tree.TextWidth() + 1), "    2100");
}

// The column has 8 places: a total of more bytes than 8 digits hold is
// shown in K, and one at the cap as at least that much.
TEST(DirTree, ATotalKeepsToItsEightColumns) {
  const std::string capped = std::string("  \xF2") + "4095M";  // CP437 ≥
  // The cases sit on both sides of each change of format: 99,999,999 is the last total in bytes,
  // 100,000,000 / 1024 = 97656.25 is cut to 97656K, and 0xFFFFFFFE is the last one below the cap.
  const std::pair<uint32_t, std::string> cases[] = {
      {0, "       0"},           {2100, "    2100"},          {99'999'999, "99999999"},
      {100'000'000, "  97656K"}, {1'500'000'090, "1464843K"}, {0xFFFFFFFE, "4194303K"},
      {0xFFFFFFFF, capped},
  };
  for (const auto& [total, shown] : cases) EXPECT_EQ(TreeTotalText(total), shown) << total;
}

// Sizes are added as they are, and a sum past 32 bits stops at the cap
// rather than coming round to a small number. The files are sparse: they
// take no room on the host.
TEST(DirTree, LargeTotalsStopAtTheCapAndStayInTheColumn) {
  testkit::TestPc pc;
  auto sparse = [&](const std::string& relative, uintmax_t bytes) {
    pc.WriteHostFile('C', relative, "");
    std::filesystem::resize_file(pc.HostPath('C', relative), bytes);
  };
  // The root is entry 1, so BIG, HUGE and ODD are entries 2 to 4. HUGE adds up to 6,442,450,944
  // bytes, which in 32 bits would come round to 2,147,483,648.
  sparse("big/a.dat", 1'500'000'000);
  pc.WriteHostFile('C', "big/b.dat", std::string(90, 'x'));
  sparse("huge/a.dat", 3ull << 30);
  sparse("huge/b.dat", 3ull << 30);
  pc.WriteHostFile('C', "odd/one.dat", "x");
  pc.WriteHostFile('C', "odd/two.dat", std::string(1023, 'x'));
  SortedDirTree tree;
  ReadTree(tree, kTreeTotals);
  ASSERT_EQ(tree.EntryCount(), 4);
  ASSERT_EQ(tree.Entry(3).name.Get(), "HUGE");
  EXPECT_EQ(uint32_t{tree.Entry(2).sizeTotal}, 1'500'000'090u);
  EXPECT_EQ(uint32_t{tree.Entry(3).sizeTotal}, kTreeTotalCap);
  EXPECT_EQ(uint32_t{tree.Entry(4).sizeTotal}, 1024u);
  const size_t column = size_t(tree.TextWidth()) + 1;
  std::vector<std::string> totals;
  for (uint16_t i = 1; i <= tree.EntryCount(); ++i) {
    uint8_t flag;
    // Taken from TreeLine and not from Lines: in CP437 each character is one byte, so size and
    // substr count columns. In UTF-8 the branch characters would take more.
    const std::string line = tree.TreeLine(i, kLineWhole, flag);
    // The column fills the item but for the blank at either side.
    EXPECT_EQ(line.size() + 2, size_t(tree.ItemWidth())) << line;
    totals.push_back(line.substr(column));
  }
  EXPECT_EQ(totals[1], "1464843K");
  EXPECT_EQ(totals[2], TreeTotalText(kTreeTotalCap));
  EXPECT_EQ(totals[3], "    1024");
}

TEST(DirTree, SortsSiblingsAtEveryLevelWhateverOrderDosGives) {
  testkit::TestPc pc;
  for (const char* top : {"zeta", "alpha", "mid"})
    for (const char* sub : {"s3", "s2", "s1"}) pc.MakeHostDir('C', std::string(top) + "/" + sub);
  // Four names for the comparison itself: a name comes before longer ones that start with it, and
  // "_" (0x5F) sorts after "B" (0x42), so A_B is last.
  for (const char* d : {"abcd", "abc", "a_b", "ab"}) pc.MakeHostDir('C', std::string("names/") + d);
  SortedDirTree tree;
  ReadTree(tree);
  std::vector<std::string> paths;
  for (uint16_t i = 1; i <= tree.EntryCount(); ++i) paths.push_back(tree.EntryPath(i));
  EXPECT_EQ(Joined(paths),
            "C:\\\nC:\\ALPHA\nC:\\ALPHA\\S1\nC:\\ALPHA\\S2\nC:\\ALPHA\\S3\n"
            "C:\\MID\nC:\\MID\\S1\nC:\\MID\\S2\nC:\\MID\\S3\n"
            "C:\\NAMES\nC:\\NAMES\\AB\nC:\\NAMES\\ABC\nC:\\NAMES\\ABCD\nC:\\NAMES\\A_B\n"
            "C:\\ZETA\nC:\\ZETA\\S1\nC:\\ZETA\\S2\nC:\\ZETA\\S3\n");
}

TEST(DirTree, ALowerCaseTreeSortsByTheLowerCaseBytes) {
  // "_" lies between the capitals and the small letters.
  for (bool upper : {true, false}) {
    testkit::TestPc pc;
    pc.MakeHostDir('C', "b");
    pc.MakeHostDir('C', "_x");
    SortedDirTree tree;
    ASSERT_EQ(tree.Build(4750), 0);
    if (upper) tree.AddTreeOptions(kTreeUpperCase);
    tree.RequestRead();
    tree.Update();
    ASSERT_EQ(tree.EntryCount(), 3) << upper;
    // In upper case "B" is 0x42 and comes before "_" at 0x5F; in lower case "b" is 0x62 and comes
    // after it. The names must therefore be sorted as stored.
    EXPECT_EQ(tree.Entry(2).name.Get(), upper ? "B" : "_x") << upper;
    EXPECT_EQ(tree.EntryPath(1), upper ? "C:\\" : "c:\\") << upper;
  }
}

TEST(DirTree, AFullBufferKeepsWhatFitAndSortsIt) {
  // Capacity 3 with the five directories one level down and at the top.
  for (std::string parent : {"top/", ""}) {
    testkit::TestPc pc;
    for (const char* d : {"e", "d", "c", "b", "a"}) pc.MakeHostDir('C', parent + d);
    SortedDirTree tree;
    // 75 bytes: three entries, and 18 bytes left over that are one short of a fourth.
    ReadTree(tree, 0, 3 * 19 + 18);
    EXPECT_EQ(tree.Capacity(), 3);
    ASSERT_EQ(tree.EntryCount(), 3) << parent;
    if (parent.empty()) {
      // Which two of the five were kept depends on the order the search gave, so only their order
      // is checked.
      EXPECT_LT(tree.Entry(2).name.Get(), tree.Entry(3).name.Get());
    } else {
      EXPECT_EQ(tree.Entry(2).name.Get(), "TOP");
      EXPECT_EQ(tree.Entry(3).level, 2);
    }
  }
}

// The buffer holds the root and two directories: full only when a third
// one had to be left out, wherever it stands.
TEST(DirTree, SaysWhenADirectoryWasLeftOut) {
  struct Case {
    std::vector<const char*> dirs;
    bool full;
  };
  // A buffer filled to its last entry is not yet full in this sense: ScanDirectory sets the mark
  // only when it meets a further directory with no entry left for it.
  const Case cases[] = {{{"a"}, false},
                        {{"a", "b"}, false},
                        {{"a", "a/b"}, false},
                        {{"a", "b", "c"}, true},
                        {{"a", "a/b", "a/b/c"}, true}};
  for (const Case& c : cases) {
    testkit::TestPc pc;
    for (const char* d : c.dirs) pc.MakeHostDir('C', d);
    SortedDirTree tree;
    ReadTree(tree, 0, 3 * 19);
    EXPECT_EQ(tree.Full(), c.full) << c.dirs.size() << " " << c.dirs.back();
    // The next read, with the last one gone, has room again.
    std::filesystem::remove(pc.HostPath('C', c.dirs.back()));
    tree.RequestRead();
    tree.Update();
    EXPECT_FALSE(tree.Full()) << c.dirs.back();
  }
}

// If the scan took "." as a directory it would go down into ONE again and again until the buffer
// was full.
TEST(DirTree, DotEntriesNeverBecomeTreeEntries) {
  testkit::TestPc pc;
  pc.MakeHostDir('C', "one/two");
  SortedDirTree tree;
  ReadTree(tree);
  ASSERT_EQ(tree.EntryCount(), 3);  // C:\, ONE, TWO: no "." or ".." below ONE
  for (uint16_t i = 1; i <= 3; ++i) EXPECT_NE(tree.Entry(i).name.Get()[0], '.');
}

TEST(DirTree, SelectsAndFlagsTheCurrentDosDirectory) {
  for (bool flagIt : {false, true}) {
    testkit::TestPc pc;
    pc.MakeHostDir('C', "dos/util");
    // AAA sorts before DOS, which makes UTIL entry 4, well away from the root that Update selects
    // first.
    pc.MakeHostDir('C', "aaa");
    ASSERT_EQ(pc::ChangeDir("C:\\DOS\\UTIL"), 0);
    SortedDirTree tree;
    ReadTree(tree, flagIt ? kTreeFlagCurrent : 0);
    EXPECT_EQ(tree.CurrentPath(), "C:\\DOS\\UTIL") << flagIt;
    // Starts at a value the tree does not use, so the check also shows that TreeLine writes the
    // flag when it is 0.
    uint8_t flag = 9;
    tree.TreeLine(tree.Selected(), kLineFlag, flag);
    EXPECT_EQ(flag, flagIt ? 1 : 0);
  }
}

TEST(DirTree, FullPathLinesShowEveryPath) {
  testkit::TestPc pc;
  std::string deep = "aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/gggg";
  pc.MakeHostDir('C', deep);
  SortedDirTree tree;
  ASSERT_EQ(tree.Build(4750), 0);
  tree.AddTreeOptions(kTreeUpperCase);
  // Comes after Build, which would switch back to branch lines.
  tree.UseFullPathLines();
  tree.RequestRead();
  tree.Update();
  ASSERT_EQ(tree.EntryCount(), 8);
  std::vector<std::string> lines = Lines(tree);
  EXPECT_EQ(lines[0], "C:\\");
  EXPECT_EQ(lines[4], "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD");
  EXPECT_EQ(lines[7], "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGG");
  // The longest path is 3 + 6 * 9 + 4 = 61 characters.
  EXPECT_EQ(tree.TextWidth(), lines[7].size());
  tree.UseBranchLines();
  // No new read is needed to change the format. GGGG is at level 7, and its six ancestors below
  // the root have no later siblings, so each gives two blanks.
  EXPECT_EQ(Lines(tree)[7], "            └───GGGG");
}

TEST(DirTree, EntryPathOutsideTheTreeIsEmpty) {
  testkit::TestPc pc;
  pc.MakeHostDir('C', "dos");
  SortedDirTree tree;
  ASSERT_EQ(tree.Build(4750), 0);
  EXPECT_EQ(tree.EntryPath(1), "");  // not read yet
  tree.AddTreeOptions(kTreeUpperCase);
  tree.RequestRead();
  tree.Update();
  // The tree has two entries, so 3 is the first index past the end.
  for (uint16_t index : {0, 3, 65535}) EXPECT_EQ(tree.EntryPath(index), "") << index;
  EXPECT_EQ(tree.EntryPath(2), "C:\\DOS");
}

TEST(DirTree, AnUnreadableDriveReportsInvalidDriveAndMayRetry) {
  testkit::TestPc pc;
  SortedDirTree tree;
  ASSERT_EQ(tree.Build(4750), 0);
  std::vector<std::pair<uint16_t, std::string>> reports;
  tree.SetErrorRoutine([&](uint16_t code, std::string_view text) {
    reports.emplace_back(code, std::string(text));
    // The report is stored first, so the size is 1 at the first call, which asks for another read,
    // and 2 at the second, which ends the loop in Update.
    return reports.size() < 2;  // one retry, then give up
  });
  // A letter other than the current drive's marks a read as due, so Update needs no RequestRead
  // here.
  tree.SetTreeDrive('q');
  EXPECT_EQ(tree.TreeDrive(), 'Q');
  tree.Update();
  EXPECT_EQ(tree.EntryCount(), 0);
  EXPECT_EQ(tree.Selected(), 0);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].first, kInvalidDriveError);
  EXPECT_EQ(reports[0].second, "Invalid drive");
  EXPECT_EQ(tree.CurrentPath(), "");
}

TEST(DirTree, TheBufferIsCutToTheLimitAndToTheLargestFreeBlock) {
  testkit::TestPc pc;
  struct Case {
    int32_t asked;
    uint16_t bytes;  // 0: the build fails with 8
  };
  // 18 bytes are one short of an entry, and -19 must count as 0 rather than turn into a huge
  // unsigned size.
  const Case cases[] = {{100000, 65521}, {65521, 65521}, {4750, 4750}, {18, 0}, {0, 0}, {-19, 0}};
  for (const auto& c : cases) {
    SortedDirTree tree;
    uint16_t result = tree.Build(c.asked);
    EXPECT_EQ(result, c.bytes ? 0 : 8) << c.asked;
    EXPECT_EQ(tree.BufferBytes(), c.bytes) << c.asked;
    EXPECT_EQ(tree.Capacity(), c.bytes / 19) << c.asked;
    if (!c.bytes) {
      // A tree without a buffer reads nothing and reaches nowhere.
      tree.RequestRead();
      tree.Update();
      EXPECT_EQ(tree.EntryCount(), 0) << c.asked;
      EXPECT_EQ(tree.Entry(7).level, 0) << c.asked;
      uint8_t flag;
      EXPECT_EQ(tree.TreeLine(1, kLineWhole, flag), "") << c.asked;
    }
  }
  uint32_t before = pc::MaxAvail();
  {
    SortedDirTree tree;
    ASSERT_EQ(tree.Build(4750), 0);
    EXPECT_LT(pc::MaxAvail(), before);
  }
  EXPECT_EQ(pc::MaxAvail(), before);  // the buffer goes back with the tree
}

TEST(DirTree, ASmallHeapCutsTheBufferToWhatIsFree) {
  testkit::TestPc pc({.memoryKB = 256});
  uint32_t largest = pc::MaxAvail();
  // Makes sure that the free block, and not the limit of 65521, is what cuts the buffer.
  ASSERT_LT(largest, 65521u);
  SortedDirTree tree;
  ASSERT_EQ(tree.Build(65521), 0);
  EXPECT_EQ(tree.BufferBytes(), largest);
}

TEST(DirTree, TheReadLeavesTheProgressMarkBesideTheScanningMessage) {
  testkit::TestPc pc;
  // One directory is enough: the mark is drawn only after an entry has been found, and 0xFE is
  // what stays once FindNext returns.
  pc.MakeHostDir('C', "dos");
  SortedDirTree tree;
  ReadTree(tree);
  int h = kit::ScreenHeight();
  EXPECT_EQ(pc.Char(h, 24), 0xFE);
  EXPECT_EQ(pc.Attr(h, 24), 0x0F);
}

}  // namespace
}  // namespace kvn
