/*
 * Answers questions about files, folders, paths and drives by calling the DOS layer and turning
 * its codes into plain results. FindOnPath uses FileExists to test a candidate and FullPathName to
 * spell out the hit. The look-ups that can leave a DOS error hold a KeepPendingError while they
 * run, whereas SelectDrive really changes the current drive. Letters passed in are checked before
 * any DOS call is made with them.
 */
#include "kit/dos_services.h"

#include "kit/environment.h"
#include "kit/paths.h"
#include "kit/strings.h"
#include "pc/dos/attr.h"
#include "pc/dos/dirs.h"
#include "pc/dos/disk.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/dos/paths.h"

namespace kit {

namespace {
// These are questions, not operations: whatever error a look-up leaves
// behind, the caller's pending error is the one it had before.
class KeepPendingError {
 public:
  KeepPendingError() : saved_(pc::PeekDosError()) {}
  // A destructor runs after the return value is worked out, so a function can return a DOS result
  // directly and still have the old error put back.
  ~KeepPendingError() { pc::SetDosError(saved_); }

 private:
  uint16_t saved_;
};

bool ValidLetter(char letter) {
  char up = UpCase(letter);
  return up >= 'A' && up <= 'Z';
}
}  // namespace

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  KeepPendingError keep;
  uint8_t attr = 0;
  if (pc::GetFileAttr(name, attr) != pc::kDosOk) return false;
  pc::FileAttr a(attr);
  return !a.Directory() && !a.Volume();
}

bool DirectoryExists(std::string_view path) {
  if (path.empty()) return false;
  KeepPendingError keep;
  uint8_t attr = 0;
  if (pc::GetFileAttr(path, attr) == pc::kDosOk) return pc::FileAttr(attr).Directory();
  // DOS gives no attributes for a root; a search inside it tells.
  pc::SearchRec rec;
  uint16_t rc = pc::FindFirst(AddBackslash(path) + "*.*", pc::FileAttr::kDirectory, rec);
  pc::FindClose(rec);
  // A directory with no matching entries answers "no more files", which still proves that it
  // exists.
  return rc == pc::kDosOk || rc == pc::kNoMoreFiles;
}

bool FullPathName(std::string_view path, std::string& full) {
  KeepPendingError keep;
  // Cleared before `path` is read, so `path` must not be a view of `full`.
  full.clear();
  if (pc::FullDosPath(path, full) != pc::kDosOk) {
    full.clear();
    return false;
  }
  full = UpperCase(full);
  return true;
}

bool FindOnPath(std::string_view name, std::string& fullName) {
  fullName.clear();
  if (name.empty()) return false;
  if (FileExists(name)) return FullPathName(name, fullName);
  // A name with a directory of its own is looked for there only.
  if (name.find_first_of("\\:/") != std::string_view::npos) return false;
  std::string path = GetEnvVar(CurrentEnvironment(), "PATH");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = Trim(std::string_view(path).substr(start, end - start));
    // Moved on before the empty test, or the gap in ";;" would be read for ever.
    start = end + 1;
    if (dir.empty()) continue;
    std::string candidate = AddBackslash(dir) + std::string(name);
    if (FileExists(candidate)) return FullPathName(candidate, fullName);
  }
  return false;
}

char CurrentDriveLetter() { return char('A' + pc::GetCurrentDrive()); }

bool SelectDrive(char letter) {
  if (!ValidLetter(letter)) return false;
  uint8_t drive = uint8_t(UpCase(letter) - 'A');
  pc::SetCurrentDrive(drive);
  // Reading the drive back is how a refused letter shows: the old number is still there.
  return pc::GetCurrentDrive() == drive;
}

bool DriveValid(char letter) {
  if (!ValidLetter(letter)) return false;
  KeepPendingError keep;
  return pc::DriveReady(UpCase(letter));
}

uint16_t ReadVolumeLabel(char letter, std::string& label) {
  label.clear();
  if (!ValidLetter(letter)) return pc::kInvalidDrive;
  KeepPendingError keep;
  // GetVolumeLabel counts drives from 1 while SelectDrive counts from 0: 'C' is 3 here and 2
  // there.
  return pc::GetVolumeLabel(uint8_t(UpCase(letter) - 'A' + 1), label);
}

}  // namespace kit
