#include "settings/config_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/keys.h"
#include "pc/console/headless.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/panes_testing.h"

namespace kvn {
namespace {

using kit::key::kEnter;
using kit::key::kEsc;

constexpr int kHintRow = 24;
constexpr int kPromptRow = 25;
constexpr int kQuestionRow = 17;  // the question box's text on 25 rows

// The dialog's rows and questions read back step by step.

// What one wait for input saw, and the keys that answered it.
struct Seen {
  std::string hintRow;    // CP437 bytes of row 24
  std::string promptRow;  // and of row 25
  std::string question;   // the box's question line, cols 12..71
  uint8_t hintAttr = 0;
  uint8_t promptAttr = 0;
};

std::string BlockBytes(const ConfigBlock& block) {
  return std::string(reinterpret_cast<const char*>(&block), sizeof block);
}

// A program file: code in front, the block, more after.
std::string ProgramImage(const ConfigBlock& block) {
  return std::string(600, '\x90') + BlockBytes(block) + std::string(300, '\xCC');
}

class ConfigDialogScreenTest : public testing::PanesTest {
 protected:
  ~ConfigDialogScreenTest() override {
    pc::headless::SetWaitHook({});
    SetProgramPicker(nullptr);
  }

  // Runs `run` answering its waits one by one with `answers`; every wait is
  // recorded in seen_. A wait past the last answer fails the test.
  void Run(const std::function<void()>& run, std::vector<std::vector<uint16_t>> answers) {
    seen_.clear();
    size_t next = 0;
    pc::headless::SetWaitHook([&] {
      Seen s;
      s.hintRow = pc_.RowBytes(kHintRow);
      s.promptRow = pc_.RowBytes(kPromptRow);
      s.question = pc_.RowBytes(kQuestionRow).substr(11, 60);
      s.hintAttr = pc_.Attr(kHintRow, 1);
      s.promptAttr = pc_.Attr(kPromptRow, 3);
      seen_.push_back(s);
      if (next >= answers.size()) {
        ADD_FAILURE() << "more waits than answers; rows:\n" << s.hintRow << "\n" << s.promptRow;
        return false;
      }
      for (uint16_t k : answers[next++]) pc_.Key(k);
      return true;
    });
    run();
    pc::headless::SetWaitHook({});
    EXPECT_EQ(next, answers.size()) << "fewer waits than answers";
  }

  std::vector<Seen> seen_;
};

TEST_F(ConfigDialogScreenTest, EachStepShowsItsHintPromptAndQuestion) {
  // Row 24 holds something before: the editor's hint is written over it,
  // the archivers' passes blank the two rows first.
  kit::FillCells(kHintRow, 1, 80, 'X', 0x1E);
  Run(ConfigDialog, {{kEnter},
                     {kEnter},
                     {kEnter},
                     {kEnter},
                     {testkit::KeyFor('Y')},
                     {testkit::KeyFor('y')},
                     {testkit::KeyFor('Y')},
                     {testkit::KeyFor('Y')}});
  ASSERT_EQ(seen_.size(), 8u);
  struct Step {
    std::string hint;
    std::string prompt;
  };
  const Step steps[] = {
      {"ie. C:\\DOS\\EDIT.COM   [F7 to browse] [Blank line for Kestravolin editor] ", " Editor: "},
      {"ie C:\\UTIL\\PKUNZIP.EXE   [F7 to Browse] ", " UNZIP PROGRAM: "},
      {"ie C:\\UTIL\\PKZIP.EXE   [F7 to Browse] ", " ZIP PROGRAM: "},
      {"ie C:\\UTIL\\LHARC.EXE   [F7 to Browse] ", " LHARC PROGRAM: "},
  };
  for (size_t i = 0; i < 4; ++i) {
    const Seen& s = seen_[i];
    EXPECT_EQ(s.hintRow.substr(0, steps[i].hint.size()), steps[i].hint) << i;
    EXPECT_EQ(s.hintAttr, 0xF0) << i;
    EXPECT_EQ(s.promptRow.substr(0, steps[i].prompt.size()), steps[i].prompt) << i;
    std::string rest = s.hintRow.substr(steps[i].hint.size());
    if (i == 0) {
      EXPECT_EQ(rest, std::string(rest.size(), 'X'));
    } else {
      EXPECT_EQ(rest.find_first_not_of(' '), std::string::npos) << i << ": " << rest;
    }
  }
  const char* questions[] = {"Pause after running programs?", "Prompt when exiting Kestravolin?",
                             "Skip copying or moving if same name, size & time?",
                             "Start up Kestravolin with Application Menu?"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(seen_[4 + i].question.substr(0, std::string(questions[i]).size()), questions[i]);
    // The rows under the box were blanked before it came.
    EXPECT_EQ(seen_[4 + i].hintRow, std::string(80, ' ')) << questions[i];
  }
  EXPECT_EQ(Config().PauseAfterRun, 1);
  EXPECT_EQ(Config().SkipExitPrompt, 0);
  EXPECT_EQ(Config().SkipSameFiles, 1);
  EXPECT_EQ(Config().StartWithAppMenu, 1);
}

TEST_F(ConfigDialogScreenTest, EnterThroughThePromptsAndEscAtTheQuestionsTurnsEverythingOffAndStores) {
  pc_.WriteHostFile('C', "tools/pkunzip.exe", "MZ");
  Config().UnzipProgram.Set("C:\\TOOLS\\PKUNZIP.EXE");
  Config().PauseAfterRun = 1;
  Config().SkipSameFiles = 1;
  Config().StartWithAppMenu = 1;
  Config().SkipExitPrompt = 0;
  pc_.WriteHostFile('C', "KVN.EXE", ProgramImage(shipped::Build()));
  Run(ConfigDialog, {{kEnter}, {kEnter}, {kEnter}, {kEnter}, {kEsc}, {kEsc}, {kEsc}, {kEsc}});
  EXPECT_EQ(Config().UnzipProgram.Get(), "C:\\TOOLS\\PKUNZIP.EXE");
  EXPECT_EQ(Config().PauseAfterRun, 0);
  EXPECT_EQ(Config().SkipExitPrompt, 1);
  EXPECT_EQ(Config().SkipSameFiles, 0);
  EXPECT_EQ(Config().StartWithAppMenu, 0);
  std::string file = pc_.ReadHostFile('C', "KVN.EXE");
  EXPECT_TRUE(file.substr(600, sizeof(ConfigBlock)) == BlockBytes(Config())) << "the block was not stored";
}

// The menu's single questions: the same prompts, the rows not blanked
// before the yes/no box, and nothing stored.
TEST_F(ConfigDialogScreenTest, SingleQuestionsKeepTheRowsBelowSetTheirFieldAndStoreNothing) {
  using Field = uint8_t ConfigBlock::*;
  struct Case {
    ConfigStep step;
    const char* question;
    Field field;
    uint8_t yes, no;
  };
  // clang-format off
  const Case cases[] = {
      {ConfigStep::Pause, "Pause after running programs?",                 &ConfigBlock::PauseAfterRun,    1, 0},
      {ConfigStep::ExitPrompt, "Prompt when exiting Kestravolin?",              &ConfigBlock::SkipExitPrompt,   0, 1},
      {ConfigStep::SkipSame, "Skip copy or move if same name, size & time?",  &ConfigBlock::SkipSameFiles,    1, 0},
      {ConfigStep::AppMenu, "Start up Kestravolin with Application Menu?",   &ConfigBlock::StartWithAppMenu, 1, 0},
  };
  // clang-format on
  pc_.WriteHostFile('C', "KVN.EXE", ProgramImage(shipped::Build()));
  const std::string before = pc_.ReadHostFile('C', "KVN.EXE");
  for (const Case& c : cases) {
    for (uint16_t answer : {testkit::KeyFor('y'), testkit::KeyFor('n'), kEsc}) {
      kit::FillCells(kHintRow, 1, 80, 'X', 0x1E);
      Config().*c.field = 7;
      Run([&] { AskConfigStep(c.step); }, {{answer}});
      ASSERT_EQ(seen_.size(), 1u);
      EXPECT_EQ(seen_[0].question.substr(0, std::string(c.question).size()), c.question);
      EXPECT_EQ(seen_[0].hintRow, std::string(80, 'X')) << c.question;
      EXPECT_EQ(Config().*c.field, answer == testkit::KeyFor('y') ? c.yes : c.no) << c.question;
    }
  }
  Run([] { AskConfigStep(ConfigStep::Unzip); }, {{kEnter}});
  EXPECT_EQ(seen_[0].promptRow.substr(0, 16), " UNZIP PROGRAM: ");
  Run([] { AskConfigStep(ConfigStep::Editor); }, {{kEnter}});
  EXPECT_EQ(seen_[0].promptRow.substr(0, 9), " Editor: ");
  EXPECT_TRUE(pc_.ReadHostFile('C', "KVN.EXE") == before);
}

}  // namespace
}  // namespace kvn
