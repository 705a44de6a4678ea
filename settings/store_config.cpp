#include "settings/store_config.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/dos_services.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "pc/dos/attr.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/machine/clock.h"
#include "pc/program/program_file.h"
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

bool WriteWholeFile(uint16_t handle, const std::vector<uint8_t>& image) {
  size_t at = 0;
  while (at < image.size()) {
    uint32_t count = uint32_t(std::min<size_t>(kPiece, image.size() - at));
    uint32_t done = 0;
    // A full disk gives a short write.
    if (pc::WriteFile(handle, image.data() + at, count, done) != pc::kDosOk || done != count) return false;
    at += count;
  }
  return pc::CommitFile(handle) == pc::kDosOk;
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

StoreResult WriteConfigBlock() {
  std::string name;
  if (!LocateProgramFile(name)) {
    pc::DosError();
    return StoreResult::NotFound;
  }
  uint8_t attr = 0;
  if (pc::GetFileAttr(name, attr) != pc::kDosOk || pc::FileAttr(attr).ReadOnly()) {
    pc::DosError();
    return StoreResult::CannotModify;
  }
  uint16_t in = 0;
  if (pc::OpenFile(name, pc::kOpenRead | pc::kShareDenyWrite, in) != pc::kDosOk) {
    pc::DosError();
    return StoreResult::CannotModify;
  }
  std::vector<uint8_t> image;
  bool readOk = ReadWholeFile(in, image);
  pc::CloseFile(in);
  if (!readOk) {
    pc::DosError();
    return StoreResult::CannotModify;
  }

  const ConfigBlock& block = Config();
  const auto* marker = reinterpret_cast<const uint8_t*>(&block.Marker);
  auto hit = std::search(image.begin(), image.end(), marker, marker + sizeof(block.Marker));
  if (hit == image.end()) return StoreResult::NoMarker;
  size_t position = size_t(hit - image.begin());
  // A block cut off by the end of the file is not ours to extend: the size
  // of the program file never changes.
  if (image.size() - position < sizeof(ConfigBlock)) return StoreResult::NoMarker;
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
  if (pc::CreateTempFile(kit::DirPart(name), keep, copy, out) != pc::kDosOk) {
    pc::DosError();
    return StoreResult::CannotModify;
  }
  bool written = WriteWholeFile(out, image);
  written = pc::CloseFile(out) == pc::kDosOk && written;
  if (!written || pc::ReplaceProgramFile(copy, name) != pc::kDosOk) {
    pc::DeleteFile(copy);
    pc::DosError();
    return StoreResult::WriteFailed;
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

void StoreConfigBlock() {
  BlankBottomRow();
  StoreResult result = WriteConfigBlock();
  std::string_view message = StoreMessage(result);
  if (!message.empty()) kit::WriteAt(message, kit::ScreenHeight(), 1, StoreMessageAttr(result));
  pc::Delay(500);
  BlankBottomRow();
}

}  // namespace kvn
