/*
 * Wraps the DOS file calls in the steps an archiver repeats: expanding a file argument into a list
 * of files, turning a stored member name into a DOS path, and writing a file so that its name
 * appears only with complete contents. An extraction passes a name through SafeMemberPath, creates
 * the folders with MakeDirectories and then hands WriteWholeFile a callback that fills a temporary
 * file. FindFiles serves the adding side through the recursive Walk. The DOS calls report 0 for
 * success, and the helpers turn other codes into false or a message.
 */
#include "pc/archivers/dos_io.h"

#include "pc/dos/attr.h"
#include "pc/dos/dirs.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/dos/paths.h"
#include "pc/internal/ascii_case.h"
#include "pc/internal/digits.h"

namespace pc::archivers {

void Print(std::string_view text) {
  uint32_t done = 0;
  WriteFile(1, text.data(), uint32_t(text.size()), done);
}

std::string WithSeparators(uint64_t value) { return internal::WithSeparators(value); }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    // The handle already held is closed first, or it would stay open with no owner; the source is
    // then marked closed so that its destructor leaves the moved handle alone.
    Close();
    handle_ = other.handle_;
    open_ = other.open_;
    other.open_ = false;
  }
  return *this;
}

uint16_t DosFile::Close() {
  if (!open_) return 0;
  // Cleared before the call, so a second Close or the destructor returns 0 and does not close a
  // handle number DOS may have given out again.
  open_ = false;
  return CloseFile(handle_);
}

namespace {

std::string WithBackslash(std::string dir) {
  if (dir.empty() || (dir.back() != '\\' && dir.back() != ':')) dir += '\\';
  return dir;
}

void Walk(const std::string& dir, const std::string& below, const std::string& pattern, bool recurse,
          uint8_t mask, std::vector<FoundFile>& out) {
  SearchRec rec;
  std::vector<std::string> subdirs;
  // Every entry is listed with *.* and the pattern is applied below, since a folder such as DOCS
  // must be entered even when the pattern is *.TXT.
  for (uint16_t rc = FindFirst(dir + "*.*", mask | FileAttr::kDirectory, rec); rc == 0; rc = FindNext(rec)) {
    if (rec.name == "." || rec.name == "..") continue;
    if (rec.attr & FileAttr::kDirectory) {
      if (recurse) subdirs.push_back(rec.name);
      continue;
    }
    if (rec.attr & FileAttr::kVolume) continue;
    if (!MatchesDosPattern(rec.name, pattern)) continue;
    out.push_back({dir + rec.name, below + rec.name, rec.attr, rec.time, rec.size});
  }
  // Subfolders wait until this search has ended, so the files of a folder come before those
  // beneath it.
  for (const std::string& sub : subdirs) Walk(dir + sub + "\\", below + sub + "\\", pattern, recurse, mask, out);
}

}  // namespace

bool FindFiles(std::string_view wanted, bool recurse, bool withHidden, std::vector<FoundFile>& out,
               std::string& error) {
  std::string full, given(wanted);
  if (!given.empty() && (given.back() == '\\' || given.back() == ':')) given += "*.*";
  if (FullDosPath(given, full) != 0) {
    error = "bad file name " + std::string(wanted);
    return false;
  }
  uint8_t attr = 0;
  // With C:\WORK as the current directory, SUB becomes C:\WORK\SUB\*.* if it is a directory;
  // otherwise the last component stays the pattern.
  if (full.back() == '\\' || (GetFileAttr(full, attr) == 0 && (attr & FileAttr::kDirectory)))
    full = WithBackslash(full) + "*.*";
  size_t cut = full.find_last_of('\\');
  std::string dir = full.substr(0, cut + 1), pattern = internal::UpperAscii(full.substr(cut + 1));
  if (dir.size() > 3 && GetFileAttr(dir.substr(0, dir.size() - 1), attr) != 0) {
    error = "path not found " + dir;
    return false;
  }
  uint8_t mask = withHidden ? FileAttr::kHidden | FileAttr::kSystem | FileAttr::kReadOnly | FileAttr::kArchive
                            : FileAttr::kReadOnly | FileAttr::kArchive;
  Walk(dir, "", pattern, recurse, mask, out);
  return true;
}

namespace {

bool DosNameChar(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return false;
  if (c >= 0x80) return c <= 0xA5;  // the accented letters of code page 437
  return std::string_view("\"*+,/:;<=>?[\\]|. ").find(char(c)) == std::string_view::npos;
}

std::string DosComponent(std::string_view part) {
  // Splits at the last dot: archive.tar.gz gives ARCHIVE_ and GZ, and .profile gives _ and PRO.
  size_t dot = part.find_last_of('.');
  std::string_view name = part.substr(0, dot), ext = dot == std::string_view::npos ? "" : part.substr(dot + 1);
  auto clean = [](std::string_view s, size_t max) {
    std::string r;
    for (unsigned char c : s) {
      if (r.size() == max) break;
      r += DosNameChar(c) ? char(c >= 'a' && c <= 'z' ? c - 32 : c) : '_';
    }
    return r;
  };
  std::string out = clean(name, 8);
  if (out.empty()) out = "_";
  std::string e = clean(ext, 3);
  if (!e.empty()) out += "." + e;
  return out;
}

}  // namespace

std::string SafeMemberPath(std::string_view member, std::string& why) {
  if (member.empty()) {
    why = "empty name";
    return {};
  }
  if (member.size() >= 2 && member[1] == ':') {
    why = "names a drive";
    return {};
  }
  if (member.front() == '/' || member.front() == '\\') {
    why = "absolute path";
    return {};
  }
  std::string out;
  size_t at = 0;
  while (at <= member.size()) {
    size_t end = member.find_first_of("/\\", at);
    if (end == std::string_view::npos) end = member.size();
    std::string_view part = member.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    // Refused wherever it stands, even in a/../b, which would end up inside.
    if (part == "..") {
      why = "leaves the target directory";
      return {};
    }
    if (!out.empty()) out += '\\';
    out += DosComponent(part);
  }
  if (out.empty()) why = "empty name";
  return out;
}

bool MakeDirectories(const std::string& dir) {
  for (size_t at = 3; at < dir.size(); ++at) {
    if (dir[at] != '\\') continue;
    std::string part = dir.substr(0, at);
    uint8_t attr = 0;
    if (GetFileAttr(part, attr) == 0) {
      if (!(attr & FileAttr::kDirectory)) return false;
      continue;
    }
    if (MakeDir(part) != 0) return false;
  }
  return true;
}

bool MatchesAny(std::string_view name, const std::vector<std::string>& patterns) {
  if (patterns.empty()) return true;
  size_t cut = name.find_last_of("\\/");
  std::string last = internal::UpperAscii(cut == std::string_view::npos ? name : name.substr(cut + 1));
  for (const std::string& p : patterns)
    if (MatchesDosPattern(last, internal::UpperAscii(p))) return true;
  return false;
}

std::string WriteWholeFile(const std::string& path, bool overwrite, uint32_t stamp, uint8_t attr,
                           Producer produce, void* context) {
  uint8_t old = 0;
  bool exists = GetFileAttr(path, old) == 0;
  if (exists && (old & FileAttr::kDirectory)) return "a directory of that name exists";
  // Extract in lharc.cpp tells this refusal from real failures by the leading word "exists", so
  // the wording must keep it.
  if (exists && !overwrite) return "exists (use -o to overwrite)";
  size_t cut = path.find_last_of('\\');
  std::string temp;
  uint16_t handle = 0;
  // The temporary file is in the same directory, so that the final step is a plain rename on one
  // drive.
  if (uint16_t rc = CreateTempFile(path.substr(0, cut + 1), 0, temp, handle)) return "cannot create (DOS error " + std::to_string(rc) + ")";
  std::string error;
  bool ok = produce(context, handle, error);
  if (ok && SetFileTime(handle, stamp) != 0) ok = false, error = "cannot set the date";
  // The handle is closed after a failure too, and an earlier message is kept over this one.
  if (CloseFile(handle) != 0 && ok) ok = false, error = "cannot close";
  if (!ok) {
    DeleteFile(temp);
    return error;
  }
  if (exists) {
    // DOS does not delete a read-only file, and it does not rename onto an existing name.
    if (old & FileAttr::kReadOnly) SetFileAttr(path, old & ~FileAttr::kReadOnly);
    if (uint16_t rc = DeleteFile(path)) {
      DeleteFile(temp);
      return "cannot replace (DOS error " + std::to_string(rc) + ")";
    }
  }
  if (uint16_t rc = RenameFile(temp, path)) {
    DeleteFile(temp);
    return "cannot name the file (DOS error " + std::to_string(rc) + ")";
  }
  SetFileAttr(path, attr & (FileAttr::kReadOnly | FileAttr::kHidden | FileAttr::kSystem | FileAttr::kArchive));
  return {};
}

bool IsSwitch(std::string_view arg) { return arg.size() >= 2 && (arg[0] == '-' || arg[0] == '/'); }

}  // namespace pc::archivers
