/*
 * Tests the yes/no question box against a simulated PC: what it draws, which keys and clicks it
 * answers to, and what it leaves behind for the caller. Input is either queued before the call or
 * supplied by a wait hook, which runs while the box waits and so can also read the screen with the
 * box still open. The expected screens are built as text, one string of characters and one of hex
 * attributes per row, and compared with what the simulated screen holds. Each case makes its own
 * TestPc, and a hook must be removed before the locals it captures go out of scope.
 */
#include "common/ask_yes_no.h"

#include <gtest/gtest.h>

#include <functional>

#include "kit/input.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/bios/keyboard.h"
#include "pc/console/headless.h"
#include "pc/machine/memory.h"
#include "pc/mouse/mouse.h"
#include "tests/kit/test_pc.h"

namespace common {
namespace {

using kit::key::kEsc;
using testkit::KeyFor;

std::string Rep(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The box on an 80-column screen, frame rows top..top+5, from the layout
// table: frame columns 9 to 72, question from 12, buttons 25-33, 36-44,
// 47-55, shadows one column right and one row down. Outside it the
// background '.' stays.
std::vector<std::string> GoldenBox(const std::string& question) {
  // Eight background columns on each side of the 64-column frame make up the 80.
  const std::string o(8, '.');
  // The question must be at most 60 characters: the subtraction is unsigned, so a longer one would
  // ask for an enormous padding. With the two blanks before it the row fills the 62 inside
  // columns.
  std::string q = question + std::string(size_t(60 - question.size()), ' ');
  return {
      o + "╒" + Rep("═", 62) + "╕" + o,
      o + "│  " + q + "│" + o,
      o + "│" + std::string(62, ' ') + "│" + o,
      o + "│" + std::string(15, ' ') + "  Y E S  ▄" + " " + "   N O   ▄" + " " + "  E S C  ▄" + std::string(15, ' ') +
          "│" + o,
      o + "│" + std::string(16, ' ') + Rep("▀", 9) + "  " + Rep("▀", 9) + "  " + Rep("▀", 9) + std::string(15, ' ') +
          "│" + o,
      o + "╘" + Rep("═", 62) + "╛" + o,
  };
}

// The attributes of the same rows: frame 1E, inside 70, faces and shadows
// by the display.
std::vector<std::string> GoldenAttrs(const std::string& face, const std::string& shadow) {
  // Repeats one attribute for n cells, with single blanks between and none at the end, so that the
  // joined parts compare equal to the text of Attrs.
  auto run = [](const std::string& a, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (s.empty() ? "" : " ") + a;
    return s;
  };
  auto join = [](std::initializer_list<std::string> parts) {
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : " ") + p;
    return s;
  };
  const std::string o = run("07", 8);
  return {
      join({o, run("1E", 64), o}),
      join({o, "1E", run("70", 62), "1E", o}),
      join({o, "1E", run("70", 62), "1E", o}),
      join({o, "1E", run("70", 15), run(face, 9), shadow, "70", run(face, 9), shadow, "70", run(face, 9), shadow,
            run("70", 15), "1E", o}),
      join({o, "1E", run("70", 16), run(shadow, 9), "70 70", run(shadow, 9), "70 70", run(shadow, 9), run("70", 15),
            "1E", o}),
      join({o, run("1E", 64), o}),
  };
}

// Goes by the current screen height, so a test that switches to 50 rows must do that first.
void Background() {
  for (int r = 1; r <= kit::ScreenHeight(); ++r) kit::FillCells(r, 1, 80, '.', 0x07);
}

// Runs the box and looks at the screen while it waits for its first key.
struct Seen {
  std::vector<std::string> rows, attrs;
  bool blink = true;
};
// The hook acts on its first call only: it copies the six rows from `top`, then types "y", so the
// box ends with YES. Later calls return false and add nothing.
bool AskAndLook(testkit::TestPc& pc, int top, Seen& seen, const std::string& question, bool& escaped) {
  bool looked = false;
  pc::headless::SetWaitHook([&] {
    if (looked) return false;
    looked = true;
    for (int r = top; r < top + 6; ++r) {
      seen.rows.push_back(pc.Row(r));
      seen.attrs.push_back(pc.Attrs(r, 1, 80));
    }
    seen.blink = kit::BlinkOn();
    pc.Type("y");
    return true;
  });
  bool answer = AskYesNo(escaped, question);
  // The hook refers to `looked` and `seen`, so it must not outlive this call.
  pc::headless::SetWaitHook(nullptr);
  return answer;
}

TEST(AskYesNo, DrawsTheBoxCellByCellOn25And50Rows) {
  struct Case {
    const char* display;
    bool tall;
    // Height less 9: 25 rows give 16, 50 rows give 41.
    int top;
    const char* face;
    const char* shadow;
  };
  const Case cases[] = {
      {"vga", false, 16, "F1", "70"},
      {"vga", true, 41, "F1", "70"},
      {"mono", false, 16, "70", "00"},
  };
  const std::string question = " * Overwrite file ? ";
  for (const Case& c : cases) {
    testkit::TestPc pc({.display = c.display});
    if (c.tall) {
      ASSERT_TRUE(kit::SelectFont8x8(true));
    }
    Background();
    // Blinking starts on, so finding it off while the box waits shows that the box switched it
    // off.
    kit::SetBlink(true);
    Seen seen;
    // Starts as the opposite of what is expected, so an `escaped` that was never written fails the
    // test.
    bool escaped = true;
    EXPECT_TRUE(AskAndLook(pc, c.top, seen, question, escaped));
    EXPECT_FALSE(escaped);
    std::vector<std::string> rows = GoldenBox(question);
    std::vector<std::string> attrs = GoldenAttrs(c.face, c.shadow);
    ASSERT_EQ(seen.rows.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(seen.rows[i], rows[i]) << c.display << " row " << c.top + int(i);
      EXPECT_EQ(seen.attrs[i], attrs[i]) << c.display << " row " << c.top + int(i);
    }
    EXPECT_FALSE(seen.blink);
    // Closed: every cell is back.
    for (int r = 1; r <= kit::ScreenHeight(); ++r) {
      ASSERT_EQ(pc.Row(r), std::string(80, '.')) << c.display << " row " << r;
      // Each row is compared with row 1, which lies above the box; the check after the loop ties
      // row 1 to 07.
      ASSERT_EQ(pc.Attrs(r, 1, 80), pc.Attrs(1, 1, 80)) << c.display << " row " << r;
    }
    EXPECT_EQ(pc.Attrs(1, 1, 3), "07 07 07");
  }
}

TEST(AskYesNo, AnswersByKeyAndByButtonAndIgnoresEverythingElse) {
  // Rows on 25 lines: buttons on 19, bottom shadows on 20.
  struct Input {
    uint16_t key = 0;  // else a click
    int row = 0, col = 0;
    uint8_t button = pc::button::kLeft;
  };
  auto K = [](uint16_t k) { return Input{k}; };
  auto C = [](int row, int col, uint8_t b = pc::button::kLeft) { return Input{0, row, col, b}; };
  struct Case {
    const char* what;
    std::vector<Input> inputs;
    bool answer, escaped;
  };
  const Case cases[] = {
      {"Y", {K(KeyFor('Y'))}, true, false},
      {"y", {K(KeyFor('y'))}, true, false},
      {"N", {K(KeyFor('N'))}, false, false},
      {"n", {K(KeyFor('n'))}, false, false},
      {"Esc", {K(kEsc)}, false, true},
      {"Alt+Y, Alt+N ignored", {K(kit::key::Alt('Y')), K(kit::key::Alt('N')), K(KeyFor('n'))}, false, false},
      {"1Bh with another scan code ignored", {K(0x1A1B), K(KeyFor('y'))}, true, false},
      {"other keys ignored", {K(kit::key::kF1), K(kit::key::kEnter), K(KeyFor('x')), K(KeyFor('y'))}, true, false},
      {"click YES left end", {C(19, 25)}, true, false},
      {"click YES right end", {C(19, 33)}, true, false},
      {"click NO", {C(19, 36)}, false, false},
      {"click NO right end", {C(19, 44)}, false, false},
      {"click ESC", {C(19, 50)}, false, true},
      {"right shadows ignored", {C(19, 34), C(19, 45), C(19, 56), K(KeyFor('y'))}, true, false},
      {"bottom shadows ignored", {C(20, 26), C(20, 40), C(20, 56), K(KeyFor('n'))}, false, false},
      {"frame and question ignored", {C(16, 9), C(17, 12), C(19, 24), C(19, 35), K(KeyFor('y'))}, true, false},
      {"right button ignored", {C(19, 28, pc::button::kRight), K(KeyFor('n'))}, false, false},
      {"middle button ignored", {C(19, 28, pc::button::kMiddle), K(KeyFor('y'))}, true, false},
      {"click outside the box ignored", {C(2, 2), C(25, 80), K(kEsc)}, false, true},
  };
  for (const Case& c : cases) {
    testkit::TestPc pc;
    // Everything is queued before the box opens. An input to be ignored is followed by one that
    // decides: a right click on YES and then "n" must give NO, where a click that counted would
    // give YES.
    for (const Input& in : c.inputs) {
      if (in.key) pc.Key(in.key);
      else pc.Click(in.row, in.col, in.button);
    }
    bool escaped = !c.escaped;
    bool answer = AskYesNo(escaped, "Question ?");
    EXPECT_EQ(answer, c.answer) << c.what;
    EXPECT_EQ(escaped, c.escaped) << c.what;
    // The queued input has to be enough for the answer; a box still waiting after the last one
    // would show up here.
    EXPECT_EQ(pc::headless::StarvedWaits(), 0) << c.what;
  }
}

TEST(AskYesNo, LeavesTheWindowTheHiddenCursorAndBlinkOffForTheCaller) {
  testkit::TestPc pc;
  kit::SetBlink(true);
  kit::NormalCursor();
  pc.Type("n");
  bool escaped = false;
  AskYesNo(escaped, "Q");
  kit::TextWindow w = kit::CurrentWindow();
  // The frame covers columns 9 to 72 and rows 16 to 21, so the inside is 10 to 71 and 17 to 20.
  EXPECT_EQ(w.x1, 10);
  EXPECT_EQ(w.y1, 17);
  EXPECT_EQ(w.x2, 71);
  EXPECT_EQ(w.y2, 20);
  EXPECT_EQ(kit::TextAttr(), 0x07);
  EXPECT_EQ(kit::GetCursorShape(), kit::CursorShape::Hidden);
  EXPECT_FALSE(kit::BlinkOn());
}

TEST(AskYesNo, ShowsTheMousePointerAsBeforeAndEmptiesTheClickQueue) {
  testkit::TestPc pc;
  // The state is read back after showing the pointer, and the box has to restore that same state.
  kit::ShowMouse();
  bool visible = pc::MouseVisible();
  pc.Type("y");
  pc.Click(3, 3);  // after the answer: thrown away when the box closes
  bool escaped = false;
  EXPECT_TRUE(AskYesNo(escaped, "Q"));
  EXPECT_EQ(pc::MouseVisible(), visible);
  pc::MouseEvent ev;
  EXPECT_FALSE(pc::MouseNextEvent(ev));
}

// No heap for the box's save area: the question is asked all the same, on
// the two bottom rows, answered by the same keys and by the buttons there;
// the rows are blanked afterwards and nothing above them is touched.
TEST(AskYesNo, WithoutHeapForTheSavedAreaAsksOnTheBottomRows) {
  struct Input {
    uint16_t key = 0;  // else a left click on row 25
    int col = 0;
  };
  struct Case {
    const char* what;
    std::vector<Input> inputs;
    bool answer, escaped;
  };
  const Case cases[] = {
      {"Y", {{KeyFor('y')}}, true, false},
      {"N", {{KeyFor('N')}}, false, false},
      {"Esc", {{kEsc}}, false, true},
      {"click YES", {{0, 25}}, true, false},
      {"click NO", {{0, 44}}, false, false},
      {"click ESC", {{0, 55}}, false, true},
      {"beside the buttons ignored", {{0, 24}, {0, 34}, {0, 60}, {KeyFor('y')}}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TestPc pc;
    Background();
    // Holding this block while the box opens leaves no room for its save area. It is given back
    // with the same size at the end of the case.
    uint32_t all = pc::MaxAvail();
    pc::FarPtr hog = pc::GetMem(all);
    ASSERT_FALSE(hog.IsNull());
    std::vector<std::string> rows, attrs;
    size_t next = 0;
    pc::headless::SetWaitHook([&] {
      // The rows are copied at the first wait, before any input is handed over.
      if (rows.empty()) {
        for (int r = 24; r <= 25; ++r) {
          rows.push_back(pc.Row(r));
          attrs.push_back(pc.Attrs(r, 1, 80));
        }
      }
      // One input per wait. Running out returns false, which the check for starved waits then
      // catches.
      if (next >= c.inputs.size()) return false;
      const Input& in = c.inputs[next++];
      if (in.key) pc.Key(in.key);
      else pc.Click(25, in.col);
      return true;
    });
    bool escaped = !c.escaped;
    EXPECT_EQ(AskYesNo(escaped, "   Do you want to QUIT ?"), c.answer);
    EXPECT_EQ(escaped, c.escaped);
    pc::headless::SetWaitHook(nullptr);
    EXPECT_EQ(pc::headless::StarvedWaits(), 0);
    ASSERT_EQ(rows.size(), 2u);
    // 11 blanks, 24 characters of question and 45 blanks make 80, so the question starts in column
    // 12 as it does in the box.
    EXPECT_EQ(rows[0], std::string(11, ' ') + "   Do you want to QUIT ?" + std::string(45, ' '));
    EXPECT_EQ(rows[1],
              std::string(24, ' ') + "  Y E S  " + "  " + "   N O   " + "  " + "  E S C  " + std::string(25, ' '));
    EXPECT_EQ(attrs[0], Rep("70 ", 79) + "70");
    const std::string face = "F1";
    std::string want;
    // The buttons keep their box columns but have no shadows here, so all cells outside them are
    // 70.
    for (int col = 1; col <= 80; ++col) {
      bool onButton = (col >= 25 && col <= 33) || (col >= 36 && col <= 44) || (col >= 47 && col <= 55);
      want += (col > 1 ? " " : "") + (onButton ? face : std::string("70"));
    }
    EXPECT_EQ(attrs[1], want);
    // Rows 1 to 23 still hold the background: the fallback writes on the two bottom rows alone.
    for (int r = 1; r <= 23; ++r) EXPECT_EQ(pc.Row(r), std::string(80, '.')) << r;
    for (int r = 24; r <= 25; ++r) {
      EXPECT_EQ(pc.Row(r), std::string(80, ' ')) << r;
      EXPECT_EQ(pc.Attrs(r, 1, 80), Rep("07 ", 79) + "07") << r;
    }
    pc::FreeMem(hog, all);
  }
}

TEST(AskYesNo, QuestionIsCutToTheInsideOfTheBox) {
  testkit::TestPc pc;
  Background();
  // 40 characters more than fit.
  std::string question(100, 'Q');
  Seen seen;
  bool escaped = false;
  AskAndLook(pc, 16, seen, question, escaped);
  ASSERT_EQ(seen.rows.size(), 6u);
  EXPECT_EQ(seen.rows[1], GoldenBox(std::string(60, 'Q'))[1]);
  // The row below the question stays blank, so the cut characters do not run on into it.
  EXPECT_EQ(seen.rows[2], GoldenBox("")[2]);
}

}  // namespace
}  // namespace common
