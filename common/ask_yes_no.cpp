#include "common/ask_yes_no.h"

#include <algorithm>

#include "common/dialog_colors.h"
#include "kit/colors.h"
#include "kit/frame.h"
#include "kit/input.h"
#include "kit/keys.h"
#include "kit/screen.h"

namespace common {

namespace {
constexpr uint8_t kInsideAttr = 0x70;
constexpr int kQuestionCol = 12;

struct Button {
  int first, last;  // columns on the button row
  const char* label;
};
// clang-format off
// The button columns stay where they are on every screen width.
//                                first last  label
constexpr Button kYes        = {25,   33,   "  Y E S  "};
constexpr Button kNo         = {36,   44,   "   N O   "};
constexpr Button kEscButton  = {47,   55,   "  E S C  "};
// clang-format on
constexpr Button kButtons[] = {kYes, kNo, kEscButton};

enum class Answer { None, Yes, No, Escape };

Answer Decide(uint16_t code, int buttonRow) {
  if (code == kit::key::kEsc) return Answer::Escape;
  if (code == kit::key::kMouseLeft) {
    if (kit::MouseInside(kYes.first, buttonRow, kYes.last, buttonRow)) return Answer::Yes;
    if (kit::MouseInside(kNo.first, buttonRow, kNo.last, buttonRow)) return Answer::No;
    if (kit::MouseInside(kEscButton.first, buttonRow, kEscButton.last, buttonRow)) return Answer::Escape;
    return Answer::None;  // frame, shadows, the question: nothing
  }
  if (kit::key::IsMouseCode(code)) return Answer::None;
  switch (kit::key::CharOf(code)) {
    case 'Y':
    case 'y': return Answer::Yes;
    case 'N':
    case 'n': return Answer::No;
    default: return Answer::None;  // Alt+Y has character 0 and lands here
  }
}

// Reads until a key or a click answers.
Answer ReadAnswer(int buttonRow) {
  Answer answer = Answer::None;
  while (answer == Answer::None) answer = Decide(kit::ReadKeyOrButton(), buttonRow);
  return answer;
}

void DrawButtons(int buttonRow, uint8_t face) {
  for (const Button& b : kButtons) kit::WriteAt(b.label, buttonRow, b.first, face);
}

// Without room for the box's save area the question is still asked, on the
// two bottom rows that every question leaves blank: no area to save, and
// nothing lost when they are blanked afterwards.
Answer AskOnBottomRows(std::string_view prompt, int rows, int cols, uint8_t face) {
  const int questionRow = rows - 1, buttonRow = rows;
  kit::FillCells(questionRow, 1, 2 * cols, ' ', kInsideAttr);
  int room = std::max(0, (cols - 9) - kQuestionCol + 1);
  kit::WriteAt(prompt.substr(0, std::min(prompt.size(), size_t(room))), questionRow, kQuestionCol, kInsideAttr);
  kit::SetBlink(false);
  DrawButtons(buttonRow, face);
  kit::ShowMouse();
  Answer answer = ReadAnswer(buttonRow);
  kit::FlushMouseQueue();
  kit::HideMouse();
  kit::FillCells(questionRow, 1, 2 * cols, ' ', 0x07);
  kit::ShowMouse();
  return answer;
}
}  // namespace

bool AskYesNo(bool& escaped, std::string_view prompt) {
  const int rows = kit::ScreenHeight(), cols = kit::ScreenWidth();
  const int top = rows - 9, bottom = rows - 4, left = 9, right = cols - 8;
  const int buttonRow = rows - 6;
  const kit::ColorSet& colors = DialogColors();
  const uint8_t face = kit::ColorMono(colors[14].color, 0x70);

  kit::HideCursor();
  kit::HideMouse();
  kit::SavedArea saved;
  if (!saved.Save(left, top, right, bottom)) {
    Answer answer = AskOnBottomRows(prompt, rows, cols, face);
    escaped = answer == Answer::Escape;
    return answer == Answer::Yes;
  }

  kit::DrawFrame(left, top, right, bottom, kit::kDoubleTopFrame, colors[3].color);
  kit::SetWindow(left + 1, top + 1, right - 1, bottom - 1);
  kit::SetTextAttr(kInsideAttr);
  kit::ClearWindow();
  // The F1h faces need a bright background, not a blinking foreground.
  kit::SetBlink(false);

  escaped = false;
  // The question stays inside the box: whatever ran on past its right side
  // would be left on the screen after the box is gone.
  int room = std::max(0, (right - 1) - kQuestionCol + 1);
  kit::WriteAt(prompt.substr(0, std::min(prompt.size(), size_t(room))), top + 1, kQuestionCol, kInsideAttr);
  const uint8_t shadow = kit::ColorMono(0x70, 0x00);
  for (const Button& b : kButtons) kit::FillCells(buttonRow + 1, b.first + 1, 9, 0xDF, shadow);
  for (const Button& b : kButtons) kit::FillCells(buttonRow, b.last + 1, 1, 0xDC, shadow);
  DrawButtons(buttonRow, face);
  kit::ShowMouse();

  Answer answer = ReadAnswer(buttonRow);
  if (answer == Answer::Escape) escaped = true;

  kit::SetTextAttr(0x07);
  kit::FlushMouseQueue();
  kit::HideMouse();
  saved.Restore();
  saved.Release();
  kit::ShowMouse();
  return answer == Answer::Yes;
}

}  // namespace common
