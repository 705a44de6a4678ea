// The tree pane: the sorted directory tree of the current drive in a pick
// list window, one directory a line with its file-size total.
#pragma once

#include <cstdint>
#include <string>

#include "core/sorted_dir_tree.h"
#include "kit/pick_list.h"

namespace kvn {

class TreePaneList : public kit::PickList {
 public:
  // Takes the tree's buffer and lays the window out; 0, or 8 when the
  // buffer cannot be had.
  uint16_t Build(const kit::CellRect& frame, const kit::ColorSet& colors, int32_t bufferBytes);

  SortedDirTree& Tree() { return tree_; }
  const SortedDirTree& Tree() const { return tree_; }

  // Reads the drive when a read is due (a new drive, a rescan) and shows
  // what was read with the bar on DOS's current directory.
  void ReadIfDue();
  // The full path of the directory under the bar, at most 79 characters.
  std::string CurrentPath() const { return tree_.EntryPath(Current()); }

  void UseBranchLines(bool on);

  // The number the pack gave the zoom item.
  int ZoomItem() const { return zoomItem_; }

  // The frame says so when the drive has more directories than the tree
  // holds.
  static std::string FullNotice(uint16_t capacity);

 protected:
  uint8_t ItemString(uint16_t item, kit::ItemPart part, std::string& text) override;
  void PreProcess() override { ReadIfDue(); }

 private:
  // The list takes the tree's new count, width and selection.
  void ShowTree();

  SortedDirTree tree_;
  int zoomItem_ = 0;
  int noticeHeader_ = 0;
};

}  // namespace kvn
