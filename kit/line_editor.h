// The one-line editor: a prompt and an edit field on one screen row, run
// with the shared line-editor command table until a command ends the edit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

struct LineEditColors {
  uint8_t prompt = 0x1F;
  uint8_t field = 0x0E;
  uint8_t control = 0x1E;  // control characters inside the field
};

struct LineEditOptions {
  bool upperCase = false;         // typed letters become capitals
  bool clearOnFirstChar = false;  // the first typed character replaces the text
  bool insertMode = true;         // start in insert mode
  bool cursorAtEnd = true;        // start after the last character (else at the first)
  bool trimOnAccept = false;      // blanks at both ends removed when accepted
};

// Shows `prompt` at (row, col) and the field right after it, `width` columns
// wide, holding `text`, which may grow to `maxLen` characters (the text
// scrolls inside the field). Returns the command that ended the edit:
// cmd::kSelect (Enter, middle button), cmd::kMouse (left button: accepted),
// cmd::kQuit (Esc, Ctrl+Break, right button: `text` is given back as it was
// when the edit began) or any command the editing does not use (a program's
// own, 200 and up, bound in the shared table). The cursor shape shows insert
// or overwrite mode while the edit runs; the shape it had before is put
// back afterwards.
uint16_t EditLine(std::string& text, std::string_view prompt, int row, int col, int maxLen, int width,
                  const LineEditColors& colors, const LineEditOptions& options);

// Whether a command ended an edit as accepted.
bool EditAccepted(uint16_t command);

}  // namespace kit
