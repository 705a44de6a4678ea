// The file pane: the drives, directories and files of one path and mask in
// the pack's directory list, names only or one full line an entry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kit/dir_list.h"
#include "settings/file_pane_lines.h"

namespace kvn {

// 22 bytes an entry: at most 1405 entries.
constexpr uint32_t kFilePaneBufferBytes = 30913;

class FilePaneList : public kit::DirList {
 public:
  // Takes the entry buffer and lays the window out: frame items, the two
  // scroll bars, the line format of BriefList. 0, or 8 when the buffer
  // cannot be had. `upperCaseNames` tells the line formats the case rule's
  // state whenever they draw.
  uint16_t Build(const kit::CellRect& frame, const kit::ColorSet& colors, bool briefList,
                 std::function<bool()> upperCaseNames);

  // Names only, several side by side, or full lines, one a row.
  void UseBriefLines(bool on);

  // The number the pack gave the zoom item.
  int ZoomItem() const { return zoomItem_; }

  // A directory with more entries than the buffer holds shows only the
  // first ones; the top of the frame says so until a complete list is read.
  // A mask other than *.* is shown at the top left of the frame. Called
  // whenever the current entry changes, so after every read.
  void ShowListNotice();
  void ShowMask();

 protected:
  void UpdateScrollBars() override;

 private:
  std::function<bool()> upperCaseNames_;
  bool brief_ = true;
  int zoomItem_ = 0;
  int noticeHeader_ = 0;
  int maskHeader_ = 0;
  bool noticeShown_ = false;
};

// The fields of a list entry as the line formats take them.
FileLineEntry LineEntryOf(const kit::DirEntry& entry, std::string& nameStore);

}  // namespace kvn
