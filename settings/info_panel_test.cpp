/*
 * Tests of the info panel run against a simulated PC: they call its paint routines and compare the
 * screen's bytes and attributes with literal rows. Host files are written first, since ShowPanes
 * reads the lists the panel describes; changes made after it test what the panel looks up for
 * itself. ShowEntry then moves the file pane's bar and repaints through ShowItemInfo. Some tests
 * check state the panel leaves behind instead: the current directory, the current drive, the
 * pending DOS error and the case of names.
 */
#include "settings/info_panel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/main_state.h"
#include "kit/picture.h"
#include "pc/bios/keyboard.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/machine/memory.h"
#include "settings/panes.h"
#include "settings/panes_testing.h"

namespace kvn {
namespace {

const std::string kBanner(shipped::kBanner);

// "F1 F1 F1" for three cells.
std::string SameAttrs(const std::string& attr, int cells) {
  // The first attribute is written before the loop, so a count of 0 gives one cell just as 1 does.
  std::string out = attr;
  for (int i = 1; i < cells; ++i) out += " " + attr;
  return out;
}

// Fixes the label and both sizes that the first-row test expects literally.
testkit::PcSetup LabelledDrive() {
  testkit::PcSetup setup;
  setup.drives = {{.letter = 'C', .label = "DATA", .freeBytes = 500'000, .sizeBytes = 1'000'000}};
  return setup;
}

class InfoPanelTest : public testing::PanesTest {
 protected:
  InfoPanelTest() : PanesTest(LabelledDrive()) {}

  // Puts the file pane's bar on the entry named `name` and paints the panel.
  void ShowEntry(const std::string& name) {
    FilePaneList& files = *FilePane();
    // Entries are numbered from 1, so the last index is ItemCount() itself.
    for (uint16_t i = 1; i <= files.ItemCount(); ++i) {
      if (files.Entry(i).Name() == name) files.SetCurrent(i);
    }
    // A failed ASSERT returns from this method alone: the paint is skipped, but the calling test
    // runs on.
    ASSERT_EQ(files.Entry(files.Current()).Name(), name);
    ShowItemInfo();
  }
  // Columns count from 1 and string offsets from 0: Bytes(2, 63, 18) takes offsets 62 to 79, the
  // end of the row.
  std::string Bytes(int row, int col, int length) const {
    return pc_.RowBytes(row).substr(size_t(col - 1), size_t(length));
  }
};

TEST_F(InfoPanelTest, FirstRowShowsModeDriveLabelDiskAndMemoryInPair14) {
  pc_.WriteHostFile('C', "a.txt", "x");
  ShowPanes();
  ShowEntry("A.TXT");
  // Read after the paint, so the comparison holds only while free memory stays the same between
  // the two.
  std::string memory = kit::FormatPicture(pc::MemAvail(), "###,###,###");
  // The literal is split after \xDD because the A of ALT is a hex digit and would be taken into
  // the escape. The pieces add up to 6 + 15 + 18 + 18 + 11 + 12 = 80 columns.
  EXPECT_EQ(pc_.RowBytes(1),
            "\xDD"
            "ALT\xDE "
            "C: DATA        "
            "  1,000,000 bytes "
            "    500,000 free\xDE " +
                memory + " free ram  \xDE");
  EXPECT_EQ(pc_.Attrs(1, 1, 3), "F1 F1 F1");
  EXPECT_EQ(pc_.Attrs(1, 78, 3), "F1 F1 F1");
}

TEST_F(InfoPanelTest, SecondRowShowsMarkedTotalBannerAndListTotal) {
  // The sizes add up to 1234 + 766 = 2,000, so the list total differs from the marked total of
  // 1,234.
  pc_.WriteHostFile('C', "a.txt", std::string(1234, 'x'));
  pc_.WriteHostFile('C', "b.txt", std::string(766, 'x'));
  ShowPanes();
  ShowEntry("A.TXT");
  // Row 2 splits into 21 columns for the marked total, 41 for the banner and 18 for the list
  // total.
  EXPECT_EQ(Bytes(2, 1, 21), std::string(21, ' '));
  EXPECT_EQ(pc_.Attrs(2, 1, 1), "1E");
  EXPECT_EQ(Bytes(2, 22, 41), kBanner);
  EXPECT_EQ(Bytes(2, 63, 18), "      2,000 bytes ");
  EXPECT_EQ(pc_.Attrs(2, 63, 1), "1E");

  FilePane()->SetMarked(FilePane()->Current(), true);
  ShowItemInfo();
  EXPECT_EQ(Bytes(2, 1, 21), "       1,234 bytes \xFB ");
  EXPECT_EQ(pc_.Attrs(2, 1, 21), SameAttrs("F1", 21));
  EXPECT_EQ(Bytes(2, 22, 41), kBanner);

  // Copy and move repaint the totals in pair 14, the list total included.
  ShowMarkedTotals();
  EXPECT_EQ(pc_.Attrs(2, 63, 1), "F1");
}

TEST_F(InfoPanelTest, BottomRowDescribesFilesAndDirectoriesByTheirAttributes) {
  pc_.WriteHostFile('C', "kvn.exe", std::string(5120, 'x'));
  pc_.MakeHostDir('C', "some.dir");
  pc_.MakeHostDir('C', ".secret");
  ShowPanes();
  // 0x21 is read-only (0x01) plus archive (0x20), shown as R..A. It is set after the list was
  // read, so the panel has to take it from the disk.
  ASSERT_EQ(pc::SetFileAttr("C:\\KVN.EXE", 0x21), 0);
  ShowEntry("KVN.EXE");
  EXPECT_EQ(Bytes(25, 1, 31), " KVN     .EXE       5,120 R..A ");
  EXPECT_EQ(pc_.Attrs(25, 1, 1), "07");
  EXPECT_EQ(pc_.Attrs(25, 80, 1), "07");

  ShowEntry("SOME.DIR");
  // The explicit length of 31 is needed because the text holds a zero byte, which would otherwise
  // end it after SOME.
  EXPECT_EQ(Bytes(25, 1, 31), std::string(" SOME    \0\x11 DIRECTORY  created ", 31));
  EXPECT_EQ(pc_.Attrs(25, 1, 1), "0E");

  // A hidden directory is left undescribed.
  FilePaneList& files = *FilePane();
  // Finds the entry by its bits, directory (0x10) plus hidden (0x02), rather than by name.
  for (uint16_t i = 1; i <= files.ItemCount(); ++i) {
    if (files.Entry(i).attr.bits == 0x12) files.SetCurrent(i);
  }
  ASSERT_EQ(files.Entry(files.Current()).attr.bits, 0x12);
  ShowItemInfo();
  EXPECT_EQ(pc_.RowBytes(25), std::string(80, ' '));
  EXPECT_EQ(pc_.RowBytes(24), std::string(80, ' '));
}

TEST_F(InfoPanelTest, AVanishedFileIsShownByItsFullNameAlone) {
  pc_.WriteHostFile('C', "gone.txt", "x");
  ShowPanes();
  // Removed only after ShowPanes, so the list still holds an entry whose file is gone.
  std::remove(pc_.HostPath('C', "gone.txt").c_str());
  ShowEntry("GONE.TXT");
  EXPECT_EQ(Bytes(25, 1, 14), " C:\\GONE.TXT  ");
  EXPECT_EQ(pc_.Attrs(25, 1, 1), "1E");
}

TEST_F(InfoPanelTest, ItemInfoMakesTheListedDirectoryCurrentAndTreeInfoTheRoot) {
  pc_.MakeHostDir('C', "dos/util");
  pc_.WriteHostFile('C', "dos/util/x.com", "x");
  ShowPanes("C:\\DOS\\UTIL\\*.*");
  ShowEntry("X.COM");
  std::string current;
  // Drive 3 is C, counting from A as 1.
  ASSERT_EQ(pc::GetCurrentDir(3, current), 0);
  EXPECT_EQ(current, "C:\\DOS\\UTIL");
  EXPECT_EQ(Main().CurrentDrive, 'C');

  ShowTreeInfo();
  ASSERT_EQ(pc::GetCurrentDir(3, current), 0);
  EXPECT_EQ(current, "C:\\");
  EXPECT_EQ(Bytes(2, 1, 80), std::string(21, ' ') + kBanner + std::string(18, ' '));
  EXPECT_EQ(Bytes(25, 1, 4), "C:\\ ");
  EXPECT_EQ(pc_.Attrs(25, 1, 1), "1E");
}

TEST_F(InfoPanelTest, UnreadableDiskFiguresLeaveNoErrorForTheNextLook) {
  pc_.MakeHostDir('C', "dos");
  pc_.WriteHostFile('C', "dos/x.com", "x");
  ShowPanes("C:\\DOS\\*.*");
  // A drive that is gone: its size and free space cannot be read, which DOS
  // reports as a figure, not as an error.
  Main().CurrentDrive = 'Q';
  // Leaves C:\DOS first, so that finding it current at the end proves ShowEntry changed to it.
  ASSERT_EQ(pc::ChangeDir("C:\\"), 0);
  ShowMarkedTotals();
  EXPECT_EQ(pc::PeekDosError(), 0);
  // So the next look still makes the listed directory current.
  ShowEntry("X.COM");
  EXPECT_EQ(Main().CurrentDrive, 'C');
  std::string current;
  ASSERT_EQ(pc::GetCurrentDir(3, current), 0);
  EXPECT_EQ(current, "C:\\DOS");
}

TEST_F(InfoPanelTest, CapsLockDecidesTheCaseOfTheNamesFromTheNextLook) {
  pc_.WriteHostFile('C', "a.txt", "x");
  ShowPanes();
  ShowEntry("A.TXT");
  EXPECT_FALSE(Main().UpperCaseNames);
  pc::SetShiftFlags(pc::shift::kCapsLock);
  // The Caps Lock state reaches UpperCaseNames through this paint, not when the key flag changes.
  ShowItemInfo();
  EXPECT_TRUE(Main().UpperCaseNames);
}

using InfoPanelUnlabelledTest = testing::PanesTest;

TEST_F(InfoPanelUnlabelledTest, ADriveWithoutLabelShowsNoVolume) {
  pc_.WriteHostFile('C', "a.txt", "x");
  ShowPanes();
  ShowItemInfo();
  EXPECT_EQ(VolumeLabel(), "NO VOLUME");
  // Offset 6 skips the mode field, the six bytes before the drive letter.
  EXPECT_EQ(pc_.RowBytes(1).substr(6, 14), "C: NO VOLUME  ");
}

testkit::PcSetup MonoScreen() {
  testkit::PcSetup setup;
  setup.display = "mono";
  return setup;
}

class InfoPanelMonoTest : public testing::PanesTest {
 protected:
  InfoPanelMonoTest() : PanesTest(MonoScreen()) {}
};

TEST_F(InfoPanelMonoTest, ListTotalKeepsTheColourByteWhileTheRestTakesMonoBytes) {
  pc_.WriteHostFile('C', "a.txt", "x");
  ShowPanes();
  ShowItemInfo();
  EXPECT_EQ(pc_.Attrs(1, 1, 1), "70");   // pair 14, mono byte
  EXPECT_EQ(pc_.Attrs(2, 22, 1), "70");  // the banner: pair 3, mono byte
  EXPECT_EQ(pc_.Attrs(2, 63, 1), "1E");  // the list total: pair 3's colour byte
}

}  // namespace
}  // namespace kvn
