#include "common/make_dirs.h"

#include <string>

#include "common/ask_yes_no.h"
#include "common/bottom_rows.h"
#include "kit/dos_services.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "pc/dos/attr.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"

namespace common {

namespace {

constexpr size_t kDirExistsChars = 67;
constexpr uint8_t kTargetAttr = 0x4E;
// The drive part (C:\) is never a directory to create.
constexpr size_t kDrivePartChars = 3;

}  // namespace

bool DirExists(std::string_view path) {
  const uint16_t pending = pc::PeekDosError();
  std::string name = std::string(path.substr(0, kDirExistsChars)) + ".";
  uint8_t attr = 0;
  bool exists = false;
  if (pc::GetFileAttr(name, attr) == pc::kDosOk) {
    exists = pc::FileAttr(attr).Directory();
  } else {
    // DOS answers for a root written C:\. or C:. as well; the PC keeps no
    // attributes for a root, so the full name tells whether it is one.
    std::string full;
    exists = kit::FullPathName(name, full) && full.size() == 3 && full[1] == ':' && full[2] == '\\' &&
             kit::DriveValid(full[0]);
  }
  pc::SetDosError(pending);
  return exists;
}

void MakeDirs(std::string_view path) {
  pc::DosError();
  const std::string target = kit::DirPart(kit::AddBackslash(path));
  std::string prefix;
  // The walk goes on after a failed level, but the levels below it fail
  // only for want of it ("path not found"): the error left is the first
  // one, which says why.
  uint16_t first = 0;
  auto make = [&first](const std::string& dir) {
    if (uint16_t error = pc::MakeDir(dir); error != 0 && first == 0) first = error;
  };
  for (char c : target) {
    if (c == '\\' && prefix.size() > kDrivePartChars && !DirExists(prefix)) make(prefix);
    prefix += c;
  }
  if (!DirExists(target)) make(target);
  pc::DosError();
  if (first != 0) pc::SetDosError(first);
}

TargetDir ConfirmTargetDir(std::string_view target, const TargetDirQuestion& ask) {
  const std::string dir = kit::DirPart(target);
  if (DirExists(dir)) return TargetDir::Ready;
  kit::WriteAt(" " + dir + " * ", kit::ScreenHeight(), 1, kTargetAttr);
  bool escaped = false;
  bool yes = AskYesNo(escaped, ask.question);
  if (!yes) {
    if (ask.blankOnDecline) BlankBottomRows();
    return TargetDir::Declined;
  }
  BlankBottomRows();
  MakeDirs(dir);
  if (pc::DosError() != pc::kDosOk) {
    SoundBell();
    return TargetDir::Failed;
  }
  return TargetDir::Ready;
}

}  // namespace common
