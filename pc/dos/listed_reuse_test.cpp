// A name the PC listed that another program replaced since (an editor that
// saves by a rename over it) is refused as changed since it was listed
// (34), even when the new file has the inode of one the PC has just
// removed; a name whose file only went away and came back as the same file,
// or a new name in that inode, is no such refusal; and a new listing takes
// the new file, within the PC's moment of trust in what it keeps of the
// folder and after it.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <fstream>

#include "pc/dos/attr.h"
#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"

namespace pc {
namespace {

using dos::testing::DosDrives;

void ListRoot() {
  SearchRec r;
  for (uint16_t rc = FindFirst("C:\\*.*", 0x37, r); rc == 0; rc = FindNext(r)) {
  }
}

TEST(ListedNames, AFileReplacedSinceItWasListedIsRefusedUntilListedAgain) {
  struct Case {
    const char* what;
    const char* written;  // the host file another program writes after the PC's delete of A.TXT
    bool byRename;        // by a new file renamed over the name, or in place
    uint16_t result;      // of the attribute change of that name
  };
  const Case cases[] = {
      {"B.TXT written in place", "b.txt", false, 0},
      {"B.TXT replaced by a rename", "b.txt", true, kEntryChanged},
      {"a new name", "d.txt", true, 0},
      {"the removed name made anew", "a.txt", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DosDrives pc;
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) pc.Write('C', n, n);
    ListRoot();
    ASSERT_EQ(DeleteFile("C:\\A.TXT"), 0);
    const std::string host = pc.HostPath('C', c.written);
    if (c.byRename) {
      std::ofstream(pc.HostPath('C', "x.new")) << "new";
      ASSERT_EQ(rename(pc.HostPath('C', "x.new").c_str(), host.c_str()), 0);
    } else {
      std::ofstream(host, std::ios::app) << "more";
    }
    std::string dos = std::string("C:\\") + c.written;
    for (char& ch : dos) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(SetFileAttr(dos, FileAttr::kHidden | FileAttr::kArchive), c.result);
    uint8_t attr = 0;
    ASSERT_EQ(GetFileAttr(dos, attr), 0);
    EXPECT_EQ(attr, c.result == 0 ? 0x22 : 0x20) << "the refused file was changed";
    // The other names are as they were listed.
    EXPECT_EQ(SetFileAttr("C:\\C.TXT", FileAttr::kArchive | FileAttr::kSystem), 0);
    // Listed again, it is the file the name stands for.
    ListRoot();
    EXPECT_EQ(SetFileAttr(dos, FileAttr::kHidden | FileAttr::kArchive), 0);
  }
}

}  // namespace
}  // namespace pc
