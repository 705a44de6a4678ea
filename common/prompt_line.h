// One line of text asked for on a given screen row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// The command F7 is bound to by PromptLineBrowse, for the rest of the run.
constexpr uint16_t kBrowseCommand = 231;

// Shows `prompt` at (col, row) and an edit field `width` columns wide right
// after it holding `text` (trimmed, cut to `maxLen`; 255 counts as 254).
// Typed letters become capitals. On return `text` holds the edited line,
// trimmed, or after a cancel the text as the edit began; `accepted` is false
// exactly when the user cancelled. The whole row is blanked afterwards.
void PromptLine(std::string_view prompt, std::string& text, int row, int col, int maxLen, int width, bool& accepted);

// As PromptLine, with letters kept as typed: a name that goes to the host
// as the user wrote it (a long name, case kept).
void PromptLineAsTyped(std::string_view prompt, std::string& text, int row, int col, int maxLen, int width,
                       bool& accepted);

// As PromptLine; F7 also ends the edit, as accepted, with `browseRequested`
// set. F7 stays bound so from then on it ends a plain PromptLine too.
void PromptLineBrowse(std::string_view prompt, std::string& text, int row, int col, int maxLen, int width,
                      bool& accepted, bool& browseRequested);

}  // namespace common
