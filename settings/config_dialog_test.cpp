#include "settings/config_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/keys.h"
#include "pc/console/headless.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/config_questions.h"
#include "settings/panes_testing.h"

namespace kvn {
namespace {

using kit::key::kEnter;
using kit::key::kEsc;
using kit::key::kF7;

constexpr uint16_t kCtrlY = kit::key::Ctrl('Y');
constexpr int kHintRow = 24;
constexpr int kPromptRow = 25;
constexpr int kQuestionRow = 17;  // the question box's text on 25 rows

// What one wait for input saw, and the keys that answered it.
struct Seen {
  std::string hintRow;     // CP437 bytes of row 24
  std::string promptRow;   // and of row 25
  std::string question;    // the box's question line, cols 12..71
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

class ConfigDialogTest : public testing::PanesTest {
 protected:
  ~ConfigDialogTest() override {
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

  static std::vector<uint16_t> Typed(const std::string& text, std::vector<uint16_t> then = {kEnter}) {
    std::vector<uint16_t> keys;
    for (char c : text) keys.push_back(testkit::KeyFor(c));
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
  }

  std::vector<Seen> seen_;
};

TEST_F(ConfigDialogTest, EachStepShowsItsHintPromptAndQuestion) {
  // Row 24 holds something before: the editor's hint is written over it,
  // the archivers' passes blank the two rows first.
  kit::FillCells(kHintRow, 1, 80, 'X', 0x1E);
  Run(ConfigDialog, {{kEnter}, {kEnter}, {kEnter}, {kEnter},
                     {testkit::KeyFor('Y')}, {testkit::KeyFor('y')}, {testkit::KeyFor('Y')},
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

TEST_F(ConfigDialogTest, EnterThroughThePromptsAndEscAtTheQuestionsTurnsEverythingOffAndStores) {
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

// The program-name loop of one step, on the unzip program.
TEST_F(ConfigDialogTest, ANameIsAcceptedOnlyWhenEmptyOrAnExistingFile) {
  pc_.WriteHostFile('C', "tools/pkunzip.exe", "MZ");
  pc_.MakeHostDir('C', "util");
  struct Case {
    const char* name;
    std::string before;                          // the field as the step starts
    std::vector<std::vector<uint16_t>> answers;  // the unzip step's waits
    std::string after;
    int messages;                                // times "DOES NOT EXIST" came
  };
  const std::vector<uint16_t> clear = {kCtrlY};
  // clang-format off
  const Case cases[] = {
      {"existing file",        "",  {Typed("C:\\TOOLS\\PKUNZIP.EXE")},                    "C:\\TOOLS\\PKUNZIP.EXE", 0},
      {"blanks around it",     "",  {Typed("   C:\\TOOLS\\PKUNZIP.EXE   ")},              "C:\\TOOLS\\PKUNZIP.EXE", 0},
      {"stored with blanks",   "  C:\\TOOLS\\PKUNZIP.EXE  ", {{kEnter}},                  "C:\\TOOLS\\PKUNZIP.EXE", 0},
      {"blanks only",          "",  {Typed("    ")},                                      "",                       0},
      {"missing, Esc skips",   "",  {Typed("C:\\NOPE.EXE"), {kEsc}},                      "",                       1},
      {"a directory",          "",  {Typed("C:\\UTIL"), {kEsc}},                          "",                       1},
      {"missing, key retries", "",  {Typed("C:\\NOPE.EXE"), {testkit::KeyFor('x')},
                                     {kCtrlY, kEnter}},                                   "",                       1},
      {"retried and mended",   "",  {Typed("C:\\TOOLS\\PKUNZIP"), {kEnter},
                                     Typed(".EXE")},                                      "C:\\TOOLS\\PKUNZIP.EXE", 1},
      {"Esc at the prompt keeps the old text", "C:\\TOOLS\\PKUNZIP.EXE",
                                    {Typed("ZZZ", {kEsc})},                               "C:\\TOOLS\\PKUNZIP.EXE", 0},
      {"old text gone since",  "C:\\GONE.EXE", {{kEnter}, {kEsc}},                        "",                       1},
  };
  // clang-format on
  for (const Case& c : cases) {
    Config().UnzipProgram.Set(c.before);
    Run(AskUnzipProgram, c.answers);
    EXPECT_EQ(Config().UnzipProgram.Get(), c.after) << c.name;
    int messages = 0;
    for (size_t i = 0; i < seen_.size(); ++i) {
      const Seen& s = seen_[i];
      if (s.promptRow.substr(0, 52) != std::string(MissingProgramMessage())) continue;
      ++messages;
      EXPECT_EQ(s.promptAttr, 0x4E) << c.name;
      EXPECT_EQ(s.promptRow[0], '\0') << c.name;
      EXPECT_EQ(s.promptRow[1], '\x1E') << c.name;
      EXPECT_EQ(s.promptRow.substr(52), std::string(28, ' ')) << c.name;
      EXPECT_EQ(s.hintAttr, 0x07) << c.name;
      // The name as typed on the row above, nothing else there.
      std::string shown = s.hintRow.substr(0, s.hintRow.find_last_not_of(' ') + 1);
      EXPECT_TRUE(shown == "C:\\NOPE.EXE" || shown == "C:\\UTIL" || shown == "C:\\TOOLS\\PKUNZIP" ||
                  shown == "C:\\GONE.EXE")
          << c.name << ": " << shown;
      // A retry offers the name again in the field.
      if (i + 1 < seen_.size()) {
        EXPECT_EQ(seen_[i + 1].promptRow.substr(16, shown.size()), shown) << c.name;
        EXPECT_EQ(seen_[i + 1].hintRow.substr(0, 3), "ie ") << c.name;
      }
    }
    EXPECT_EQ(messages, c.messages) << c.name;
    EXPECT_EQ(pc_.RowBytes(kPromptRow).find_first_not_of(std::string("\0 ", 2)), std::string::npos)
        << c.name << ": the prompt row is left blank";
  }
}

TEST(MissingProgramMessage, IsFiftyTwoCharacters) {
  EXPECT_EQ(MissingProgramMessage().size(), 52u);
  EXPECT_EQ(MissingProgramMessage().substr(2), " DOES NOT EXIST !  press any key... <ESC TO SKIP> ");
}

std::string gPicked;
bool PickProgram(std::string& program) {
  program = gPicked;
  return true;
}
bool CancelPick(std::string&) { return false; }

TEST_F(ConfigDialogTest, F7PicksAProgramOrKeepsTheTextOnACancel) {
  pc_.WriteHostFile('C', "tools/pkzip.exe", "MZ");
  gPicked = "C:\\TOOLS\\PKZIP.EXE";
  struct Case {
    const char* name;
    ProgramPicker picker;
    std::vector<std::vector<uint16_t>> answers;
    std::string after;
  };
  // clang-format off
  const Case cases[] = {
      {"picked",                     PickProgram, {Typed("C:\\OLD", {kF7})},                       "C:\\TOOLS\\PKZIP.EXE"},
      {"cancelled, text is checked", CancelPick,  {Typed("C:\\OLD", {kF7}), {kEsc}},               ""},
      {"cancelled on a good name",   CancelPick,  {Typed("C:\\TOOLS\\PKZIP.EXE", {kF7})},           "C:\\TOOLS\\PKZIP.EXE"},
      {"no picker: asked again",     nullptr,     {Typed("C:\\TOOLS\\PKZIP.EXE", {kF7}), {kEnter},
                                                   {kEnter}},                                      "C:\\TOOLS\\PKZIP.EXE"},
  };
  // clang-format on
  for (const Case& c : cases) {
    Config().ZipProgram.Set("");
    SetProgramPicker(c.picker);
    Run(AskZipProgram, c.answers);
    EXPECT_EQ(Config().ZipProgram.Get(), c.after) << c.name;
    if (!c.picker) {
      ASSERT_EQ(seen_.size(), 3u);
      EXPECT_NE(seen_[1].promptRow.find("NOT AVAILABLE"), std::string::npos) << seen_[1].promptRow;
      EXPECT_EQ(seen_[1].promptAttr, 0x4E);
      // The prompt again, with the text as it was typed.
      EXPECT_EQ(seen_[2].promptRow.substr(0, 14 + 18), " ZIP PROGRAM: C:\\TOOLS\\PKZIP.EXE");
    }
  }
}

// The menu's single questions: the same prompts, the rows not blanked
// before the yes/no box, and nothing stored.
TEST_F(ConfigDialogTest, SingleQuestionsSetTheirFieldAndStoreNothing) {
  using Field = uint8_t ConfigBlock::*;
  struct Case {
    uint8_t choice;
    const char* question;
    Field field;
    uint8_t yes, no;
  };
  // clang-format off
  const Case cases[] = {
      {48, "Pause after running programs?",                 &ConfigBlock::PauseAfterRun,    1, 0},
      {49, "Prompt when exiting Kestravolin?",              &ConfigBlock::SkipExitPrompt,   0, 1},
      {52, "Skip copy or move if same name, size & time?",  &ConfigBlock::SkipSameFiles,    1, 0},
      {57, "Start up Kestravolin with Application Menu?",   &ConfigBlock::StartWithAppMenu, 1, 0},
  };
  // clang-format on
  pc_.WriteHostFile('C', "KVN.EXE", ProgramImage(shipped::Build()));
  const std::string before = pc_.ReadHostFile('C', "KVN.EXE");
  for (const Case& c : cases) {
    for (uint16_t answer : {testkit::KeyFor('y'), testkit::KeyFor('n'), kEsc}) {
      kit::FillCells(kHintRow, 1, 80, 'X', 0x1E);
      Config().*c.field = 7;
      Run([&] { EXPECT_TRUE(AskSettingsQuestion(c.choice)); }, {{answer}});
      ASSERT_EQ(seen_.size(), 1u);
      EXPECT_EQ(seen_[0].question.substr(0, std::string(c.question).size()), c.question);
      EXPECT_EQ(seen_[0].hintRow, std::string(80, 'X')) << c.question;
      EXPECT_EQ(Config().*c.field, answer == testkit::KeyFor('y') ? c.yes : c.no) << c.question;
    }
  }
  Run([] { EXPECT_TRUE(AskSettingsQuestion(41)); }, {{kEnter}});
  EXPECT_EQ(seen_[0].promptRow.substr(0, 16), " UNZIP PROGRAM: ");
  Run([] { EXPECT_TRUE(AskSettingsQuestion(47)); }, {{kEnter}});
  EXPECT_EQ(seen_[0].promptRow.substr(0, 9), " Editor: ");
  for (uint8_t other : {0, 40, 44, 50, 58})
    Run([&] { EXPECT_FALSE(AskSettingsQuestion(other)); }, {});
  EXPECT_TRUE(pc_.ReadHostFile('C', "KVN.EXE") == before);
}

}  // namespace
}  // namespace kvn
