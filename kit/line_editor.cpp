/*
 * Edits one string in place on one screen row. EditLine writes the prompt and hands the caller's
 * string by reference to an Editor, whose loop draws the field, reads a command through the shared
 * table and applies it until some command ends the edit. As the caller's string itself changes
 * with each key, giving up the edit means copying a saved start text back. Text positions count
 * from 0 and screen columns from 1; Draw joins the two.
 */
#include "kit/line_editor.h"

#include <algorithm>

#include "kit/command_table.h"
#include "kit/input.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/strings.h"

namespace kit {

bool EditAccepted(uint16_t command) { return command != cmd::kQuit; }

namespace {

bool IsDelimiter(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\\':
    case '/':
    case '.':
    case ':':
    case ';':
    case ',':
    case '=':
    case '+': return true;
    default: return false;
  }
}

// The start of the word left of `pos`.
size_t WordLeft(const std::string& t, size_t pos) {
  while (pos > 0 && IsDelimiter(t[pos - 1])) --pos;
  while (pos > 0 && !IsDelimiter(t[pos - 1])) --pos;
  // From the end of "ONE TWO THREE" (13) this gives 8, the T of THREE; from 8 it steps over the
  // blank and gives 4.
  return pos;
}

// The start of the next word right of `pos`.
size_t WordRight(const std::string& t, size_t pos) {
  while (pos < t.size() && !IsDelimiter(t[pos])) ++pos;
  while (pos < t.size() && IsDelimiter(t[pos])) ++pos;
  return pos;
}

// Ctrl+T: the word under the cursor (or one delimiter) and the blanks after it.
size_t DeleteWordEnd(const std::string& t, size_t pos) {
  // On the O of "ONE TWO" the end runs to 3, then over the blank to 4. At the end of the text it
  // stays at `pos`, so nothing is deleted.
  size_t end = pos;
  if (end < t.size() && !IsDelimiter(t[end])) {
    while (end < t.size() && !IsDelimiter(t[end])) ++end;
  } else if (end < t.size()) {
    ++end;
  }
  while (end < t.size() && t[end] == ' ') ++end;
  return end;
}

// Holds references to the text, colours and options, so all three must outlive it. Between
// commands pos_ stays within 0..text_.size(), which the erase calls in Edit rely on.
class Editor {
 public:
  Editor(std::string& text, int row, int fieldCol, size_t maxLen, int width, const LineEditColors& colors,
         const LineEditOptions& options)
      : text_(text),
        row_(row),
        col_(fieldCol),
        maxLen_(maxLen),
        colors_(colors),
        options_(options),
        insert_(options.insertMode) {
    // The cut comes before the copy, so both Esc and the restore command give back the shortened
    // text.
    if (text_.size() > maxLen_) text_.resize(maxLen_);
    original_ = text_;
    // Zero or negative when the field would start past the right edge; Draw then shows no field,
    // but typing still works.
    visible_ = std::min(width, ScreenWidth() - fieldCol + 1);
    pos_ = options.cursorAtEnd ? text_.size() : 0;
  }

  uint16_t Run() {
    bool firstKey = true;
    for (;;) {
      Draw();
      uint16_t key = 0;
      uint16_t command = ReadCommand(Commands(TableKind::LineEditor), key);
      if (command == cmd::kQuit) {
        text_ = original_;
        return command;
      }
      if (command == cmd::kSelect || command == cmd::kMouse || command >= cmd::kFirstUserCommand) return command;
      if (command == cmd::kCtrlChar) {
        // Read past the command table, so that Ctrl+B goes in as character 2 instead of running
        // its command. A click or a key without a character is used up and adds nothing.
        uint16_t literal = ReadKeyOrButton();
        if (!key::IsMouseCode(literal) && key::CharOf(literal) != 0) TypeChar(char(literal & 0xFF));
      } else if (command == cmd::kChar) {
        if (firstKey && options_.clearOnFirstChar) {
          text_.clear();
          pos_ = 0;
        }
        char ch = char(key::CharOf(key));
        TypeChar(options_.upperCase ? UpCase(ch) : ch);
      } else {
        Edit(command);
      }
      // A cursor move also ends the chance to replace the text; a key that gives no command does
      // not.
      if (command != cmd::kNone) firstKey = false;
    }
  }

 private:
  void TypeChar(char ch) {
    if (insert_ || pos_ >= text_.size()) {
      // A full text refuses insertion, while overwriting before its end still works.
      if (text_.size() >= maxLen_) return;
      text_.insert(text_.begin() + long(pos_), ch);
    } else {
      text_[pos_] = ch;
    }
    ++pos_;
  }

  void Edit(uint16_t command) {
    switch (command) {
      case cmd::kLeft:
        if (pos_ > 0) --pos_;
        break;
      case cmd::kRight:
        if (pos_ < text_.size()) ++pos_;
        break;
      case cmd::kHome: pos_ = 0; break;
      case cmd::kEnd: pos_ = text_.size(); break;
      case cmd::kWordLeft: pos_ = WordLeft(text_, pos_); break;
      case cmd::kWordRight: pos_ = WordRight(text_, pos_); break;
      case cmd::kDelChar:
        if (pos_ < text_.size()) text_.erase(pos_, 1);
        break;
      case cmd::kBackspace:
        if (pos_ > 0) text_.erase(--pos_, 1);
        break;
      case cmd::kDelWord: text_.erase(pos_, DeleteWordEnd(text_, pos_) - pos_); break;
      case cmd::kDelLine:
        text_.clear();
        pos_ = 0;
        break;
      case cmd::kDelEol: text_.erase(pos_); break;
      case cmd::kDelBol:
        text_.erase(0, pos_);
        pos_ = 0;
        break;
      case cmd::kRestore:
        text_ = original_;
        pos_ = text_.size();
        break;
      case cmd::kInsToggle: insert_ = !insert_; break;
      default: break;  // keys the line editor has no use for
    }
  }

  void Draw() {
    if (visible_ <= 0) {
      HideCursor();
      return;
    }
    size_t w = size_t(visible_);
    // Keep the cursor inside the field; the text scrolls under it.
    if (pos_ < first_) first_ = pos_;
    // Scrolls just far enough to put the cursor in the last column: with pos_ 13 and w 8, first_
    // becomes 6.
    if (pos_ >= first_ + w) first_ = pos_ - w + 1;
    for (size_t i = 0; i < w; ++i) {
      size_t at = first_ + i;
      // Blanks after the text wipe what a longer text left there.
      uint8_t ch = at < text_.size() ? uint8_t(text_[at]) : ' ';
      uint8_t attr = ch < 0x20 ? colors_.control : colors_.field;
      FillCells(row_, col_ + int(i), 1, ch, attr);
    }
    GotoRowCol(row_, col_ + int(pos_ - first_));
    if (insert_) InsertCursor();
    else OverwriteCursor();
  }

  std::string& text_;
  std::string original_;
  int row_, col_;
  size_t maxLen_;
  int visible_ = 0;
  const LineEditColors& colors_;
  const LineEditOptions& options_;
  bool insert_;
  // Cursor and first shown character, both as indexes into text_; pos_ equal to the size means
  // after the last character.
  size_t pos_ = 0, first_ = 0;
};

}  // namespace

uint16_t EditLine(std::string& text, std::string_view prompt, int row, int col, int maxLen, int width,
                  const LineEditColors& colors, const LineEditOptions& options) {
  CursorShape before = GetCursorShape();
  // The prompt stays on its row: what does not fit is not shown.
  int promptRoom = std::max(0, ScreenWidth() - col + 1);
  WriteAt(prompt.substr(0, std::min(prompt.size(), size_t(promptRoom))), row, col, colors.prompt);
  // Clamped before the conversion, since a negative length would become a huge size_t.
  size_t limit = size_t(std::clamp(maxLen, 0, int(kMaxString)));
  // The field's column counts the whole prompt, even the part that did not fit.
  Editor editor(text, row, col + int(prompt.size()), limit, std::max(width, 1), colors, options);
  uint16_t command = editor.Run();
  if (EditAccepted(command) && options.trimOnAccept) {
    // Only spaces are trimmed, not tabs. For " AB  " b is 1 and e is 2, which keeps two
    // characters; a text of nothing but blanks becomes empty.
    size_t b = text.find_first_not_of(' ');
    size_t e = text.find_last_not_of(' ');
    text = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
  }
  SetCursorShape(before);
  return command;
}

}  // namespace kit
