#include "common/make_dirs.h"

#include <string>
#include <vector>

#include "common/ask_yes_no.h"
#include "common/bottom_rows.h"
#include "kit/dos_services.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/dos/attr.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/long_names.h"

namespace common {

namespace {

constexpr size_t kDirExistsChars = 67;
constexpr uint8_t kTargetAttr = 0x4E;
// The drive part (C:\) is never a directory to create.
constexpr size_t kDrivePartChars = 3;

// A level "." or ".." anywhere in the path.
bool HasDotLevel(std::string_view path) {
  size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view level = path.substr(start, end - start);
    if (level == "." || level == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string ResolvedDir(std::string_view path) {
  // A directory written with its backslash (C:\, C:\TOOLS\) is that
  // directory's ".", as DOS takes it.
  std::string name(path);
  if (name.empty() || name.back() == '\\' || name.back() == '/') name += '.';
  std::string full;
  return kit::FullPathName(name, full) ? full : std::string();
}

std::string DirToShow(std::string_view dir) {
  if (!HasDotLevel(dir)) return std::string(dir);
  std::string full = ResolvedDir(dir);
  return full.empty() ? std::string(dir) : full;
}

bool DirExists(std::string_view path) {
  const uint16_t pending = pc::PeekDosError();
  // The name as DOS takes it: C:\SUB\.. is the root, C: the drive's current
  // directory, and no ".." climbs above a root.
  const std::string full = ResolvedDir(path.substr(0, kDirExistsChars));
  bool exists = false;
  if (full.size() == kDrivePartChars && full[1] == ':' && full[2] == '\\') {
    // The PC keeps no attributes for a root.
    exists = kit::DriveValid(full[0]);
  } else if (!full.empty()) {
    uint8_t attr = 0;
    exists = pc::GetFileAttr(full, attr) == pc::kDosOk && pc::FileAttr(attr).Directory();
  }
  pc::SetDosError(pending);
  return exists;
}

void MakeDirs(std::string_view path) {
  pc::DosError();
  std::string target = kit::DirPart(kit::AddBackslash(path));
  // A path through "." or ".." is walked as the directory it comes to, so
  // that no level of it is taken for one to make (C:\..\NEW is C:\NEW).
  // Any other is walked as written: a relative first level of three
  // characters or fewer (ABC\X) is not made by the walk.
  if (HasDotLevel(target)) {
    std::string full = ResolvedDir(target);
    if (full.empty()) {
      // No path DOS could take: the creation says why.
      pc::MakeDir(target);
      return;
    }
    target = full;
  }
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

namespace {

// Drive, root, "." and ".." resolved, a ".." at the root staying there as
// DOS has it; empty when it can be no path.
std::string FullHostPath(std::string_view path) {
  std::string name(path);
  if (name.empty() || name.back() == '\\' || name.back() == '/') name += '.';
  std::string full;
  if (pc::LongNameForm(name, pc::NameForm::Full, full) != pc::kDosOk) {
    // Only a ".." above the root is taken so: the rest, as written.
    full.clear();
    if (!HasDotLevel(name)) return full;
    std::string drive = name.size() >= 2 && name[1] == ':' ? name.substr(0, 2) : std::string();
    std::string rest = name.substr(drive.size());
    if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) {
      std::string here;
      const uint8_t number = drive.empty() ? 0 : uint8_t(kit::UpCase(drive[0]) - 'A' + 1);
      if (pc::LongGetCurrentDir(number, here) != pc::kDosOk) return full;
      drive = here.substr(0, 2);
      rest = here.substr(2) + "\\" + rest;
    }
    std::vector<std::string> levels;
    size_t start = 0;
    while (start <= rest.size()) {
      size_t end = rest.find_first_of("\\/", start);
      if (end == std::string::npos) end = rest.size();
      const std::string level = rest.substr(start, end - start);
      if (level == "..") {
        if (!levels.empty()) levels.pop_back();
      } else if (!level.empty() && level != ".") {
        levels.push_back(level);
      }
      start = end + 1;
    }
    name = drive + "\\";
    for (size_t i = 0; i < levels.size(); ++i) name += (i ? "\\" : "") + levels[i];
    if (pc::LongNameForm(name, pc::NameForm::Full, full) != pc::kDosOk) full.clear();
  }
  return full;
}

bool FullHostDirExists(const std::string& full) {
  if (full.size() == kDrivePartChars && full[1] == ':' && full[2] == '\\') return kit::DriveValid(full[0]);
  uint8_t attr = 0;
  return !full.empty() && pc::LongGetFileAttr(full, attr) == pc::kDosOk && pc::FileAttr(attr).Directory();
}

}  // namespace

std::string HostDirToShow(std::string_view dir) {
  if (!HasDotLevel(dir)) return std::string(dir);
  std::string full = FullHostPath(dir);
  return full.empty() ? std::string(dir) : full;
}

bool HostDirExists(std::string_view path) {
  const uint16_t pending = pc::PeekDosError();
  const bool exists = FullHostDirExists(FullHostPath(path));
  pc::SetDosError(pending);
  return exists;
}

void MakeHostDirs(std::string_view path) {
  pc::DosError();
  const std::string target = FullHostPath(kit::DirPart(kit::AddBackslash(path)));
  if (target.empty()) {
    // No path the services could take: the creation says why.
    pc::LongMakeDir(path);
    return;
  }
  uint16_t first = 0;
  auto make = [&first](const std::string& dir) {
    if (uint16_t error = pc::LongMakeDir(dir); error != 0 && first == 0) first = error;
  };
  std::string prefix;
  for (char c : target) {
    if (c == '\\' && prefix.size() > kDrivePartChars && !FullHostDirExists(prefix)) make(prefix);
    prefix += c;
  }
  if (!FullHostDirExists(target)) make(target);
  pc::DosError();
  if (first != 0) pc::SetDosError(first);
}

TargetDir ConfirmTargetDir(std::string_view target, const TargetDirQuestion& ask) {
  std::string dir = kit::DirPart(target);
  if (DirExists(dir)) return TargetDir::Ready;
  // One that cannot be looked at is not offered to be made: the look's
  // error stays pending.
  const std::string full = ResolvedDir(dir);
  uint8_t attr = 0;
  const uint16_t looked = full.size() > kDrivePartChars ? pc::GetFileAttr(full, attr) : uint16_t(pc::kDosOk);
  if (looked != pc::kDosOk && looked != pc::kFileNotFound && looked != pc::kPathNotFound) {
    SoundBell();
    return TargetDir::Failed;
  }
  pc::DosError();
  dir = DirToShow(dir);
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
