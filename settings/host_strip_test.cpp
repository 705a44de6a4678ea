/*
 * Walks the bar over the entries of both panes and compares what the change handlers leave in
 * pc::HostLine() with paths on the host. SetUp puts names that do not fit 8.3 beside B.TXT, so a
 * DOS name shown in place of the host's own fails. Each test calls ShowPanes() first, because
 * FilePane() and TreePane() are dereferenced without a null check.
 */
#include "settings/host_strip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "pc/dos/errors.h"
#include "pc/video/video.h"
#include "settings/info_panel.h"
#include "settings/panes.h"
#include "settings/panes_testing.h"

namespace kvn {
namespace {

class HostStripTest : public testing::PanesTest {
 protected:
  void SetUp() override {
    pc_.MakeHostDir('C', "Some Dir/Inner Folder");
    pc_.WriteHostFile('C', "My Long Name.txt", "x");
    pc_.WriteHostFile('C', "B.TXT", "x");
    pc_.WriteHostFile('C', "Some Dir/Notes From Meeting.txt", "x");
  }
  std::string Root() const { return pc_.HostDir('C'); }
};

TEST_F(HostStripTest, TheFilePaneShowsTheHostPathOfEveryEntryUnderTheBar) {
  ShowPanes();
  FilePaneList& files = *FilePane();
  // A set makes the order of the entries irrelevant, while one entry with an empty line would
  // still add "" and fail.
  std::set<std::string> shown;
  for (uint16_t i = 1; i <= files.ItemCount(); ++i) {
    files.SetCurrent(i);
    ShowItemInfo();
    shown.insert(pc::HostLine());
  }
  // The drive entry stands for the drive's folder.
  EXPECT_EQ(shown, (std::set<std::string>{Root(), pc_.HostPath('C', "Some Dir"), pc_.HostPath('C', "My Long Name.txt"),
                                          pc_.HostPath('C', "B.TXT")}));
}

TEST_F(HostStripTest, TheTreeShowsTheHostPathOfItsDirectory) {
  ShowPanes();
  TreePaneList& tree = *TreePane();
  std::set<std::string> shown;
  for (uint16_t i = 1; i <= tree.ItemCount(); ++i) {
    tree.SetCurrent(i);
    ShowTreeInfo();
    shown.insert(pc::HostLine());
  }
  EXPECT_EQ(shown,
            (std::set<std::string>{Root(), pc_.HostPath('C', "Some Dir"), pc_.HostPath('C', "Some Dir/Inner Folder")}));
}

TEST_F(HostStripTest, AnEntryThatIsGoneShowsNothingAndAPendingErrorStaysPending) {
  ShowPanes();
  FilePaneList& files = *FilePane();
  for (uint16_t i = 1; i <= files.ItemCount(); ++i)
    if (files.Entry(i).Name() == "B.TXT") files.SetCurrent(i);
  ShowItemInfo();
  ASSERT_EQ(pc::HostLine(), pc_.HostPath('C', "B.TXT"));
  // Only the host file goes; the bar stays on the entry, so the next look-up has to notice.
  std::remove(pc_.HostPath('C', "B.TXT").c_str());
  ShowItemInfo();
  EXPECT_EQ(pc::HostLine(), "") << "no name a create would make is shown";

  pc::SetDosError(pc::kAccessDenied);
  // With `found` false the call would return before pc::HostNameOf, the look-up whose effect on
  // the pending error is tested here.
  ShowHostNameOf("C:\\B.TXT", true);
  EXPECT_EQ(pc::PeekDosError(), pc::kAccessDenied) << "a pending error stays pending";
  pc::DosError();
}

}  // namespace
}  // namespace kvn
