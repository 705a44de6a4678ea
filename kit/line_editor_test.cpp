/*
 * Runs EditLine against scripted keys and clicks on a headless screen, then checks the text, the
 * returned command and the cells drawn. EditLine returns only on an ending command, so each script
 * has to supply one, either queued beforehand or added by a wait hook while the editor waits for
 * input. The hooks also serve to look at the screen or cursor in the middle of an edit. The
 * command tables are shared, so a test that binds a key resets them afterwards.
 */
#include "kit/line_editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/command_table.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "pc/mouse/mouse.h"
#include "tests/kit/test_pc.h"

namespace kit {
namespace {

using testkit::KeyFor;

// One key code for each character. The loop stops at the terminating zero, so character 0 cannot
// be typed this way.
std::vector<uint16_t> Typed(const char* text) {
  std::vector<uint16_t> keys;
  for (const char* p = text; *p; ++p) keys.push_back(KeyFor(*p));
  return keys;
}

// Lets a table row join typed text and named keys. `a` is taken by value, so appending changes
// only the copy.
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Three different values, so that the attributes read back from the screen tell prompt, field and
// control character apart.
const LineEditColors kColors{0x1F, 0x0E, 0x1E};

// With the default options each case starts in insert mode with the cursor after the last
// character, which is why many rows press Home first. In the row expecting "ABXY", Left puts the
// cursor on C, Ins switches to overwriting, X replaces C, and Y, now at the end, is appended. In
// the row expecting "ONE!", Ctrl+R brings back ONE with the cursor at its end, so the exclamation
// mark follows it.
TEST(LineEditor, EveryEditingKeyDoesItsJob) {
  using namespace key;
  const uint16_t E = kEnter;
  struct Case {
    const char* start;
    std::vector<uint16_t> keys;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
    {"ABC",          Typed("D") + std::vector<uint16_t>{E},                    "ABCD"},
    {"ABC",          {kHome, KeyFor('X'), E},                                  "XABC"},
    {"ABC",          {kHome, kEnd, KeyFor('X'), E},                            "ABCX"},
    {"ABC",          {kLeft, kLeft, KeyFor('X'), E},                           "AXBC"},
    {"ABC",          {kHome, kRight, KeyFor('X'), E},                          "AXBC"},
    {"ABC",          {kLeft, kIns, KeyFor('X'), KeyFor('Y'), E},               "ABXY"},
    {"ABC",          {kHome, Ctrl('V'), KeyFor('Z'), E},                       "ZBC"},
    {"ABC",          {kBackspace, E},                                          "AB"},
    {"ABC",          {kHome, kDel, E},                                         "BC"},
    {"ABC",          {kHome, kBackspace, E},                                   "ABC"},
    {"ABC",          {kDel, E},                                                "ABC"},
    {"ONE TWO THREE",{kCtrlLeft, KeyFor('X'), E},                              "ONE TWO XTHREE"},
    {"ONE TWO THREE",{kCtrlLeft, kCtrlLeft, KeyFor('X'), E},                   "ONE XTWO THREE"},
    {"ONE TWO THREE",{kHome, kCtrlRight, KeyFor('X'), E},                      "ONE XTWO THREE"},
    {"C:\\DOS\\UTIL",{kCtrlLeft, KeyFor('X'), E},                              "C:\\DOS\\XUTIL"},
    {"ONE TWO THREE",{kHome, Ctrl('T'), E},                                    "TWO THREE"},
    {"ONE TWO THREE",{kHome, kCtrlRight, Ctrl('T'), E},                        "ONE THREE"},
    {"ONE TWO",      {Ctrl('Y'), KeyFor('Z'), E},                              "Z"},
    {"ONE TWO",      {kHome, kRight, kCtrlEnd, E},                             "O"},
    {"ONE TWO",      {kLeft, kCtrlHome, E},                                    "O"},
    {"ONE",          {Ctrl('Y'), KeyFor('Q'), Ctrl('R'), KeyFor('!'), E},      "ONE!"},
    // The WordStar alternatives.
    {"ABC",          {Ctrl('S'), KeyFor('X'), E},                              "ABXC"},
    {"ABC",          {kHome, Ctrl('D'), KeyFor('X'), E},                       "AXBC"},
    {"ONE TWO",      {Ctrl('A'), KeyFor('X'), E},                              "ONE XTWO"},
    {"ONE TWO",      {kHome, Ctrl('F'), KeyFor('X'), E},                       "ONE XTWO"},
    {"ABC",          {kHome, Ctrl('G'), E},                                    "BC"},
    {"ABC",          {Ctrl('Q'), Ctrl('S'), KeyFor('X'), E},                   "XABC"},
    {"ABC",          {kHome, Ctrl('Q'), Ctrl('D'), KeyFor('X'), E},            "ABCX"},
    {"ABC",          {kHome, kRight, Ctrl('Q'), Ctrl('Y'), E},                 "A"},
    {"ABC",          {kHome, kRight, Ctrl('Q'), KeyFor('y'), E},               "A"},
    // Control characters go in literally after Ctrl+P.
    {"AB",           {Ctrl('P'), Ctrl('B'), E},                                "AB\x02"},
    // Keys the editor has no use for change nothing.
    {"AB",           {kUp, kF9, kPgDn, Alt('X'), E},                           "AB"},
  };
  // clang-format on
  for (const Case& c : cases) {
    testkit::TestPc pc;
    for (uint16_t k : c.keys) pc.Key(k);
    std::string text = c.start;
    uint16_t command = EditLine(text, "Name: ", 24, 1, 40, 30, kColors, {});
    EXPECT_EQ(text, c.expected) << '"' << c.start << "\" case expecting \"" << c.expected << '"';
    // Every row ends with Enter, so any other command means an earlier key ended the edit too
    // soon.
    EXPECT_EQ(command, cmd::kSelect) << c.expected;
  }
}

// The x typed first makes the two outcomes differ: an accepted edit leaves "ABX", a cancelled one
// must return to "AB".
TEST(LineEditor, EndingKeysAndButtons) {
  using namespace key;
  struct Case {
    uint16_t key;  // 0: a click of `button`
    uint8_t button;
    uint16_t command;
    const char* text;
  };
  // clang-format off
  const Case cases[] = {
    {kEnter,     0,                   cmd::kSelect, "ABX"},
    {kEsc,       0,                   cmd::kQuit,   "AB"},
    {kCtrlBreak, 0,                   cmd::kQuit,   "AB"},
    {0,          pc::button::kRight,  cmd::kQuit,   "AB"},
    {0,          pc::button::kMiddle, cmd::kSelect, "ABX"},
    {0,          pc::button::kLeft,   cmd::kMouse,  "ABX"},
  };
  // clang-format on
  for (const Case& c : cases) {
    testkit::TestPc pc;
    pc.Type("x");
    // Ctrl+Break has key code 0 as well, so a zero key alone does not mark a click. The row with
    // both key and button 0 presses key 0; only a row with a button clicks.
    if (c.key || !c.button) pc.Key(c.key);
    else pc.Click(10, 10, c.button);
    std::string text = "AB";
    LineEditOptions options;
    options.upperCase = true;
    uint16_t command = EditLine(text, "", 24, 1, 40, 30, kColors, options);
    EXPECT_EQ(command, c.command) << std::hex << c.key << " button " << int(c.button);
    EXPECT_EQ(text, c.text) << std::hex << c.key << " button " << int(c.button);
    EXPECT_EQ(EditAccepted(command), c.command != cmd::kQuit);
  }
}

// 231 is in the range left to programs (200 and up), so the loop hands it back instead of treating
// it as an editing command. The typed text stays, as after Enter.
TEST(LineEditor, ProgramCommandsEndTheEdit) {
  testkit::TestPc pc;
  Commands(TableKind::LineEditor).Bind(key::kF7, 231);
  pc.Type("ab");
  pc.Key(key::kF7);
  std::string text;
  EXPECT_EQ(EditLine(text, "", 24, 1, 40, 30, kColors, {}), 231);
  EXPECT_EQ(text, "ab");
  // Without this the F7 binding would stay in the shared table for the tests that run later.
  ResetCommandTables();
}

// The start text is cut to "ABCDE" with the cursor at 5. The text is then full, so X, Y and Z are
// each refused.
TEST(LineEditor, MaxLenLimitsTypingAndCutsALongerStart) {
  testkit::TestPc pc;
  pc.Type("XYZ\r");
  std::string text = "ABCDEFGH";
  EditLine(text, "", 24, 1, 5, 30, kColors, {});
  EXPECT_EQ(text, "ABCDE");
  // Esc ends this second edit; Q is refused just as before.
  pc.Type("Q\x1b");
  text = "ABCDEFGH";
  EditLine(text, "", 24, 1, 5, 30, kColors, {});
  EXPECT_EQ(text, "ABCDE");  // cancelled: the text as the edit began, already cut
}

// Capitals apply to typed characters only, so the "a" already there stays small. With clearFirst,
// only the n of "new" empties the field and the later letters are added to it; a bare Enter leaves
// "OLD" alone. In the trim rows the text is " AB  " when Enter comes, and only the option takes
// the blanks off.
TEST(LineEditor, OptionsCapitalsReplaceAndTrim) {
  struct Case {
    bool upper, clearFirst, cursorAtEnd, trim;
    const char* start;
    const char* typed;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
    {true,  false, true,  false, "a",     "bc\r",   "aBC"},
    {false, true,  true,  false, "OLD",   "new\r",  "new"},
    {false, true,  true,  false, "OLD",   "\r",     "OLD"},
    {false, false, false, false, "BC",    "a\r",    "aBC"},
    {false, false, true,  true,  " AB",   "  \r",   "AB"},
    {false, false, true,  false, " AB",   "  \r",   " AB  "},
  };
  // clang-format on
  for (const Case& c : cases) {
    testkit::TestPc pc;
    pc.Type(c.typed);
    LineEditOptions o;
    o.upperCase = c.upper;
    o.clearOnFirstChar = c.clearFirst;
    o.cursorAtEnd = c.cursorAtEnd;
    o.trimOnAccept = c.trim;
    std::string text = c.start;
    EditLine(text, "", 24, 1, 40, 30, kColors, o);
    EXPECT_EQ(text, c.expected) << c.start << " + " << c.typed;
  }
}

TEST(LineEditor, FieldScrollsUnderTheCursorInItsColours) {
  testkit::TestPc pc;
  // Dots everywhere make any cell written outside the prompt and field show up.
  for (int r = 1; r <= 25; ++r) FillCells(r, 1, 80, '.', 0x07);
  // Looked at while the editor waits: the script ends after the first key.
  std::string shown, attrs;
  int cursorCol = 0;
  pc.Type("0123456789");
  pc.Key(key::kF9);  // a key that does nothing: the field is drawn once more
  std::string text = std::string("AB\x01", 3);
  // Makes the hook look once, then refuse further input, so a second Enter is never queued.
  bool looked = false;
  pc::headless::SetWaitHook([&] {
    if (looked) return false;
    looked = true;
    shown = pc.Text(5, 1, 20);
    attrs = pc.Attrs(5, 7, 8);
    cursorCol = CursorCol();
    pc.Key(key::kEnter);
    return true;
  });
  // The hook refers to this test's local variables, so it is taken away as soon as the edit is
  // over.
  EditLine(text, "Path: ", 5, 1, 40, 8, kColors, {});
  pc::headless::SetWaitHook(nullptr);
  // 13 characters in an 8-column field: the last 7 and the cursor cell.
  EXPECT_EQ(shown, "Path: 3456789 ......");
  // The control character is at index 2, scrolled out on the left since the field starts at index
  // 6, so no cell has its colour.
  EXPECT_EQ(attrs, "0E 0E 0E 0E 0E 0E 0E 0E");
  // The six-character prompt puts the field at column 7, and the cursor is 13 - 6 = 7 columns into
  // it.
  EXPECT_EQ(cursorCol, 14);
  EXPECT_EQ(pc.Attrs(5, 1, 6), "1F 1F 1F 1F 1F 1F");
  // Scrolling affects only what is shown; the whole text comes back.
  EXPECT_EQ(text, std::string("AB\x01", 3) + "0123456789");
}

TEST(LineEditor, ControlCharactersShowInTheirOwnColour) {
  testkit::TestPc pc;
  pc.Key(key::kEnter);
  // Joined from two literals because a hex escape takes every hex digit after it: "\x01B" would be
  // the single character 0x1B.
  std::string text = std::string("A\x01", 2) + "B";
  EditLine(text, "", 3, 1, 40, 10, kColors, {});
  // The fourth cell lies past the text and still has the field's colour.
  EXPECT_EQ(pc.Attrs(3, 1, 4), "0E 1E 0E 0E");
}

// The cursor is hidden beforehand because neither mode uses that shape, so finding it hidden at
// the end shows that it was put back. The hook first runs after the "a" is used up: it notes the
// insert shape and presses Ins, then on the next wait notes the overwrite shape and presses Enter.
TEST(LineEditor, CursorShapeShowsTheModeAndIsPutBack) {
  testkit::TestPc pc;
  HideCursor();
  CursorShape duringInsert{}, duringOverwrite{};
  pc.Type("a");
  int step = 0;
  pc::headless::SetWaitHook([&] {
    if (step == 0) {
      duringInsert = GetCursorShape();
      pc.Key(key::kIns);
    } else if (step == 1) {
      duringOverwrite = GetCursorShape();
      pc.Key(key::kEnter);
    } else {
      return false;
    }
    ++step;
    return true;
  });
  std::string text;
  EditLine(text, "", 3, 1, 40, 10, kColors, {});
  pc::headless::SetWaitHook(nullptr);
  EXPECT_NE(duringInsert, CursorShape::Hidden);
  EXPECT_NE(duringOverwrite, CursorShape::Hidden);
  EXPECT_NE(duringInsert, duringOverwrite);
  EXPECT_EQ(GetCursorShape(), CursorShape::Hidden);
}

// From column 75 of 80 there is room for 6 of the prompt's 13 characters. The field would start at
// column 88, which leaves a visible width of 80 - 88 + 1 = -7, so none of it is drawn, yet the
// typed letters still reach the text.
TEST(LineEditor, AFieldPastTheRightEdgeNeverWritesOffTheRow) {
  testkit::TestPc pc;
  for (int r = 1; r <= 25; ++r) FillCells(r, 1, 80, '.', 0x07);
  pc.Type("XYZ\r");
  std::string text = "AB";
  EditLine(text, "A long prompt", 10, 75, 40, 30, kColors, {});
  EXPECT_EQ(text, "ABXYZ");
  EXPECT_EQ(pc.Text(10, 75, 6), "A long");
  // Cells written past column 80 could land on the next row, so row 11 must still be all dots.
  EXPECT_EQ(pc.Row(11), std::string(80, '.'));
}

}  // namespace
}  // namespace kit
