/*
 * Asks for one line of text on a screen row by running the kit's line editor, then blanks the row.
 * The public functions are thin calls into RunPrompt, which fixes the colors and edit options and
 * returns the command that ended the edit. PromptLineBrowse alone reads that command, to tell F7
 * from the other ways of accepting.
 */
#include "common/prompt_line.h"

#include <algorithm>

#include "common/dialog_colors.h"
#include "kit/colors.h"
#include "kit/command_table.h"
#include "kit/keys.h"
#include "kit/line_editor.h"
#include "kit/screen.h"
#include "kit/strings.h"

namespace common {

namespace {
uint16_t RunPrompt(std::string_view prompt, std::string& text, int row, int col, int maxLen, int width, bool& accepted,
                   bool capitals = true) {
  const kit::ColorSet& colors = DialogColors();
  kit::LineEditColors look{kit::ColorMono(colors[7]), kit::ColorMono(colors[10]), kit::ColorMono(colors[1])};
  kit::LineEditOptions options;
  options.upperCase = capitals;
  options.clearOnFirstChar = false;
  options.insertMode = true;
  options.cursorAtEnd = true;
  options.trimOnAccept = true;
  // Trimmed before the edit, so a cancel returns the trimmed text too: "  c:\kvndir  " comes back
  // as "c:\kvndir".
  text = kit::Trim(text);
  // A string field of 255 leaves no room for the editor's own terminator.
  int limit = std::clamp(maxLen, 0, 254);
  uint16_t command = kit::EditLine(text, prompt, row, col, limit, width, look, options);
  accepted = kit::EditAccepted(command);
  // Character 0, not a space, and from column 1 whatever `col` is: anything left of the prompt
  // goes too.
  kit::FillCells(row, 1, kit::ScreenWidth(), 0x00, 0x07);
  return command;
}
}  // namespace

void PromptLine(std::string_view prompt, std::string& text, int row, int col, int maxLen, int width, bool& accepted) {
  RunPrompt(prompt, text, row, col, maxLen, width, accepted);
}

void PromptLineAsTyped(std::string_view prompt, std::string& text, int row, int col, int maxLen, int width,
                       bool& accepted) {
  RunPrompt(prompt, text, row, col, maxLen, width, accepted, false);
}

void PromptLineBrowse(std::string_view prompt, std::string& text, int row, int col, int maxLen, int width,
                      bool& accepted, bool& browseRequested) {
  // Bound in the shared table and never taken back.
  kit::Commands(kit::TableKind::LineEditor).Bind(kit::key::kF7, kBrowseCommand);
  uint16_t command = RunPrompt(prompt, text, row, col, maxLen, width, accepted);
  // Assigned on each call, so a flag left true by an earlier F7 is cleared by Enter or Esc.
  browseRequested = command == kBrowseCommand;
}

}  // namespace common
