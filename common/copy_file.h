// Copying one file, silently with a result code, or with the overwrite
// question and the messages on the two bottom rows. Both programs copy with
// it; the file manager with large blocks, the installer with 5120 bytes.
//
// A copy never puts a partial file under the destination's name: it is
// written into a new file beside the destination and takes its place, in
// one rename, only once it is complete with the source's date, time and
// attributes. A copy that fails or is cut off leaves an old destination as
// it was.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pc/dos/file_identity.h"

namespace common {

// CopyFile's results.
enum CopyResult : uint16_t {
  kCopied = 0,
  kCopySourceFailed = 1,   // the source's attributes cannot be read, or it cannot be opened
  kCopyCreateFailed = 2,   // the destination cannot be made (or replaced): nothing changed
  kCopyReadFailed = 3,     // reading the source failed
  kCopyWriteFailed = 4,    // a write failed or came short (disk full)
  kCopyStampRead = 5,      // the source's date and time cannot be read
  kCopyStampSet = 6,       // the new file's date and time cannot be set
  kCopyCloseFailed = 7,    // the new file could not be closed
  kCopySourceChanged = 8,  // the source was written to while it was copied: nothing changed
  kCopyDestChanged = 9,    // another file than the one agreed to stands under the destination now
  kCopySwitchFailed = 10,  // the complete copy could not take the destination's place
  kCopyNotOnDisk = 11,     // in place, but the disk did not confirm it (a move keeps its source)
  kCopyAttrSet = 12,       // the new file's attributes cannot be set
};

struct CopyProgress {
  bool show = false;
  int col = 1;  // the cell of the mark, 1-based
  int row = 1;
  uint8_t attr = 0x0F;
};

// Copies `source` to `dest` through `buffer`, one block of its size at a
// time, showing a mark that alternates between FEh and DBh per block when
// asked to. The copy gets the source's date, time and attributes. For every
// result but 0 the destination is as it was before (there, or not there)
// and no new file is left. A destination that is read-only, a directory or
// a device gives 2 and is not touched. No DOS error is left pending.
// What the caller has just found out and need not be looked at again.
struct CopyKnown {
  std::optional<uint8_t> sourceAttr;  // the source's attributes (a file was found)
  bool destReplaceable = false;       // the destination is not there, or a file that may be replaced
  // The source open for reading already, with `sourceAttr`, nothing done
  // through it since its open (pc::OpenListedFile): the copy reads that
  // and closes it, whatever its result.
  std::optional<uint16_t> sourceHandle;
};

// A complete copy that has not yet taken the destination's place: the
// caller switches it with FinishCopy, a batch of them after one sync.
struct PendingCopy {
  std::string fresh;  // the copy, a temporary file of the PC's beside the destination
  std::string dest;
  std::optional<pc::HostFileId> agreedDest;
  bool durable = false;
  bool hostName = false;  // `dest` is a host name exactly as it stands (CopyHow)
};

// What the copy is for.
struct CopyHow {
  // The destination as it was when the user was asked or shown it
  // (pc::kNoHostFile: there was none): only that file is replaced, and any
  // other found there at the switch is left with the source (9).
  std::optional<pc::HostFileId> agreedDest;
  // The copy and its name are on the disk when CopyFile returns 0: the
  // caller deletes the source next (a move).
  bool durable = false;
  // When given: the DOS error behind a result other than 0, where there is one.
  uint16_t* dosError = nullptr;
  // When given: the copy stops short of the switch (0: `later` says what is
  // left to do).
  PendingCopy* later = nullptr;
  // `dest` is a host name exactly as it stands, made with the long-name
  // services: B.TXT is made beside b.txt, never in its place, and a name
  // with "*" or "?" in it is a name like any other.
  bool hostName = false;
};

// `known` is what the caller has just found out, so that it is not read
// again. A file that replaces another has its data on the disk before it
// takes the old one's place; a source that changes while it is copied is
// not copied (8).
uint16_t CopyFile(std::string_view source, std::string_view dest, std::span<uint8_t> buffer,
                  const CopyProgress& progress = {}, const CopyKnown& known = {}, const CopyHow& how = {});

// The switch of a copy CopyFile left: `synced` when its data is on the disk
// already. The results and `dosError` are CopyFile's; for any result but 0
// the new file is gone and the destination as it was.
uint16_t FinishCopy(const PendingCopy& copy, bool synced, uint16_t* dosError = nullptr);

// The block the installer copies with.
constexpr size_t kPromptCopyBlock = 5120;

// The message of a result on the bottom rows (empty for 0), with the words
// of the DOS error behind it when there is one.
std::string CopyResultText(uint16_t result, std::string_view source, std::string_view dest, uint16_t dosError = 0);

enum class PromptedCopy {
  Copied,
  Skipped,  // NO to the overwrite question, or source and destination are one file
  Failed,   // the message was shown and a key was pressed
  Escaped,  // ESC at the overwrite question: the caller ends its work
};

// Names cut to 79 characters. With `askOverwrite` and an existing
// destination, both files are shown and " * Overwrite file ? " asked. Then
// the copy with "Copying: ..." / "To: ..." on the bottom rows, the result,
// and for a failure its message and a wait for a key or a button. The
// bottom rows are blank afterwards.
PromptedCopy CopyFileWithPrompt(std::string_view source, std::string_view dest, bool askOverwrite);

}  // namespace common
