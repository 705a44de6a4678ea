// The file browser: a file shown on the whole screen, as text (tabs every
// 8 columns, long lines scrolled sideways) or as hex bytes with their
// code page 437 glyphs, with search forward and back and a jump to a line
// or an offset. The file is read through DOS in windows of its bytes, so a
// file of any size opens at once and its end is one key away. F1 goes to
// the help handler of the browser's command table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/colors.h"
#include "kit/command_codes.h"
#include "kit/file_window.h"

namespace kit {

class Browser {
 public:
  Browser() = default;
  // Opens `dosName`; the DOS error when it cannot be read (0: open).
  uint16_t Open(std::string_view dosName);
  // The name the header shows in place of the file's own (a member of an
  // archive, read from a temporary file).
  void SetTitle(std::string_view title) { name_ = title; }
  // Shows the file until Esc (or the right button), over the whole screen,
  // and gives the screen back as it was. False, with nothing shown, when the
  // heap has no room to keep the screen.
  bool Run(const PageColors& colors);

  // The view, for callers that place it before Run and tests.
  bool Hex() const { return hex_; }
  uint32_t Top() const { return top_; }
  uint32_t TopLine() const { return line_; }  // 0 while not known
  int Sideways() const { return hscroll_; }
  FileWindow& File() { return file_; }
  // What one command does to the view (Run's loop; keys through the table).
  // False when the command ends the browser.
  bool HandleCommand(uint16_t command);
  void Draw();

 private:
  int Rows() const;
  uint32_t LastTop();
  void LineDown();
  void LineUp();
  void GoFirst();
  void GoLast();
  void ShowOffset(uint32_t offset);
  void LearnLine();
  void Search(bool forward, bool askText);
  void Goto();
  bool Ask(std::string_view prompt, std::string& text);
  void Message(std::string_view text);
  void Busy(std::string_view what);
  void DrawTextRow(int row, uint32_t start);
  void DrawHexRow(int row, uint32_t offset);
  void DrawHeader();

  FileWindow file_;
  std::string name_;
  PageColors colors_;
  bool hex_ = false;
  uint32_t top_ = 0;
  uint32_t line_ = 1;
  int hscroll_ = 0;
  bool matched_ = false;
  uint32_t matchAt_ = 0;
  uint32_t matchLen_ = 0;
  std::string pattern_;
  bool forward_ = true;
  std::string message_;
};

// Opens and shows `dosName` (under `title` when one is given); the DOS error
// when it cannot be read, 8 when the screen cannot be kept, 0 after the user
// has left it.
uint16_t BrowseFile(std::string_view dosName, const PageColors& colors, std::string_view title = {});

// The columns of a browser text row: the bytes of `piece` with tabs
// expanded to the next multiple of 8; `byteOf` gets each column's byte
// index in the piece.
std::string ExpandTabs(std::string_view piece, std::vector<uint32_t>* byteOf = nullptr);

}  // namespace kit
