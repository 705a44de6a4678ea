// Copying, moving and deleting the marked files of the file pane, the
// current file alone, or every file of the tree's directory: the questions,
// the destination (kept in CopyTarget), the walk over the marks with Esc
// between files, and the list kept right as files leave it.
#pragma once

#include <cstdint>

namespace kvn::ovr {

// What an operation changed, for the caller to read again.
struct FileOpResult {
  bool filesChanged = false;  // something was copied, moved or deleted
  bool treeChanged = false;   // a directory was made
};

FileOpResult CopyMarked();
FileOpResult MoveMarked();
// The file under the bar, moved after " Move NAME to ? ".
FileOpResult MoveOneFile();
FileOpResult DeleteMarked();
// Every file of the tree's current directory that matches FileMask, copied
// (`move` false) or moved.
FileOpResult CopyMoveDirectory(bool move);
// The copy key without marks: the file under the bar after " Copy NAME to ? ".
// `pane` is the pane argument; the tree pane copies its directory's files.
FileOpResult CopyCurrentFile(uint8_t pane);

}  // namespace kvn::ovr
