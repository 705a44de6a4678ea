// The compress and uncompress commands on the headless PC: the texts and
// attributes of the bottom rows, and the command lines they run.
#include "run/archive_front_end.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "kit/input.h"
#include "kit/keys.h"
#include "pc/console/headless.h"
#include "settings/config_block.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

using kit::key::kEnter;
using kit::key::kEsc;

// One call of the runner, kept so that tests can compare the line without starting a program.
struct Ran {
  std::string line;
  bool askEdit = false;
};

class ArchiveFrontEnd : public ::testing::Test {
 protected:
  // Each archiver gets its own path, so the recorded line shows which setting was used. The
  // archive and target start empty, so nothing is offered from an earlier test.
  void SetUp() override {
    saved_ = Config();
    Config().ZipProgram.Set("C:\\UTIL\\PKZIP.EXE");
    Config().UnzipProgram.Set("C:\\UTIL\\PKUNZIP.EXE");
    Config().LharcProgram.Set("C:\\UTIL\\LHARC.EXE");
    Config().PackArchive.Set("");
    Config().UnpackTarget.Set("");
  }
  void TearDown() override {
    pc::headless::SetWaitHook({});
    Config() = saved_;
  }
  // Types `input` (one string per wait: text ending in Enter, or Esc), keeping
  // the two bottom rows at each wait.
  void Feed(std::deque<std::string> input) {
    rows_.clear();
    // The lambda owns its copy of the input and uses it up across waits, hence `mutable`. It stays
    // installed until the next Feed or TearDown.
    pc::headless::SetWaitHook([this, input]() mutable {
      const int h = 25;
      // Taken before any key is sent, so rows_[0] is the first prompt as the user would see it.
      // The fixed 25 matches the terminal rows given to pc_.
      rows_.push_back({pc_.Row(h - 1), pc_.Row(h), pc_.Attrs(h - 1, 1, 1), pc_.Attrs(h, 1, 1), pc_.Screen()});
      if (input.empty()) return false;
      // "text|keys": the keys wait until the text is on the screen (a wait
      // with a time limit may come first).
      std::string next = input.front();
      if (size_t bar = next.find('|'); bar != std::string::npos) {
        // The text is not there yet, so the item stays in the queue and is tried again at the next
        // wait. "Make new directory|N" holds back its N until the question is shown.
        if (pc_.Screen().find(next.substr(0, bar)) == std::string::npos) return true;
        next = next.substr(bar + 1);
      }
      input.pop_front();
      if (next == "ESC") {
        pc_.Key(kEsc);
      } else if (next.size() == 1) {
        // A single character goes without Enter, while an empty string falls to the last branch
        // and sends Enter alone.
        pc_.Type(next);  // an answer key, alone
      } else {
        pc_.Type(next);
        pc_.Key(kEnter);
      }
      return true;
    });
  }
  ProgramRunner Recorder() {
    // The line is copied into a string because the view may point to a temporary that ends with
    // the call.
    return [this](std::string_view line, bool askEdit) { ran_.push_back({std::string(line), askEdit}); };
  }
  struct Rows {
    std::string above, bottom, aboveAttr, bottomAttr, screen;
  };
  testkit::TestPc pc_{{.terminalRows = 25}};
  ConfigBlock saved_;
  std::vector<Rows> rows_;
  std::vector<Ran> ran_;
};

TEST_F(ArchiveFrontEnd, OneFileRunsTheAddLineAtOnce) {
  Feed({"C:\\STORE.ZIP"});
  CompressFiles("C:\\DOCS\\A.TXT", Recorder());
  ASSERT_EQ(ran_.size(), 1u);
  EXPECT_EQ(ran_[0].line, "C:\\UTIL\\PKZIP.EXE -A C:\\STORE.ZIP C:\\DOCS\\A.TXT");
  EXPECT_FALSE(ran_[0].askEdit);
  ASSERT_FALSE(rows_.empty());
  EXPECT_EQ(rows_[0].above.substr(0, 30), " Add A.TXT to compress file   ");
  EXPECT_EQ(rows_[0].aboveAttr, "E0");
  EXPECT_EQ(rows_[0].bottom.find(" ie C:\\STORE.ZIP, C:\\STORE.LZH  Compress File: "), 0u) << rows_[0].bottom;
  EXPECT_EQ(Config().PackArchive.Get(), "C:\\STORE.ZIP");
}

TEST_F(ArchiveFrontEnd, SeveralFilesOfferTheLineForEditing) {
  Feed({"STORE.LZH"});
  CompressFiles("C:\\DOCS\\*.*", Recorder());
  // The archive was typed without a directory and goes into the line as it is.
  ASSERT_EQ(ran_.size(), 1u);
  EXPECT_EQ(ran_[0].line, "C:\\UTIL\\LHARC.EXE A STORE.LZH C:\\DOCS\\*.*");
  EXPECT_TRUE(ran_[0].askEdit);
  EXPECT_EQ(rows_[0].above.substr(0, 58), " More than one file was selected you may want to edit *.* ");
}

TEST_F(ArchiveFrontEnd, TheArchivesTypeComesFromItsExtension) {
  struct Case {
    std::string typed;
    bool runs;
  } cases[] = {{"store.lzh", true}, {"C:\\STORE.ZIP", true}, {"C:\\STORE.ARJ", false}, {"C:\\STORE", false}};
  for (const Case& c : cases) {
    ran_.clear();
    // Cleared for each case, so that the type can come only from the name typed in that round.
    // Lower case counts as well, while ARJ and a missing extension run nothing.
    Config().PackArchive.Set("");
    Feed({c.typed});
    CompressFiles("C:\\A.TXT", Recorder());
    EXPECT_EQ(ran_.size(), c.runs ? 1u : 0u) << c.typed;
  }
}

TEST_F(ArchiveFrontEnd, AnArchiverNotSetUpSaysSoEvenAfterEscape) {
  Config().ZipProgram.Set("");
  // Esc changes nothing, so this stored name is what supplies the ZIP type that leads to the
  // message.
  Config().PackArchive.Set("C:\\STORE.ZIP");
  Feed({"ESC"});
  CompressFiles("C:\\A.TXT", Recorder());
  EXPECT_TRUE(ran_.empty());
  // The first wait is the name prompt and the second the message.
  ASSERT_GE(rows_.size(), 2u);
  EXPECT_EQ(rows_[1].bottom.substr(0, 77),
            " compress/uncompress not configured! [Configure CTRL/Z]  press key or mouse  ");
  EXPECT_EQ(rows_[1].bottomAttr, "4F");
  // The key that ended the wait is still there for the command loop.
  EXPECT_TRUE(kit::KeyOrButtonPressed());
}

TEST_F(ArchiveFrontEnd, UnpackingIntoTheArchivesOwnDirectory) {
  // Enter alone leaves the target blank.
  Feed({""});
  UncompressArchive("C:\\IN\\X.LZH", Recorder());
  ASSERT_EQ(ran_.size(), 1u);
  EXPECT_EQ(ran_[0].line, "C:\\UTIL\\LHARC.EXE X C:\\IN\\X.LZH C:\\IN\\");
  EXPECT_EQ(rows_[0].above.substr(0, 54), " Example: C:\\DOS   [blank line equals same directory] ");
  EXPECT_EQ(rows_[0].aboveAttr, "E0");
  EXPECT_EQ(rows_[0].bottom.find(" UnCompress X.LZH to ? "), 0u) << rows_[0].bottom;
}

TEST_F(ArchiveFrontEnd, NoToTheNewDirectoryRunsNothing) {
  // Each answer is tied to its question, so the N cannot end up in the target's field.
  Feed({"UnCompress|C:\\NEW", "Make new directory|N"});
  UncompressArchive("C:\\A.ZIP", Recorder());
  EXPECT_TRUE(ran_.empty());
  EXPECT_FALSE(std::filesystem::exists(pc_.HostPath('C', "new")));
}

TEST_F(ArchiveFrontEnd, ATargetIsRunWithItsBackslashAndOfferedWithoutIt) {
  // The directory has to exist, or the question about making it would come in between.
  pc_.MakeHostDir('C', "dos");
  Feed({"C:\\DOS"});
  UncompressArchive("C:\\A.ZIP", Recorder());
  ASSERT_EQ(ran_.size(), 1u);
  EXPECT_EQ(ran_[0].line, "C:\\UTIL\\PKUNZIP.EXE C:\\A.ZIP C:\\DOS\\");
  EXPECT_EQ(Config().UnpackTarget.Get(), "C:\\DOS\\");
  Feed({"ESC"});
  UncompressArchive("C:\\A.ZIP", Recorder());
  EXPECT_NE(rows_[0].bottom.find("to ? C:\\DOS "), std::string::npos) << rows_[0].bottom;
  EXPECT_EQ(ran_.size(), 1u);
}

TEST_F(ArchiveFrontEnd, OtherFilesAndMissingArchiversStopFirst) {
  // With no input given, an empty rows_ proves that the command returned without a single wait.
  Feed({});
  UncompressArchive("C:\\A.TXT", Recorder());
  EXPECT_TRUE(rows_.empty()) << "nothing asked for a file of another type";
  Config().UnzipProgram.Set("");
  Feed({"ESC"});
  UncompressArchive("C:\\A.ZIP", Recorder());
  ASSERT_FALSE(rows_.empty());
  // The message is already there at the first wait, so the archiver is checked before the target
  // is asked for.
  EXPECT_EQ(rows_[0].bottom.substr(0, 37), " compress/uncompress not configured! ");
  EXPECT_TRUE(ran_.empty());
}

}  // namespace
}  // namespace kvn
