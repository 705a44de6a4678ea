#include "settings/store_config.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/dos_error_words.h"
#include "kit/dos_services.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/dos/attr.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/replace_file.h"
#include "pc/program/program_file.h"
#include "pc/video/video.h"
#include "settings/config_block.h"

namespace kvn {
namespace {

constexpr std::string_view kProgramName = "KVN.EXE";
constexpr uint8_t kErrorAttr = 0x4E;
constexpr uint32_t kPiece = 4096;

std::string& StartDir() {
  static std::string dir;
  return dir;
}

void BlankBottomRow() { kit::FillCells(kit::ScreenHeight(), 1, kit::ScreenWidth(), ' ', 0x07); }

bool ReadWholeFile(uint16_t handle, std::vector<uint8_t>& image) {
  image.clear();
  std::vector<uint8_t> piece(kPiece);
  for (;;) {
    uint32_t got = 0;
    if (pc::ReadFile(handle, piece.data(), kPiece, got) != pc::kDosOk) return false;
    if (got == 0) return true;
    image.insert(image.end(), piece.begin(), piece.begin() + got);
  }
}

// 0, or the DOS error of the first write or of the sync that failed.
uint16_t WriteWholeFile(uint16_t handle, const std::vector<uint8_t>& image) {
  size_t at = 0;
  while (at < image.size()) {
    uint32_t count = uint32_t(std::min<size_t>(kPiece, image.size() - at));
    uint32_t done = 0;
    if (uint16_t error = pc::WriteFile(handle, image.data() + at, count, done)) return error;
    // A full disk gives a short write.
    if (done != count) return pc::kDiskFull;
    at += count;
  }
  // On the disk before it takes the program file's place.
  return pc::CommitFile(handle);
}

// Why the last store did not store: a DOS error, or 0.
uint16_t lastCause = 0;

StoreResult Failed(StoreResult result, uint16_t cause) {
  lastCause = cause;
  pc::DosError();
  return result;
}

}  // namespace

void SetProgramStartDir(std::string_view dir) { StartDir() = std::string(dir); }
const std::string& ProgramStartDir() { return StartDir(); }

bool LocateProgramFile(std::string& fullName) {
  fullName.clear();
  if (kit::FileExists(kProgramName)) return kit::FullPathName(kProgramName, fullName);
  if (!StartDir().empty()) {
    std::string candidate = kit::AddBackslash(StartDir()) + std::string(kProgramName);
    if (kit::FileExists(candidate)) return kit::FullPathName(candidate, fullName);
  }
  return kit::FindOnPath(kProgramName, fullName);
}

std::optional<size_t> FindConfigBlock(std::span<const uint8_t> image, const ConfigBlock& block) {
  const auto* marker = reinterpret_cast<const uint8_t*>(&block.Marker);
  auto hit = std::search(image.begin(), image.end(), marker, marker + sizeof(block.Marker));
  if (hit == image.end()) return std::nullopt;
  const size_t position = size_t(hit - image.begin());
  // A block cut off by the end of the file is not ours to extend: the size
  // of the program file never changes.
  if (image.size() - position < sizeof(ConfigBlock)) return std::nullopt;
  return position;
}

StoreResult WriteConfigBlock() {
  lastCause = 0;
  std::string name;
  if (!LocateProgramFile(name)) {
    pc::DosError();
    return StoreResult::NotFound;
  }
  uint8_t attr = 0;
  if (uint16_t error = pc::GetFileAttr(name, attr)) return Failed(StoreResult::CannotModify, error);
  if (pc::FileAttr(attr).ReadOnly()) return Failed(StoreResult::CannotModify, pc::kAccessDenied);
  uint16_t in = 0;
  if (uint16_t error = pc::OpenFile(name, pc::kOpenRead | pc::kShareDenyWrite, in))
    return Failed(StoreResult::CannotModify, error);
  std::vector<uint8_t> image;
  bool readOk = ReadWholeFile(in, image);
  pc::CloseFile(in);
  if (!readOk) return Failed(StoreResult::CannotModify, pc::PeekDosError() ? pc::PeekDosError() : pc::kReadFault);

  const ConfigBlock& block = Config();
  const std::optional<size_t> found = FindConfigBlock(image, block);
  if (!found) return StoreResult::NoMarker;
  const size_t position = *found;
  // The file already holds these settings: nothing to write.
  if (std::memcmp(image.data() + position, &block, sizeof(ConfigBlock)) == 0) return StoreResult::Stored;
  std::memcpy(image.data() + position, &block, sizeof(ConfigBlock));

  // The new copy goes beside the program file under a name of its own, made
  // new: no file of the user's, nor one a link leads to, nor another copy
  // of the program storing at the same time, is ever written.
  std::string copy;
  uint16_t out = 0;
  // Written in place the file would keep its hidden and system bits; the
  // copy that takes its place must carry them.
  uint8_t keep = attr & (pc::FileAttr::kHidden | pc::FileAttr::kSystem);
  if (uint16_t error = pc::CreateTempFile(kit::DirPart(name), keep, copy, out))
    return Failed(StoreResult::CannotModify, error);
  uint16_t error = WriteWholeFile(out, image);
  uint16_t closed = pc::CloseFile(out);
  if (error == pc::kDosOk) error = closed;
  if (error == pc::kDosOk) error = pc::ReplaceProgramFile(copy, name);
  if (error != pc::kDosOk) {
    pc::DiscardTempFile(copy);
    return Failed(StoreResult::WriteFailed, error);
  }
  return StoreResult::Stored;
}

std::string_view StoreMessage(StoreResult result) {
  switch (result) {
    case StoreResult::NotFound: return {};
    case StoreResult::CannotModify: return " UNABLE TO MODIFY Kestravolin ! ";
    case StoreResult::NoMarker: return " UNABLE TO LOCATE CONFIGURATION DATA ! ";
    case StoreResult::WriteFailed: return " ERROR WRITING CONFIGURATION DATA ! ";
    case StoreResult::Stored: return " CONFIGURATION DATA STORED ! ";
  }
  return {};
}

uint8_t StoreMessageAttr(StoreResult result) {
  // Success takes the colour byte of the title pair on every screen.
  return result == StoreResult::Stored ? PairColorByte(kTitlePair) : kErrorAttr;
}

uint16_t LastStoreCause() { return lastCause; }

void StoreConfigBlock(bool atExit) {
  BlankBottomRow();
  StoreResult result = WriteConfigBlock();
  std::string_view message = StoreMessage(result);
  if (!message.empty()) kit::WriteAt(message, kit::ScreenHeight(), 1, StoreMessageAttr(result));
  pc::Delay(500);
  BlankBottomRow();
  // The screen goes with the program: a failure is said again on standard
  // error, which the PC shows once the terminal is back.
  if (atExit && result != StoreResult::Stored && !message.empty()) {
    std::string line = kit::Trim(message);
    if (lastCause != 0) line += " (" + kit::DosErrorWords(lastCause) + ")";
    line += "\r\n";
    uint32_t done = 0;
    pc::WriteFile(2, line.data(), uint32_t(line.size()), done);
    pc::DosError();
  }
}

}  // namespace kvn
