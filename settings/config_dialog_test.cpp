/*
 * Drives the configuration dialog and its single prompts with scripted keys on a headless 25-row
 * PC, then checks the fields they leave in Config(). The fixture swaps the global settings for a
 * known block and puts two programs and a directory on drive C. A test hands Script its steps and
 * then calls ConfigDialog or AskConfigStep, whose own waits for input run those steps one by one.
 * Script does not rewind next_, so a test that scripts more than once sets it back to 0 first.
 */
#include "settings/config_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "settings/app_search.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

using namespace kit::key;
// The high byte is the PC scan code and the low byte the ASCII letter: 0x1579 ends in 0x79, a
// small y.
constexpr uint16_t kKeyY = 0x1579, kKeyN = 0x316E;

class ConfigDialogTest : public ::testing::Test {
 protected:
  // saved_ copies the global block in the initializer list, before the body overwrites it. The ZIP
  // and LHARC names start empty, so a name found there later must have come from the test.
  ConfigDialogTest() : pc_({.terminalRows = 25}), saved_(Config()) {
    Config() = shipped::Build();
    pc_.WriteHostFile('C', "edit.com", "e");
    pc_.WriteHostFile('C', "pkunzip.exe", "u");
    pc_.MakeHostDir('C', "tools");
    Config().EditorProgram.Set("C:\\EDIT.COM");
    Config().UnzipProgram.Set("C:\\PKUNZIP.EXE");
    Config().ZipProgram.Set("");
    Config().LharcProgram.Set("");
  }
  ~ConfigDialogTest() override {
    // The hook captures this, so it has to go before the members it uses are destroyed.
    pc::headless::SetWaitHook({});
    SetProgramPicker(nullptr);
    Config() = saved_;
  }

  // One step a wait; the rows seen at each wait are kept.
  void Script(std::vector<std::function<void()>> steps) {
    steps_ = std::move(steps);
    // Runs at each wait. The rows are noted before the step acts, so the first entry shows the
    // prompt before any scripted key. When the steps are used up it returns false and presses
    // nothing.
    pc::headless::SetWaitHook([this] {
      seen_.push_back(pc_.RowBytes(24) + "|" + pc_.RowBytes(25));
      if (next_ == steps_.size()) return false;
      steps_[next_++]();
      return true;
    });
  }
  // Ctrl-Y comes first so that the text replaces the name already offered instead of being added
  // to it.
  void Retype(const std::string& text) {
    pc_.Key(Ctrl('Y'));
    pc_.Type(text);
    pc_.Key(kEnter);
  }
  // Each entry is row 24, a bar, then row 25, so a part that starts with "|" is matched at the
  // start of the bottom row.
  bool Seen(const std::string& part) const {
    for (const std::string& s : seen_)
      if (s.find(part) != std::string::npos) return true;
    return false;
  }

  testkit::TestPc pc_;
  ConfigBlock saved_;
  std::vector<std::function<void()>> steps_;
  // Index of the next step to run; after a prompt it equals steps_.size() when the whole script
  // was used.
  size_t next_ = 0;
  std::vector<std::string> seen_;
};

// Four Enters keep the four program names, then four Escs answer the yes/no questions with no.
TEST_F(ConfigDialogTest, EnterThroughEveryPromptAndEscToTheQuestionsTurnsThemOffAndStores) {
  // A program file beside the test holding the block, where the store finds it.
  std::string exe = "MZ....";
  exe.append(reinterpret_cast<const char*>(&Config()), sizeof(ConfigBlock));
  pc_.WriteHostFile('C', "KVN.EXE", exe);
  // Each switch starts opposite to the value expected below, so a question that was never asked
  // fails the test. The copy inside KVN.EXE was taken before these changes.
  Config().PauseAfterRun = Config().StartWithAppMenu = Config().SkipSameFiles = 1;
  Config().SkipExitPrompt = 0;
  Script({[&] { pc_.Key(kEnter); }, [&] { pc_.Key(kEnter); }, [&] { pc_.Key(kEnter); }, [&] { pc_.Key(kEnter); },
          [&] { pc_.Key(kEsc); }, [&] { pc_.Key(kEsc); }, [&] { pc_.Key(kEsc); }, [&] { pc_.Key(kEsc); }});
  ConfigDialog();
  EXPECT_EQ(next_, 8u);
  EXPECT_EQ(Config().EditorProgram.Get(), "C:\\EDIT.COM");
  EXPECT_EQ(Config().PauseAfterRun, 0);
  // The field is the reverse of the question: declining the exit prompt sets the skip flag to 1.
  EXPECT_EQ(Config().SkipExitPrompt, 1);
  EXPECT_EQ(Config().SkipSameFiles, 0);
  EXPECT_EQ(Config().StartWithAppMenu, 0);
  EXPECT_TRUE(Seen("ie. C:\\DOS\\EDIT.COM   [F7 to browse] [Blank line for Kestravolin editor] "));
  EXPECT_TRUE(Seen("| Editor: "));
  EXPECT_TRUE(Seen("| UNZIP PROGRAM: "));
  EXPECT_TRUE(Seen("| LHARC PROGRAM: "));
  const std::string stored = pc_.ReadHostFile('C', "KVN.EXE");
  ASSERT_EQ(stored.size(), exe.size());
  // The block starts after the 6 bytes of "MZ....", and the size check above keeps the comparison
  // inside the file.
  EXPECT_EQ(std::memcmp(stored.data() + 6, &Config(), sizeof(ConfigBlock)), 0);
}

TEST_F(ConfigDialogTest, AMissingProgramOrADirectoryIsShownUntilCorrectedOrSkipped) {
  struct Case {
    const char* typed;
    uint16_t afterMessage;  // Esc skips; another key asks again
    const char* stored;
  };
  // An afterMessage of 0 means no message step is scripted: blanks alone store an empty name, and
  // blanks around a good name are trimmed.
  const Case cases[] = {
      {"C:\\NOPE.COM", kEsc, ""},
      {"C:\\TOOLS", kEsc, ""},
      {"C:\\NOPE.COM", kEnter, "C:\\EDIT.COM"},  // asked again: the right name typed
      {"   ", 0, ""},
      {"  C:\\EDIT.COM  ", 0, "C:\\EDIT.COM"},
  };
  for (const Case& c : cases) {
    // Every case starts from a valid name, so an empty result shows that the prompt cleared it.
    Config().EditorProgram.Set("C:\\EDIT.COM");
    seen_.clear();
    next_ = 0;
    std::vector<std::function<void()>> steps = {[&] { Retype(c.typed); }};
    if (c.afterMessage) {
      steps.push_back([&] {
        EXPECT_EQ(pc_.RowBytes(24).substr(0, strlen(c.typed)), c.typed);
        EXPECT_EQ(pc_.RowBytes(25).substr(0, 52), kDoesNotExist);
        EXPECT_EQ(pc_.Attr(25, 3), 0x4E);
        pc_.Key(c.afterMessage);
      });
      // Only a key other than Esc brings the prompt back, so only then is a second name typed. The
      // script has three steps in that case and two when Esc skips.
      if (c.afterMessage != kEsc) steps.push_back([&] { Retype("C:\\EDIT.COM"); });
    }
    Script(std::move(steps));
    AskConfigStep(ConfigStep::Editor);
    // Compares with the member steps_, because the local vector was moved into Script.
    EXPECT_EQ(next_, steps_.size()) << c.typed;
    EXPECT_EQ(Config().EditorProgram.Get(), c.stored) << c.typed;
  }
  // Ties the length of 52 used in the row comparison above to the real length of the message.
  EXPECT_EQ(kDoesNotExist.size(), 52u);
}

TEST_F(ConfigDialogTest, F7OpensThePickerAndACancelKeepsTheText) {
  // Static, so the picker lambda can use it without a capture and still convert to a plain
  // function pointer.
  static std::string picked;
  SetProgramPicker([](std::string& name) {
    if (!picked.empty()) name = picked;
  });
  // An empty value plays the cancel: the picker leaves the name untouched.
  picked = "";
  Script({[&] { pc_.Key(kF7); }});
  AskConfigStep(ConfigStep::Unzip);
  EXPECT_EQ(Config().UnzipProgram.Get(), "C:\\PKUNZIP.EXE");
  picked = "C:\\EDIT.COM";
  // Left at 1 by the first run, next_ would already equal the size of the new one-step script and
  // F7 would never be pressed.
  next_ = 0;
  Script({[&] { pc_.Key(kF7); }});
  AskConfigStep(ConfigStep::Zip);
  EXPECT_EQ(Config().ZipProgram.Get(), "C:\\EDIT.COM");
}

TEST_F(ConfigDialogTest, F7InTheProgramPromptsPicksWithTheApplicationSearchWindow) {
  UseSearchWindowAsProgramPicker();
  // The browser shows drives, TOOLS, EDIT.COM, PKUNZIP.EXE: End is the last program.
  struct Case {
    ConfigStep step;
    ShortString<255> ConfigBlock::*field;
    uint16_t inBrowser;
    const char* expected;
  };
  // The order matters: the last case cancels and expects the name that the first case stored, not
  // the fixture's EDIT.COM.
  const Case cases[] = {
      {ConfigStep::Editor, &ConfigBlock::EditorProgram, kEnd, "C:\\PKUNZIP.EXE"},
      {ConfigStep::Zip, &ConfigBlock::ZipProgram, kEnd, "C:\\PKUNZIP.EXE"},
      {ConfigStep::Lharc, &ConfigBlock::LharcProgram, kEsc, ""},
      {ConfigStep::Editor, &ConfigBlock::EditorProgram, kEsc, "C:\\PKUNZIP.EXE"},
  };
  for (const Case& c : cases) {
    next_ = 0;
    seen_.clear();
    bool browserShown = false;
    Script({[&] { pc_.Key(kF7); },
            [&] {
              // Looked up during the step, while the browser is still open; after AskConfigStep
              // returns the window can no longer be observed.
              browserShown = pc_.Screen().find(" Application Search Window ") != std::string::npos;
              pc_.Key(c.inBrowser);
              if (c.inBrowser != kEsc) pc_.Key(kEnter);
            },
            [&] { pc_.Key(kEnter); }});
    AskConfigStep(c.step);
    EXPECT_TRUE(browserShown) << c.expected;
    EXPECT_EQ((Config().*c.field).Get(), c.expected);
    EXPECT_FALSE(Seen("not available")) << c.expected;
  }
}

TEST_F(ConfigDialogTest, TheSingleQuestionsSetTheirFieldAndUseTheMenusWording) {
  struct Case {
    ConfigStep step;
    uint16_t answer;
    const char* question;
    std::function<int()> field;
    int value;
  };
  // The exit prompt is answered no and then yes, so its skip flag must go to 1 and come back to 0.
  // Esc counts as no.
  const Case cases[] = {
      {ConfigStep::Pause, kKeyY, "Pause after running programs?", [] { return Config().PauseAfterRun; }, 1},
      {ConfigStep::ExitPrompt, kKeyN, "Prompt when exiting Kestravolin?", [] { return Config().SkipExitPrompt; }, 1},
      {ConfigStep::ExitPrompt, kKeyY, "Prompt when exiting Kestravolin?", [] { return Config().SkipExitPrompt; }, 0},
      {ConfigStep::SkipSame, kKeyY, "Skip copy or move if same name, size & time?",
       [] { return Config().SkipSameFiles; }, 1},
      {ConfigStep::AppMenu, kEsc, "Start up Kestravolin with Application Menu?",
       [] { return Config().StartWithAppMenu; }, 0},
  };
  for (const Case& c : cases) {
    std::string screen;
    next_ = 0;
    Script({[&] {
      // The screen is copied before the answer is sent, since the question is only sure to be
      // showing during the wait.
      screen = pc_.Screen();
      pc_.Key(c.answer);
    }});
    AskConfigStep(c.step);
    EXPECT_EQ(c.field(), c.value) << c.question;
    EXPECT_NE(screen.find(c.question), std::string::npos) << c.question;
  }
}

}  // namespace
}  // namespace kvn
