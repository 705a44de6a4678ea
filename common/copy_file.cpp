#include "common/copy_file.h"

#include <algorithm>
#include <vector>

#include "common/ask_yes_no.h"
#include "common/bottom_rows.h"
#include "common/file_info.h"
#include "kit/dos_error_words.h"
#include "kit/dos_services.h"
#include "kit/host_names.h"
#include "kit/paths.h"
#include "kit/same_file.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/long_exact.h"
#include "pc/dos/long_names.h"
#include "pc/dos/replace_file.h"

namespace common {

namespace {

constexpr uint8_t kMarks[2] = {0xFE, 0xDB};
constexpr size_t kMaxName = 79;
constexpr uint8_t kSourceLineAttr = 0x0E;
constexpr uint8_t kDestLineAttr = 0x4F;
constexpr uint8_t kCopyingAttr = 0x0E;
constexpr uint8_t kToAttr = 0x0F;
constexpr uint8_t kDoneAttr = 0x1F;

// A destination that exists and may not be replaced: a directory, a
// volume label, a read-only file or a device.
bool RefusesReplace(std::string_view dest, bool hostName) {
  uint8_t attr = 0;
  if (hostName) {
    pc::ExactEntry entry;
    if (pc::LongFindExact(dest, entry) != pc::kDosOk) return false;
    attr = entry.attr;
  } else if (pc::GetFileAttr(dest, attr) != pc::kDosOk) {
    return false;
  }
  return (attr & (pc::FileAttr::kDirectory | pc::FileAttr::kVolume | pc::FileAttr::kReadOnly)) != 0;
}

// A file the PC has just made reads as archive alone, and keeps reading so
// under a name without a leading dot (which would make it hidden): giving
// it that is no change.
bool NoChangeOfAttr(uint8_t attr, std::string_view dest) {
  const std::string name = kit::HostFilePart(dest);
  return attr == pc::FileAttr::kArchive && !name.empty() && name[0] != '.';
}

uint16_t SetAttr(std::string_view name, uint8_t attr, bool hostName) {
  return hostName ? pc::LongSetFileAttr(name, attr) : pc::SetFileAttr(name, attr);
}

// Hidden, system and archive first, then read-only, which the host keeps
// in the permissions: a file system that keeps no DOS attributes still
// gets the read-only bit.
uint16_t SetAttributes(const std::string& file, uint8_t attr, bool hostName) {
  const uint8_t kept = attr & (pc::FileAttr::kHidden | pc::FileAttr::kSystem | pc::FileAttr::kArchive);
  uint16_t error = SetAttr(file, kept, hostName);
  if (error == pc::kAccessDenied && !pc::KeepsDosAttributes(file))
    error = SetAttr(file, pc::FileAttr::kArchive, hostName);
  if (error != pc::kDosOk || !(attr & pc::FileAttr::kReadOnly)) return error;
  uint8_t now = 0;
  if ((error = hostName ? pc::LongGetFileAttr(file, now) : pc::GetFileAttr(file, now)) != pc::kDosOk) return error;
  return SetAttr(file, uint8_t((now & 0x27) | pc::FileAttr::kReadOnly), hostName);
}

void ShowMark(const CopyProgress& progress, int pass) {
  if (!progress.show) return;
  kit::FillCells(progress.row, progress.col, 1, kMarks[pass & 1], progress.attr);
}

}  // namespace

uint16_t CopyFile(std::string_view source, std::string_view dest, std::span<uint8_t> buffer,
                  const CopyProgress& progress, const CopyKnown& known, const CopyHow& how) {
  const uint16_t pending = pc::PeekDosError();
  uint16_t cause = 0;
  auto finish = [&](uint16_t result) {
    if (how.dosError) *how.dosError = result == kCopied ? 0 : cause;
    pc::SetDosError(pending);
    return result;
  };
  // The error of the call just made, kept for the message.
  auto failed = [&cause](uint16_t error) {
    cause = error;
    return error != pc::kDosOk;
  };

  uint8_t attr = known.sourceAttr.value_or(0);
  uint16_t in = known.sourceHandle.value_or(0);
  if (!known.sourceHandle) {
    if (!known.sourceAttr && failed(pc::GetFileAttr(source, attr))) return finish(kCopySourceFailed);
    if (failed(pc::OpenFile(source, pc::kOpenRead, in))) return finish(kCopySourceFailed);
  }
  if (buffer.empty() || dest.empty() || (!how.hostName && kit::HasWildcards(dest)) ||
      (!known.destReplaceable && RefusesReplace(dest, how.hostName))) {
    pc::CloseFile(in);
    return finish(kCopyCreateFailed);
  }
  // What the source is before a byte of it is read, to tell afterwards
  // whether the copy is of one version of it.
  pc::HostFileState before, after;
  if (failed(pc::GetHostFileState(in, before))) {
    pc::CloseFile(in);
    return finish(kCopySourceFailed);
  }
  std::string fresh;
  uint16_t out = 0;
  if (failed(pc::CreateTempFile(how.hostName ? kit::HostDirPart(dest) : kit::DirPart(dest), 0, fresh, out))) {
    pc::CloseFile(in);
    return finish(kCopyCreateFailed);
  }
  auto abandon = [&](uint16_t result, bool open) {
    pc::CloseFile(in);
    if (open) pc::CloseFile(out);
    pc::DiscardTempFile(fresh);
    return finish(result);
  };

  // A block at a time, as the host copies it without it passing through
  // the buffer; where it cannot (or fails part-way), the rest of the block
  // goes through the buffer, which tells a read error from a full disk.
  bool direct = true;
  uint64_t copied = 0;
  // As many bytes as the source held when it was looked at, and no call
  // more to find its end: a source that grows meanwhile is told by its
  // state afterwards.
  for (int pass = 0; copied < before.size; ++pass) {
    const uint32_t block = uint32_t(std::min<uint64_t>(buffer.size(), before.size - copied));
    uint32_t moved = 0;
    if (direct && pc::CopyFileData(in, out, block, moved) == pc::kDosOk) {
      copied += moved;
      if (moved == 0) break;
      ShowMark(progress, pass);
      if (moved < block) break;
      continue;
    }
    copied += moved;
    direct = moved > 0;  // one that got nothing across is not tried again
    uint32_t got = 0;
    if (failed(pc::ReadFile(in, buffer.data(), block - moved, got))) return abandon(kCopyReadFailed, true);
    if (moved + got == 0) break;
    ShowMark(progress, pass);
    uint32_t put = 0;
    if (got > 0 && (failed(pc::WriteFile(out, buffer.data(), got, put)) || put != got)) {
      if (cause == 0) cause = pc::kDiskFull;
      return abandon(kCopyWriteFailed, true);
    }
    copied += got;
    if (moved + got < block) break;
  }
  // A new file is no more open to others than its source, as the host's own
  // copy makes it; a file it replaces lends its own (ReplaceFile). From
  // what the two opens saw: a source whose permissions changed since is
  // told by its state below.
  if (failed(pc::TakeHostPermissions(in, out))) return abandon(kCopyAttrSet, true);
  // Written to (or cut short) meanwhile: a copy of no version of the source.
  if (failed(pc::GetHostFileState(in, after))) return abandon(kCopyReadFailed, true);
  if (after != before || after.size != copied) return abandon(kCopySourceChanged, true);
  // The source's date and time, from the state just read (GetFileTime would
  // look at the file once more for the same).
  if (failed(pc::SetFileTime(out, pc::DosStampFromUnix(after.modifiedSec)))) return abandon(kCopyStampSet, true);
  // Synced later with a batch of others: its writing to the disk begins now.
  if (how.later) pc::StartCommit(out);
  if (failed(pc::CloseFile(out))) return abandon(kCopyCloseFailed, false);
  pc::CloseFile(in);
  // The attributes before the switch, so the file appears complete. Where
  // the host file system cannot keep hidden, system or archive, the
  // read-only bit alone; any other failure to set them fails the copy.
  if (!NoChangeOfAttr(attr & 0x27, dest) && failed(SetAttributes(fresh, attr & 0x27, how.hostName)))
    return abandon(kCopyAttrSet, false);
  PendingCopy copy{.fresh = fresh,
                   .dest = std::string(dest),
                   .agreedDest = how.agreedDest,
                   .durable = how.durable,
                   .hostName = how.hostName};
  if (how.later) {
    *how.later = std::move(copy);
    return finish(kCopied);
  }
  return finish(FinishCopy(copy, false, &cause));
}

uint16_t FinishCopy(const PendingCopy& copy, bool synced, uint16_t* dosError) {
  const uint16_t pending = pc::PeekDosError();
  uint16_t cause = 0;
  auto finish = [&](uint16_t result) {
    if (dosError) *dosError = result == kCopied ? 0 : cause;
    pc::SetDosError(pending);
    return result;
  };
  // A copy that replaces a file is on the disk before it does; one that
  // makes a new name loses nothing when the machine stops before it is.
  using Sync = pc::ReplaceHow::Sync;
  pc::ReplaceHow switchHow{.agreed = copy.agreedDest,
                           .sync = synced         ? Sync::Never
                                   : copy.durable ? Sync::Always
                                                  : Sync::WhenReplacing,
                           .exactTarget = copy.hostName};
  if ((cause = pc::ReplaceFile(copy.fresh, copy.dest, switchHow)) != pc::kDosOk) {
    pc::DiscardTempFile(copy.fresh);
    // DOS refusing the name (a device, a read-only file or a directory that
    // took it meanwhile) is a destination that cannot be made; anything
    // else is the switch itself failing.
    if (cause == pc::kEntryChanged) return finish(kCopyDestChanged);
    return finish(cause == pc::kAccessDenied ? kCopyCreateFailed : kCopySwitchFailed);
  }
  if (copy.durable && (cause = pc::CommitName(copy.dest)) != pc::kDosOk) return finish(kCopyNotOnDisk);
  return finish(kCopied);
}

std::string CopyResultText(uint16_t result, std::string_view source, std::string_view dest, uint16_t dosError) {
  const std::string arrow("\0\xC4\x10\0", 4);
  const std::string why = dosError == 0 ? "" : ": " + kit::DosErrorWords(dosError);
  switch (result) {
    case kCopySourceFailed: return "Unable to open " + std::string(source) + why;
    case kCopyCreateFailed: return "Unable to open destination " + std::string(dest) + why;
    case kCopyReadFailed: return "Error reading " + std::string(source) + why;
    case kCopyWriteFailed: return "Error writing " + std::string(dest) + why;
    case kCopyStampRead:
    case kCopyStampSet:
    case kCopyAttrSet: return "Error copying " + std::string(source) + arrow + std::string(dest) + why;
    case kCopyCloseFailed: return "Error closing " + std::string(dest) + why;
    case kCopySourceChanged: return "Not copied, changed while read: " + std::string(source);
    case kCopyDestChanged: return "Not replaced, changed since it was asked about: " + std::string(dest);
    case kCopySwitchFailed: return "Unable to replace " + std::string(dest) + why;
    case kCopyNotOnDisk: return "Copied, but not confirmed on the disk: " + std::string(dest) + why;
    default: return {};
  }
}

PromptedCopy CopyFileWithPrompt(std::string_view sourceName, std::string_view destName, bool askOverwrite) {
  const std::string source = kit::CutTo(sourceName, kMaxName);
  const std::string dest = kit::CutTo(destName, kMaxName);
  const int h = kit::ScreenHeight();
  // The destination as the question shows it: only that file is replaced.
  std::optional<pc::HostFileId> agreed;
  if (askOverwrite) {
    pc::HostFileId id;
    const uint16_t pending = pc::PeekDosError();
    const uint16_t looked = pc::GetHostFileId(dest, id);
    pc::SetDosError(pending);
    // A destination that cannot be looked at is not replaced unasked.
    if (looked != pc::kDosOk && looked != pc::kFileNotFound) {
      ShowFailureAndWait(CopyResultText(kCopyCreateFailed, source, dest, looked));
      BlankBottomRows();
      return PromptedCopy::Failed;
    }
    agreed = looked == pc::kDosOk ? id : pc::kNoHostFile;
  }
  if (askOverwrite && kit::FileExists(dest)) {
    kit::WriteAt(FileInfoLine(source, false), h - 1, 1, kSourceLineAttr);
    kit::WriteAt(FileInfoLine(dest, false) + " * ", h, 1, kDestLineAttr);
    bool escaped = false;
    bool yes = AskYesNo(escaped, " * Overwrite file ? ");
    kit::FullScreenWindow();
    BlankBottomRows();
    if (escaped) return PromptedCopy::Escaped;
    if (!yes) return PromptedCopy::Skipped;
  }
  uint16_t sameError = 0, why = 0;
  const bool same = kit::SameFile(source, dest, sameError, &why);
  // A name that is not there (a folder that does not exist) is skipped
  // without a word; one that cannot be looked at for a failing disk or a
  // refusal is said.
  if (sameError != 0 && why != pc::kFileNotFound && why != pc::kPathNotFound) {
    ShowFailureAndWait(CopyResultText(sameError == 1 ? kCopySourceFailed : kCopyCreateFailed, source, dest, why));
    BlankBottomRows();
    return PromptedCopy::Failed;
  }
  if (same || sameError != 0) {
    BlankBottomRows();
    return PromptedCopy::Skipped;
  }
  kit::WriteAt("Copying: " + kit::FilePart(source) + " ", h - 1, 1, kCopyingAttr);
  kit::WriteAt("          To: " + kit::DirPart(dest) + " ", h, 1, kToAttr);
  std::vector<uint8_t> buffer(kPromptCopyBlock);
  uint16_t cause = 0;
  uint16_t result = CopyFile(source, dest, buffer, {.show = true, .col = 1, .row = h, .attr = kToAttr}, {},
                             {.agreedDest = agreed, .dosError = &cause});
  buffer = {};
  if (result == kCopied) {
    kit::WriteAt("  " + source + std::string("\0\x10\0", 3) + dest + " copy done ! ", h - 1, 1, kDoneAttr);
  } else {
    ShowFailureAndWait(CopyResultText(result, source, dest, cause));
  }
  BlankBottomRows();
  return result == kCopied ? PromptedCopy::Copied : PromptedCopy::Failed;
}

}  // namespace common
