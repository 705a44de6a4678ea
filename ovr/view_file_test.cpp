#include "ovr/view_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/keys.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "kit/text_buffer.h"
#include "ovr/edit_file.h"
#include "pc/console/headless.h"
#include "settings/panes_testing.h"

namespace kvn::ovr {
namespace {

using kit::key::kEnter;
using kit::key::kEsc;

// Every screen the program waits on: its first text row and bottom row;
// then the next key.
struct Screens {
  Screens(testkit::TestPc& pc, std::vector<uint16_t> keys) : keys_(std::move(keys)) {
    pc::headless::SetWaitHook([this, &pc] {
      top.push_back(pc.Row(1));
      second.push_back(pc.Row(2));
      bottom.push_back(pc.Row(kit::ScreenHeight()));
      if (next_ >= keys_.size()) return false;
      pc.Key(keys_[next_++]);
      return true;
    });
  }
  ~Screens() { pc::headless::SetWaitHook({}); }
  static bool Any(const std::vector<std::string>& rows, const std::string& text) {
    for (const std::string& r : rows)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> top, second, bottom;

 private:
  std::vector<uint16_t> keys_;
  size_t next_ = 0;
};

class ViewFileTest : public kvn::testing::PanesTest {};

// Enter views a text file; a program or an archive is left to its own
// module, so nothing is shown for them.
TEST_F(ViewFileTest, EnterViewsFilesThatAreNeitherProgramsNorArchives) {
  struct Case {
    const char* host;
    bool viewed;
  };
  const Case cases[] = {{"notes.txt", true}, {"noext", true},     {"tool.com", false},
                        {"run.exe", false},  {"pack.zip", false}, {"pack.lzh", false}};
  for (const Case& c : cases) pc_.WriteHostFile('C', c.host, std::string("inside ") + c.host + "\n");
  ShowPanes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    FilePaneList& file = *FilePane();
    for (uint16_t i = 1; i <= file.ItemCount(); ++i)
      if (kit::EqualNoCase(kit::FilePart(file.FullName(i)), c.host)) file.SetCurrent(i);
    Screens screens(pc_, {kEsc});
    OpenCurrentFile();
    EXPECT_EQ(Screens::Any(screens.second, std::string("inside ") + c.host), c.viewed);
  }
}

// F7 from the file pane views the file under the bar; from the tree pane it
// asks for the name, and a name that is no file is said to be so.
TEST_F(ViewFileTest, F7ViewsTheFileOrAsksForItsName) {
  pc_.WriteHostFile('C', "a.txt", "alpha\n");
  ShowPanes();
  FilePaneList& file = *FilePane();
  for (uint16_t i = 1; i <= file.ItemCount(); ++i)
    if (kit::FilePart(file.FullName(i)) == "A.TXT") file.SetCurrent(i);
  file.SetActive(true);
  {
    Screens screens(pc_, {kEsc});
    ViewFileOrAsk();
    EXPECT_TRUE(Screens::Any(screens.second, "alpha"));
  }
  file.SetActive(false);
  {
    Screens screens(pc_, {0x1519, 'A' | 0x1E00, '.' | 0x3400, 'T' | 0x1400, 'X' | 0x2D00, 'T' | 0x1400, kEnter, kEsc});
    ViewFileOrAsk();
    EXPECT_TRUE(Screens::Any(screens.bottom, "VIEW FILE:"));
    EXPECT_TRUE(Screens::Any(screens.second, "alpha"));
  }
  {
    Screens screens(pc_, {0x1519, 'Q' | 0x1000, kEnter, kEnter});
    ViewFileOrAsk();
    EXPECT_TRUE(Screens::Any(screens.bottom, "IS NOT A FILE"));
  }
  EXPECT_EQ(pc::headless::StarvedWaits(), 0);
}

// A file too large for the editor says so first, then opens in the
// browser; the file is not touched.
TEST_F(ViewFileTest, AFileTooLargeForTheEditorOpensInTheBrowser) {
  const std::string big(kit::TextBuffer::LargestFile() + 100, 'b');
  // The longest name a file can have: the whole message still fits the row.
  pc_.WriteHostFile('C', "bigfile1.txt", big);
  Screens screens(pc_, {kEnter, kEsc});
  EditFile("C:\\BIGFILE1.TXT");
  EXPECT_TRUE(Screens::Any(screens.bottom, " BIGFILE1.TXT IS TOO LARGE TO EDIT (ROOM FOR " +
                                               kit::NumberText(kit::TextBuffer::LargestFile()) +
                                               " BYTES): IN THE BROWSER "));
  EXPECT_TRUE(Screens::Any(screens.top, "C:\\BIGFILE1.TXT  " + std::to_string(big.size()) + " bytes"));
  EXPECT_EQ(pc_.ReadHostFile('C', "bigfile1.txt"), big);
  EXPECT_EQ(pc::headless::StarvedWaits(), 0);
}

// F2 with the bar on "..", a directory or a drive names it and edits nothing.
TEST_F(ViewFileTest, EditingADirectoryOrADriveSaysItIsNotAFile) {
  pc_.MakeHostDir('C', "SUB");
  for (const char* name : {"C:\\SUB", "C:\\"}) {
    SCOPED_TRACE(name);
    Screens screens(pc_, {kEnter, kEsc});
    EditFile(name);
    EXPECT_TRUE(Screens::Any(screens.bottom, std::string(name) + " IS NOT A FILE !"));
    EXPECT_FALSE(Screens::Any(screens.bottom, "PATH NOT FOUND"));
  }
}

}  // namespace
}  // namespace kvn::ovr
