#include "common/copy_file.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#include "common/ask_yes_no.h"
#include "common/bottom_rows.h"
#include "common/file_info.h"
#include "kit/dos_services.h"
#include "kit/paths.h"
#include "kit/same_file.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/dos/attr.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/replace_file.h"

namespace common {

namespace {

constexpr uint8_t kMarks[2] = {0xFE, 0xDB};
constexpr size_t kMaxName = 79;
constexpr int kNewNameTries = 64;
constexpr uint8_t kSourceLineAttr = 0x0E;
constexpr uint8_t kDestLineAttr = 0x4F;
constexpr uint8_t kCopyingAttr = 0x0E;
constexpr uint8_t kToAttr = 0x0F;
constexpr uint8_t kDoneAttr = 0x1F;

// The name of the new file: in the destination's directory, a name no
// listing of the user's is likely to hold.
std::string NewFileName(std::string_view dest, unsigned number) {
  char name[16];
  std::snprintf(name, sizeof name, "~KV%05X.$$$", number & 0xFFFFF);
  std::string dir = kit::DirPart(dest);
  return dir.empty() ? std::string(name) : kit::AddBackslash(dir) + name;
}

unsigned FirstNumber() {
  static std::atomic<unsigned> counter{0};
  auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  return unsigned(ticks) * 7919u + counter++ * 104729u;
}

// Creates the new file beside `dest`; 0 or the DOS error of the last try.
uint16_t CreateBeside(std::string_view dest, std::string& name, uint16_t& handle) {
  unsigned number = FirstNumber();
  uint16_t error = pc::kFileExists;
  for (int i = 0; i < kNewNameTries && error == pc::kFileExists; ++i) {
    name = NewFileName(dest, number + unsigned(i));
    error = pc::CreateNewFile(name, 0, handle);
  }
  return error;
}

// A destination that exists and may not be replaced: a directory, a
// volume label, a read-only file or a device.
bool RefusesReplace(std::string_view dest) {
  uint8_t attr = 0;
  if (pc::GetFileAttr(dest, attr) != pc::kDosOk) return false;
  return (attr & (pc::FileAttr::kDirectory | pc::FileAttr::kVolume | pc::FileAttr::kReadOnly)) != 0;
}

void ShowMark(const CopyProgress& progress, int pass) {
  if (!progress.show) return;
  kit::FillCells(progress.row, progress.col, 1, kMarks[pass & 1], progress.attr);
}

}  // namespace

uint16_t CopyFile(std::string_view source, std::string_view dest, std::span<uint8_t> buffer,
                  const CopyProgress& progress, const CopyKnown& known) {
  const uint16_t pending = pc::PeekDosError();
  auto finish = [pending](uint16_t result) {
    pc::SetDosError(pending);
    return result;
  };

  uint8_t attr = known.sourceAttr.value_or(0);
  if (!known.sourceAttr && pc::GetFileAttr(source, attr) != pc::kDosOk) return finish(kCopySourceFailed);
  uint16_t in = 0;
  if (pc::OpenFile(source, pc::kOpenRead, in) != pc::kDosOk) return finish(kCopySourceFailed);
  if (buffer.empty() || dest.empty() || kit::HasWildcards(dest) || (!known.destReplaceable && RefusesReplace(dest))) {
    pc::CloseFile(in);
    return finish(kCopyCreateFailed);
  }
  std::string fresh;
  uint16_t out = 0;
  if (CreateBeside(dest, fresh, out) != pc::kDosOk) {
    pc::CloseFile(in);
    return finish(kCopyCreateFailed);
  }
  auto abandon = [&](uint16_t result, bool open) {
    pc::CloseFile(in);
    if (open) pc::CloseFile(out);
    pc::DeleteFile(fresh);
    return finish(result);
  };

  // A block at a time, as the host copies it without it passing through
  // the buffer; where it cannot (or fails part-way), the rest of the block
  // goes through the buffer, which tells a read error from a full disk.
  bool direct = true;
  for (int pass = 0;; ++pass) {
    const uint32_t block = uint32_t(buffer.size());
    uint32_t moved = 0;
    if (direct && pc::CopyFileData(in, out, block, moved) == pc::kDosOk) {
      if (moved == 0) break;
      ShowMark(progress, pass);
      if (moved < block) break;
      continue;
    }
    direct = moved > 0;  // one that got nothing across is not tried again
    uint32_t got = 0;
    if (pc::ReadFile(in, buffer.data(), block - moved, got) != pc::kDosOk) return abandon(kCopyReadFailed, true);
    if (moved + got == 0) break;
    ShowMark(progress, pass);
    uint32_t put = 0;
    if (got > 0 && (pc::WriteFile(out, buffer.data(), got, put) != pc::kDosOk || put != got))
      return abandon(kCopyWriteFailed, true);
    if (moved + got < block) break;
  }
  uint32_t stamp = 0;
  if (pc::GetFileTime(in, stamp) != pc::kDosOk) return abandon(kCopyStampRead, true);
  if (pc::SetFileTime(out, stamp) != pc::kDosOk) return abandon(kCopyStampSet, true);
  if (pc::CloseFile(out) != pc::kDosOk) return abandon(kCopyCloseFailed, false);
  pc::CloseFile(in);
  // A new file is no more open to others than its source, as the host's own
  // copy makes it; a file it replaces lends its own (ReplaceFile).
  pc::TakeHostPermissions(source, fresh);
  // The attributes before the switch, so the file appears complete. Where
  // the host cannot keep hidden, system or archive, the read-only bit alone.
  if (pc::SetFileAttr(fresh, attr & 0x27) != pc::kDosOk) pc::SetFileAttr(fresh, attr & pc::FileAttr::kReadOnly);
  if (pc::ReplaceFile(fresh, dest) != pc::kDosOk) {
    pc::SetFileAttr(fresh, 0);
    pc::DeleteFile(fresh);
    return finish(kCopyCreateFailed);
  }
  return finish(kCopied);
}

std::string CopyResultText(uint16_t result, std::string_view source, std::string_view dest) {
  const std::string arrow("\0\xC4\x10\0", 4);
  switch (result) {
    case kCopySourceFailed: return "Unable to open " + std::string(source);
    case kCopyCreateFailed: return "Unable to open destination " + std::string(dest);
    case kCopyReadFailed: return "Error reading " + std::string(source);
    case kCopyWriteFailed: return "Error writing " + std::string(dest);
    case kCopyStampRead:
    case kCopyStampSet: return "Error copying " + std::string(source) + arrow + std::string(dest);
    case kCopyCloseFailed: return "Error closing " + std::string(dest);
    default: return {};
  }
}

PromptedCopy CopyFileWithPrompt(std::string_view sourceName, std::string_view destName, bool askOverwrite) {
  const std::string source = kit::CutTo(sourceName, kMaxName);
  const std::string dest = kit::CutTo(destName, kMaxName);
  const int h = kit::ScreenHeight();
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
  uint16_t sameError = 0;
  if (kit::SameFile(source, dest, sameError) || sameError != 0) {
    BlankBottomRows();
    return PromptedCopy::Skipped;
  }
  kit::WriteAt("Copying: " + kit::FilePart(source) + " ", h - 1, 1, kCopyingAttr);
  kit::WriteAt("          To: " + kit::DirPart(dest) + " ", h, 1, kToAttr);
  std::vector<uint8_t> buffer(kPromptCopyBlock);
  uint16_t result = CopyFile(source, dest, buffer, {.show = true, .col = 1, .row = h, .attr = kToAttr});
  buffer = {};
  if (result == kCopied) {
    kit::WriteAt("  " + source + std::string("\0\x10\0", 3) + dest + " copy done ! ", h - 1, 1, kDoneAttr);
  } else {
    ShowFailureAndWait(CopyResultText(result, source, dest));
  }
  BlankBottomRows();
  return result == kCopied ? PromptedCopy::Copied : PromptedCopy::Failed;
}

}  // namespace common
