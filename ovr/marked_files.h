// Copying, moving and deleting the marked files of the file pane, the
// current file alone, or every file of the tree's directory: the questions,
// the destination (kept in CopyTarget), the walk over the marks with Esc
// between files, and the list kept right as files leave it.
#pragma once

#include <cstdint>

#include "core/overlaid.h"

namespace kvn::ovr {

// Each gives what it changed: kFilesChanged when a file was copied, moved
// or deleted, kTreeChanged when the tree's totals or directories may have
// changed (a copy or move into a directory, a directory made).
uint8_t CopyMarked();
uint8_t MoveMarked();
// The file under the bar, moved after " Move NAME to ? ".
uint8_t MoveOneFile();
uint8_t DeleteMarked();
// Every file of the tree's current directory that matches FileMask, copied
// (`move` false) or moved.
uint8_t CopyMoveDirectory(bool move);
// The copy key without marks: the file under the bar after " Copy NAME to ? ".
// `pane` is the pane argument; the tree pane copies its directory's files.
uint8_t CopyCurrentFile(uint8_t pane);

}  // namespace kvn::ovr
