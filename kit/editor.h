// The text editor: a file's text in the PC's heap, edited on the whole
// screen with the cursor keys and their WordStar twins, blocks (mark, copy,
// move, delete, read from and write to a file), search and replace, insert
// and overwrite, and undo of the last change. Row 1 is the status line
// (line, column, insert or overwrite, the changed mark), the bottom row
// asks the questions. Saving writes a complete new file and only then
// puts it in the old one's place, which stays as NAME.BAK; at no moment is
// the name without a whole file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/colors.h"
#include "kit/command_codes.h"
#include "kit/text_buffer.h"

namespace kit {

class TextEditor {
 public:
  // Loads `dosName`: 0, or the DOS error; 8 when the file does not fit in
  // the heap, decided before anything of it is read.
  uint16_t Open(std::string_view dosName);
  // Edits until the user leaves (asking first about unsaved changes) and
  // gives the screen back. False, with nothing shown, when the heap has no
  // room to keep the screen.
  bool Run(const PageColors& colors);

  // One command, as Run's loop does it; false when it ends the editor.
  bool HandleCommand(uint16_t command, uint16_t key = 0);
  void Draw();
  // Saves into the file: 0, or why not (5 a read-only file); the message
  // for the user is in LastMessage().
  uint16_t Save();

  std::string Text() const { return text_.Slice(0, text_.Length()); }
  uint32_t Cursor() const { return pos_; }
  uint32_t Line() const { return text_.LinesBefore(pos_) + 1; }
  uint32_t Column() const;  // 1-based, tabs expanded
  bool Changed() const { return changed_; }
  bool ReadOnly() const { return readOnly_; }
  const std::string& LastMessage() const { return message_; }
  TextBuffer& Buffer() { return text_; }

 private:
  struct Change {
    bool valid = false;
    bool typing = false;
    uint32_t pos = 0;
    std::string removed;
    uint32_t inserted = 0;
    uint32_t cursorBefore = 0;
    bool changedBefore = false;  // the changed mark before the change: an undo puts it back
  };

  int Rows() const;
  bool Edit(uint32_t pos, uint32_t count, std::string_view text, bool typing = false);
  void TypeChar(uint8_t ch);
  void MoveVertically(long lines);
  uint32_t PosAtColumn(uint32_t lineStart, uint32_t column) const;
  uint32_t ColumnOf(uint32_t pos) const;
  void KeepCursorInView();
  bool HasBlock() const { return blockShown_ && blockBegin_ < blockEnd_; }
  void BlockCommand(uint16_t command);
  void ReadBlock();
  void WriteBlock();
  // The text from..to in a new file of a temporary name in `dir`, on the
  // disk: 0, or the DOS error with no new file left.
  uint16_t WriteNewFile(std::string_view dir, uint32_t from, uint32_t to, uint8_t attr, std::string& temp);
  void Find(bool replace, bool again);
  bool Ask(std::string_view prompt, std::string& text);
  int AskKey(std::string_view prompt, std::string_view answers);
  bool LeaveAllowed();
  void Message(std::string_view text) { message_ = std::string(text); }
  void DrawStatus();
  uint32_t WordLeft(uint32_t pos) const;
  uint32_t WordRight(uint32_t pos) const;

  // The name the messages give the file: its 8.3 name, or its host name.
  std::string Shown() const;

  TextBuffer text_;
  std::string name_;
  // Where the PC has the long-name services: the file's host name in its
  // directory (C:\DOCS\Notes From Meeting.txt), which a save keeps, with the
  // backup beside it under the same name ending in .bak. Empty otherwise.
  std::string hostName_;
  PageColors colors_;
  bool readOnly_ = false;
  bool changed_ = false;
  bool insert_ = true;
  uint32_t pos_ = 0;
  uint32_t top_ = 0;  // first byte of the line on the first text row
  int hscroll_ = 0;
  uint32_t wantColumn_ = 0;  // the column up and down keep to
  uint32_t blockBegin_ = 0, blockEnd_ = 0;
  bool blockShown_ = false;
  Change undo_;
  std::string findText_, replaceText_, findOptions_;
  bool lastWasReplace_ = false;
  std::string message_;
};

// The name a saved file's old contents are kept under: NAME.BAK.
std::string BackupName(std::string_view dosName);

}  // namespace kit
