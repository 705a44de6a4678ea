// The work on one file of a copy, move or delete of several: the questions
// about the one file, the work itself, and a message that names the file
// and the reason when it fails (on the bottom rows, until a key or a button
// is pressed). The walk over the marked files goes on afterwards in every
// case.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "pc/dos/file_identity.h"

namespace kvn {
class FilePaneList;
}

namespace kvn::ovr {

// The mode byte of TransferOneFile.
constexpr uint8_t kTransferCopy = 0;
constexpr uint8_t kTransferMove = 1;

// Copies (mode 0) or moves (mode 1) the file `source` to the full file name
// `dest`. With `ask` an existing destination is shown beside the source and
// " * Overwrite file ? " asked; a read-only destination is always asked
// about. With SkipSameFiles set, a destination with the same size and time
// is left as it is.
void TransferOneFile(uint8_t mode, std::string_view source, std::string_view dest, bool ask);

// The move of TransferOneFile, telling whether the source is gone from its
// old name. Within one host file system a rename; otherwise a complete copy,
// checked against the source, on the disk, and only then the source
// deleted (in a TransferBatch: `moved` once the copy is complete, the rest
// following with the batch; a failure there is reported and keeps the
// source, which the pane's next reading shows again).
void MoveOneTracked(std::string_view source, std::string_view dest, bool ask, bool& moved);

// While one lives, the copies that replace old files and the moves between
// host file systems leave their last steps (the switch of the complete
// copy; the deletion of the source) to be done a batch of files at a time,
// with one sync of the disk for the batch instead of one per file; the last
// batch is done when it goes. Outside one, each file is done whole before
// its call returns.
class TransferBatch {
 public:
  TransferBatch();
  ~TransferBatch();
  TransferBatch(const TransferBatch&) = delete;
  TransferBatch& operator=(const TransferBatch&) = delete;
};

// Deletes the file `name`, after "   Delete the file X ?" when `ask`. A
// read-only file is asked about on its own (and deleted only on YES).
// `deleted`: the file is no longer there (also when it had vanished).
void DeleteOneFile(std::string_view name, bool ask, bool& deleted);

// A marked file as the walk over the marks found it before the first was
// done: the name the pane listed it under and, where its drive has host
// names, the host file that name stood for. What is done to one file can
// change the 8.3 names of others: of X.TXT and x.txt the second shows a
// made-up 8.3 name only while the first is there, and plain X.TXT after.
struct MarkedFile {
  std::string listed;  // the pane's full name
  std::string host;    // its host name; empty where it is not known
  pc::HostFileId id;
};
// `hostNames`: the drive has the long-name services (asked once for all
// the files of a pane).
MarkedFile RememberMarked(std::string_view listed, bool hostNames);

// The name that reaches the marked file now, in `name`: the pane's own
// while it stands for the file; the 8.3 name the drive shows for its host
// name where that is another now (and listed again, so that the work on it
// is checked against this file as it was against the first listing).
// False, after the reason is shown with `notDone` ("NOT MOVED"), where
// another file has taken the host name since. Where the host name stands
// for no file now, the pane's name, whose work says what became of it.
bool ReachMarked(const MarkedFile& file, std::string_view notDone, std::string& name);

// Every marked file of a pane as it is before the first is done, kept by
// the pane's name.
class MarkedFiles {
 public:
  explicit MarkedFiles(const FilePaneList& pane);
  // ReachMarked for the pane's `listed` (one not remembered is reached by
  // that name alone).
  bool Reach(const std::string& listed, std::string_view notDone, std::string& name) const;

 private:
  std::map<std::string, MarkedFile> files_;
};

// The block a copy of the file manager moves at a time.
constexpr size_t kTransferBlock = 1 << 20;

}  // namespace kvn::ovr
