/*
 * Drives the prompts on a test PC: keys, clicks or pasted bytes are queued before the call, then
 * the text, the flags and the screen cells are checked after it. Since the row is blank by the
 * time a prompt returns, the color test reads it from a wait hook during the edit. The command
 * tables are reset after each test because the F7 binding outlives the prompt that makes it.
 */
#include "common/prompt_line.h"

#include <gtest/gtest.h>

#include "kit/command_table.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "pc/mouse/mouse.h"
#include "tests/kit/test_pc.h"

namespace common {
namespace {

using namespace kit::key;

class PromptLineTest : public ::testing::Test {
 protected:
  // The F7 test needs F7 unbound at its start, so no test may leave the binding behind.
  void TearDown() override { kit::ResetCommandTables(); }
};

TEST_F(PromptLineTest, EditsTheTrimmedTextInCapitalsAndBlanksTheRowAfterwards) {
  struct Case {
    const char* start;
    const char* typed;  // ends with Enter or Esc
    uint8_t button;     // a click after the typing instead, when not 0
    // Capitals apply to typed letters, not to the starting text: "old" plus x gives "oldX".
    const char* expected;
    bool accepted;
  };
  // clang-format off
  const Case cases[] = {
    {"  c:\\kvndir  ", "\\sub\r",  0,                   "c:\\kvndir\\SUB", true},
    {"  c:\\kvndir  ", "xyz\x1b",  0,                   "c:\\kvndir",      false},
    {"",               "  ab  \r", 0,                   "AB",              true},
    {"old",            "",         pc::button::kRight,  "old",             false},
    {"old",            "x",        pc::button::kMiddle, "oldX",            true},
    {"old",            "x",        pc::button::kLeft,   "oldX",            true},
  };
  // clang-format on
  for (const Case& c : cases) {
    testkit::TestPc pc;
    // Dots everywhere make a blanked row stand out, and show that row 25 was not touched.
    for (int r = 1; r <= 25; ++r) kit::FillCells(r, 1, 80, '.', 0x07);
    pc.Type(c.typed);
    if (c.button) pc.Click(10, 10, c.button);
    std::string text = c.start;
    // Starts as the opposite of the expected value, so a prompt that never sets it fails the
    // check.
    bool accepted = !c.accepted;
    PromptLine(" Destination: ", text, 24, 1, 64, 50, accepted);
    EXPECT_EQ(text, c.expected) << c.start << " + " << c.typed;
    EXPECT_EQ(accepted, c.accepted) << c.start << " + " << c.typed;
    EXPECT_EQ(pc.RowBytes(24), std::string(80, '\0'));
    EXPECT_EQ(pc.Attrs(24, 1, 3), "07 07 07");
    EXPECT_EQ(pc.Row(25), std::string(80, '.'));
  }
}

// A paste reaches the prompt all at once, far more than the keyboard
// buffer holds: every character and the Enter after them arrive.
TEST_F(PromptLineTest, TakesAPasteLongerThanTheKeyboardBuffer) {
  testkit::TestPc pc;
  std::string paste;
  // 200 letters stay below the limit of 254, so none may be cut.
  for (int i = 0; i < 200; ++i) paste += char('A' + i % 26);
  pc::headless::PushTerminalBytes("\x19" + paste + "\r");  // Ctrl+Y blanks the field first
  std::string text = "old";
  bool accepted = false;
  PromptLine(" Text: ", text, 24, 1, 254, 60, accepted);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(text, paste);
  EXPECT_EQ(pc::headless::StarvedWaits(), 0);
}

TEST_F(PromptLineTest, DrawsPromptAndFieldInTheirPairs) {
  struct Case {
    const char* display;
    const char* promptAttr;
    const char* fieldAttr;
  };
  const Case cases[] = {{"vga", "1F", "0E"}, {"mono", "07", "0F"}};
  for (const Case& c : cases) {
    testkit::TestPc pc({.display = c.display});
    std::string row, promptAttrs, fieldAttrs;
    bool looked = false;
    // Runs while the prompt waits for input. The first call reads the row and queues the Enter
    // that ends the edit; later calls do nothing.
    pc::headless::SetWaitHook([&] {
      if (looked) return false;
      looked = true;
      row = pc.Text(24, 2, 15);
      promptAttrs = pc.Attrs(24, 2, 1);
      // The field starts at column 8: the prompt's column 2 plus the 6 characters of "Name: ".
      fieldAttrs = pc.Attrs(24, 8, 10);
      pc.Key(kEnter);
      return true;
    });
    std::string text = "AB";
    bool accepted = false;
    PromptLine("Name: ", text, 24, 2, 20, 10, accepted);
    // The hook refers to this pass's local variables, so it must be gone before they are.
    pc::headless::SetWaitHook(nullptr);
    EXPECT_EQ(row, "Name: AB       ") << c.display;
    EXPECT_EQ(promptAttrs, c.promptAttr) << c.display;
    std::string field;
    for (int i = 0; i < 10; ++i) field += std::string(i ? " " : "") + c.fieldAttr;
    EXPECT_EQ(fieldAttrs, field) << c.display;
  }
}

TEST_F(PromptLineTest, LongerTextIsCutToMaxLenAnd255CountsAs254) {
  testkit::TestPc pc;
  std::string text = "ABCDEFGHIJ";
  bool accepted = false;
  // Even a cancel leaves the cut text: ten letters with a limit of 4 come back as "ABCD".
  pc.Key(kEsc);
  PromptLine("", text, 24, 1, 4, 10, accepted);
  EXPECT_EQ(text, "ABCD");
  text = std::string(300, 'x');
  // The field is already full with 254 characters, so y and z find no room.
  pc.Type("yz\r");
  PromptLine("", text, 24, 1, 255, 40, accepted);
  EXPECT_EQ(text, std::string(254, 'x'));
}

TEST_F(PromptLineTest, F7EndsAPlainPromptOnlyAfterTheFirstBrowsePrompt) {
  testkit::TestPc pc;
  std::string text;
  bool accepted = false, browse = false;
  // Before: F7 does nothing, Enter ends the edit.
  pc.Type("a");
  // If F7 ended this edit, the text would be "A" and the b would stay unread.
  pc.Key(kF7);
  pc.Type("b\r");
  PromptLine("", text, 24, 1, 40, 20, accepted);
  EXPECT_EQ(text, "AB");
  // Counted before the first browse prompt, to measure what the bindings add.
  size_t entries = kit::Commands(kit::TableKind::LineEditor).Size();

  text = "x";
  pc.Type("c");
  pc.Key(kF7);
  PromptLineBrowse("", text, 24, 1, 40, 20, accepted, browse);
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(browse);
  EXPECT_EQ(text, "xC");  // the old text keeps its case

  // `browse` is still true from the F7 above; Enter has to clear it.
  text = "x";
  pc.Type("d\r");
  PromptLineBrowse("", text, 24, 1, 40, 20, accepted, browse);
  EXPECT_TRUE(accepted);
  EXPECT_FALSE(browse);
  // Two browse prompts have run, yet the table grew by one: binding F7 again adds no second entry.
  EXPECT_EQ(kit::Commands(kit::TableKind::LineEditor).Size(), entries + 1);

  // After: F7 ends a plain prompt too, as accepted.
  text = "";
  pc.Type("e");
  pc.Key(kF7);
  PromptLine("", text, 24, 1, 40, 20, accepted);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(text, "E");

  // `accepted` is true from the prompt before, so Esc has to clear it.
  text = "keep";
  pc.Key(kEsc);
  PromptLineBrowse("", text, 24, 1, 40, 20, accepted, browse);
  EXPECT_FALSE(accepted);
  EXPECT_FALSE(browse);
  EXPECT_EQ(text, "keep");
}

}  // namespace
}  // namespace common
