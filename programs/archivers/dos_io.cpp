#include "programs/archivers/dos_io.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

#include "pc/bios/keyboard.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/dos/long_files.h"
#include "pc/dos/long_find.h"
#include "pc/dos/long_names.h"
#include "pc/dos/paths.h"
#include "pc/dos/replace_file.h"
#include "pc/machine/ascii_case.h"
#include "pc/video/cp437.h"
#include "programs/archivers/members.h"
#include "programs/digits.h"

namespace pc::archivers {

namespace {

std::string& Pending() {
  static std::string pending;
  return pending;
}

constexpr size_t kOutputChunk = 8 * 1024;

}  // namespace

void Print(std::string_view text) {
  std::string& pending = Pending();
  pending.append(text);
  if (pending.size() >= kOutputChunk) FlushOutput();
}

void FlushOutput() {
  std::string& pending = Pending();
  if (pending.empty()) return;
  uint32_t done = 0;
  WriteFile(1, pending.data(), uint32_t(pending.size()), done);
  pending.clear();
}

std::string WithSeparators(uint64_t value) { return programs::WithSeparators(value); }

bool IsUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    char32_t ch = 0;
    if (!DecodeUtf8(text, at, ch)) return false;
  }
  return true;
}

std::string Shown(std::string_view name) {
  std::string out;
  bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii || !IsUtf8(name)) {
    for (unsigned char c : name) out += c < 0x20 || c == 0x7F ? '?' : char(c);
    return out;
  }
  for (size_t at = 0; at < name.size();) {
    char32_t ch = 0;
    DecodeUtf8(name, at, ch);
    uint8_t code = 0;
    if (ch < 0x20 || ch == 0x7F || !UnicodeToCp437(ch, code)) code = '?';
    out += char(code);
  }
  return out;
}

DriveNames NamesOfDrive(std::string_view path) {
  char letter = path.size() >= 2 && path[1] == ':' ? UpperAscii(path[0]) : 0;
  if (letter < 'A' || letter > 'Z') return {};
  VolumeInfo info;
  if (GetVolumeInfo(std::string(1, letter) + ":\\", info) != 0 || !(info.flags & VolumeInfo::kLongNames)) return {};
  return {.longNames = true, .maxName = info.maxName};
}

char AskKey(std::string_view question, std::string_view answers, char onEscape) {
  Print(question);
  FlushOutput();
  for (;;) {
    uint16_t key = ReadKey();
    char c = UpperAscii(char(key & 0xFF));
    if (c == 0x1B) c = onEscape;
    else if (c == 0 || answers.find(c) == std::string_view::npos) continue;
    Print(std::string(1, c) + "\r\n");
    return c;
  }
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    open_ = other.open_;
    other.open_ = false;
  }
  return *this;
}

uint16_t DosFile::Close() {
  if (!open_) return 0;
  open_ = false;
  return CloseFile(handle_);
}

std::string DosErrorText(uint16_t rc) {
  const char* words = nullptr;
  switch (rc) {
    case 2: words = "file not found"; break;
    case 3: words = "path not found"; break;
    case 4: words = "too many open files"; break;
    case 5: words = "access denied"; break;
    case 8: words = "not enough memory"; break;
    case 17: words = "not same drive"; break;
    case 19: words = "write protected"; break;
    case 21: words = "drive not ready"; break;
    case 29: words = "write fault"; break;
    case 30: words = "read fault"; break;
    case 31: words = "general failure"; break;
    case 32: words = "file in use"; break;
    case 34: words = "changed since it was listed"; break;
    case 39: words = "disk full"; break;
    case 80: words = "name exists"; break;
    default: break;
  }
  return "DOS error " + std::to_string(rc) + (words ? std::string(", ") + words : std::string());
}

namespace {
uint16_t archiveDosError = 0;
}  // namespace

uint16_t TakeArchiveDosError() { return std::exchange(archiveDosError, 0); }
void NoteArchiveDosError(uint16_t rc) { archiveDosError = rc; }

bool WriteAll(uint16_t handle, const void* data, size_t size, std::string& error) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    uint32_t want = uint32_t(std::min<size_t>(size, 1u << 30)), done = 0;
    if (uint16_t rc = WriteFile(handle, p, want, done)) {
      error = "cannot write (" + DosErrorText(rc) + ")";
      return false;
    }
    if (done != want) {
      error = "disk full";
      return false;
    }
    p += done;
    size -= done;
  }
  return true;
}

namespace {

std::string WithBackslash(std::string dir) {
  if (dir.empty() || (dir.back() != '\\' && dir.back() != ':')) dir += '\\';
  return dir;
}

// 0, or the DOS error of a directory whose reading failed: what it holds
// is not known, and a part of it is not taken for all of it.
uint16_t Walk(const std::string& dir, const std::string& below, const std::string& pattern, bool recurse, uint8_t mask,
              std::vector<FoundFile>& out, std::string& failed) {
  SearchRec rec;
  std::vector<std::string> subdirs;
  uint16_t rc = FindFirst(dir + "*.*", mask | FileAttr::kDirectory, rec);
  for (; rc == 0; rc = FindNext(rec)) {
    if (rec.name == "." || rec.name == "..") continue;
    if (rec.attr & FileAttr::kDirectory) {
      if (recurse) subdirs.push_back(rec.name);
      continue;
    }
    if (rec.attr & FileAttr::kVolume) continue;
    if (!MatchesDosPattern(rec.name, pattern)) continue;
    out.push_back({dir + rec.name, below + rec.name, rec.attr, rec.time, rec.size});
  }
  FindClose(rec);
  if (rc != kNoMoreFiles && rc != kFileNotFound) {
    failed = dir;
    return rc;
  }
  for (const std::string& sub : subdirs)
    if (uint16_t error = Walk(dir + sub + "\\", below + sub + "\\", pattern, recurse, mask, out, failed)) return error;
  return 0;
}

}  // namespace

namespace {

// The long search of one directory and those below it: host names, a
// pattern matched against the host name or the 8.3 name without case. 0,
// or the DOS error of a directory whose reading failed, as Walk.
uint16_t WalkLong(const std::string& dir, const std::string& below, const std::string& pattern, bool recurse,
                  uint8_t allowed, std::vector<FoundFile>& out, std::string& failed) {
  LongSearchRec rec;
  std::vector<std::string> subdirs;
  uint16_t rc = LongFindFirst(dir + "*", allowed | FileAttr::kDirectory, 0, rec);
  for (; rc == 0; rc = LongFindNext(rec)) {
    if (rec.longName == "." || rec.longName == "..") continue;
    // A host name that cannot stand in a path (a backslash in it, a
    // device's name) is reached by its 8.3 name, and stored under it.
    const std::string& name =
        rec.longName.find('\\') == std::string::npos && !IsDeviceName(rec.longName) ? rec.longName : rec.shortName;
    if (rec.attr & FileAttr::kDirectory) {
      if (recurse) subdirs.push_back(name);
      continue;
    }
    if (rec.attr & FileAttr::kVolume) continue;
    if (!MatchesLongPattern(rec.longName, pattern) && !MatchesLongPattern(rec.shortName, pattern)) continue;
    if (rec.size > 0xFFFFFFFFull) {
      Print("  " + Shown(below + name) + ": larger than a DOS file can be, left out\r\n");
      continue;
    }
    out.push_back({dir + name, below + name, rec.attr, rec.time, uint32_t(rec.size), true});
  }
  LongFindClose(rec);
  if (rc != kNoMoreFiles && rc != kFileNotFound) {
    failed = dir;
    return rc;
  }
  for (const std::string& sub : subdirs)
    if (uint16_t error = WalkLong(dir + sub + "\\", below + sub + "\\", pattern, recurse, allowed, out, failed))
      return error;
  return 0;
}

bool FindLongFiles(std::string_view wanted, bool recurse, bool withHidden, std::vector<FoundFile>& out,
                   std::string& error) {
  std::string full, given(wanted);
  if (!given.empty() && (given.back() == '\\' || given.back() == ':')) given += "*";
  if (LongNameForm(given, NameForm::Full, full) != 0) {
    error = "bad file name " + std::string(wanted);
    return false;
  }
  uint8_t attr = 0;
  uint16_t rc = full.back() == '\\' ? 0 : LongGetFileAttr(full, attr);
  // A name with wildcards, or one not there, is a pattern; one that cannot
  // be looked at says why.
  if (rc != 0 && rc != kFileNotFound && rc != kPathNotFound && full.find_first_of("*?") == std::string::npos) {
    error = "cannot read " + Shown(full) + " (" + DosErrorText(rc) + ")";
    return false;
  }
  if (full.back() == '\\' || (rc == 0 && (attr & FileAttr::kDirectory))) full = WithBackslash(full) + "*";
  size_t cut = full.find_last_of('\\');
  std::string dir = full.substr(0, cut + 1), pattern = full.substr(cut + 1);
  // The directory in its host names, so that what is found is named as
  // the host has it.
  std::string hostDir = dir;
  if (dir.size() > 3 && (rc = LongNameForm(dir.substr(0, dir.size() - 1), NameForm::Long, hostDir)) != 0) {
    error = rc == kFileNotFound || rc == kPathNotFound ? "path not found " + Shown(dir)
                                                       : "cannot read " + Shown(dir) + " (" + DosErrorText(rc) + ")";
    return false;
  }
  hostDir = WithBackslash(hostDir);
  if (pattern == "*.*") pattern = "*";
  uint8_t allowed = withHidden ? FileAttr::kHidden | FileAttr::kSystem : 0;
  std::string failed;
  if ((rc = WalkLong(hostDir, "", pattern, recurse, allowed, out, failed))) {
    error = "cannot read " + Shown(failed) + " (" + DosErrorText(rc) + ")";
    return false;
  }
  return true;
}

}  // namespace

bool FindFiles(std::string_view wanted, bool recurse, bool withHidden, std::vector<FoundFile>& out, std::string& error,
               bool longNames) {
  if (longNames) return FindLongFiles(wanted, recurse, withHidden, out, error);
  std::string full, given(wanted);
  if (!given.empty() && (given.back() == '\\' || given.back() == ':')) given += "*.*";
  if (FullDosPath(given, full) != 0) {
    error = "bad file name " + std::string(wanted);
    return false;
  }
  uint8_t attr = 0;
  uint16_t rc = full.back() == '\\' ? 0 : GetFileAttr(full, attr);
  // A name with wildcards, or one not there, is a pattern; one that cannot
  // be looked at says why.
  if (rc != 0 && rc != kFileNotFound && rc != kPathNotFound && full.find_first_of("*?") == std::string::npos) {
    error = "cannot read " + full + " (" + DosErrorText(rc) + ")";
    return false;
  }
  if (full.back() == '\\' || (rc == 0 && (attr & FileAttr::kDirectory))) full = WithBackslash(full) + "*.*";
  size_t cut = full.find_last_of('\\');
  std::string dir = full.substr(0, cut + 1), pattern = UpperAscii(full.substr(cut + 1));
  if (dir.size() > 3 && (rc = GetFileAttr(dir.substr(0, dir.size() - 1), attr)) != 0) {
    error = rc == kFileNotFound || rc == kPathNotFound ? "path not found " + dir
                                                       : "cannot read " + dir + " (" + DosErrorText(rc) + ")";
    return false;
  }
  uint8_t mask = withHidden ? FileAttr::kHidden | FileAttr::kSystem | FileAttr::kReadOnly | FileAttr::kArchive
                            : FileAttr::kReadOnly | FileAttr::kArchive;
  std::string failed;
  if ((rc = Walk(dir, "", pattern, recurse, mask, out, failed))) {
    error = "cannot read " + failed + " (" + DosErrorText(rc) + ")";
    return false;
  }
  return true;
}

bool TargetDirectory(std::string_view given, std::string& full, bool longNames) {
  // "D:\" and "C:\OUT\" name the directory itself; DOS takes no name that
  // ends in a backslash, but one that ends in "\." it resolves.
  std::string path(given);
  if (path.empty()) path = ".";
  else if (path.back() == '\\' || path.back() == '/') path += '.';
  if ((longNames ? LongNameForm(path, NameForm::Full, full) : FullDosPath(path, full)) != 0) return false;
  if (full.back() != '\\') full += '\\';
  return true;
}

bool IsDirectory(std::string_view name, bool longNames) {
  uint8_t attr = 0;
  return (longNames ? LongGetFileAttr(name, attr) : GetFileAttr(name, attr)) == 0 && (attr & FileAttr::kDirectory);
}

std::string TargetMissing(const std::string& dir, bool longNames) {
  if (dir.size() <= 3) return {};  // a drive's root
  uint8_t attr = 0;
  const std::string name = dir.substr(0, dir.size() - 1);
  const uint16_t rc = longNames ? LongGetFileAttr(name, attr) : GetFileAttr(name, attr);
  if (rc == 0 && (attr & FileAttr::kDirectory)) return {};
  if (rc == 0 || rc == kFileNotFound || rc == kPathNotFound) return "target directory " + Shown(dir) + " not found";
  return "target directory " + Shown(dir) + ": cannot be read (" + DosErrorText(rc) + ")";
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

std::string SameFileName(const std::string& path, bool longNames) {
  std::string host;
  if (!longNames || LongNameForm(path, NameForm::Long, host) != 0) return path;
  return host;
}

uint16_t OpenForReading(const std::string& path, bool longNames, uint16_t mode, uint16_t& handle) {
  if (!longNames) return OpenFile(path, uint8_t(mode), handle);
  uint16_t taken = 0;
  return LongOpenFile(path, mode, 0, kActionOpen, handle, taken);
}

bool MatchesAny(std::string_view name, const std::vector<std::string>& patterns, bool longNames) {
  if (patterns.empty()) return true;
  size_t cut = name.find_last_of("\\/");
  if (longNames) {
    std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
    for (const std::string& p : patterns)
      if (MatchesLongPattern(last, p == "*.*" ? "*" : p)) return true;
    return false;
  }
  std::string last = UpperAscii(cut == std::string_view::npos ? name : name.substr(cut + 1));
  for (const std::string& p : patterns)
    if (MatchesDosPattern(last, UpperAscii(p))) return true;
  return false;
}

namespace {
// The first 64 KB packed fast tell packed or random data from the rest.
constexpr size_t kSample = 64 * 1024;
}  // namespace

bool LooksPackable(const uint8_t* data, size_t size) {
  size = std::min(size, kSample);
  if (size == 0) return false;
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return true;
  std::vector<uint8_t> out(deflateBound(&z, uLong(size)));
  z.next_in = const_cast<uint8_t*>(data);
  z.avail_in = uInt(size);
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  int result = deflate(&z, Z_FINISH);
  size_t packed = z.total_out;
  deflateEnd(&z);
  return result != Z_STREAM_END || packed < size;
}

bool WorthPacking(const std::string& path, bool longNames) {
  uint16_t handle = 0;
  if (OpenForReading(path, longNames, kOpenRead | kShareDenyNone, handle) != 0) return true;
  DosFile file(handle);
  uint32_t end = 0, position = 0;
  SeekFile(handle, 0, kSeekEnd, end);
  // A large file is tried at its start, middle and end: one part that packs
  // is reason enough to pack it (a larger result is stored after all).
  std::vector<uint32_t> at{0};
  if (end > 4 * kSample) at.insert(at.end(), {end / 2, end - uint32_t(kSample)});
  std::vector<uint8_t> in(kSample);
  for (uint32_t from : at) {
    uint32_t got = 0;
    // A file that cannot be read is packed: the packing says what is wrong.
    if (SeekFile(handle, int32_t(from), kSeekStart, position) != 0 ||
        ReadFile(handle, in.data(), uint32_t(in.size()), got) != 0)
      return true;
    if (LooksPackable(in.data(), got)) return true;
  }
  return false;
}

const char* const kAppeared = "a file of that name turned up while it was written; that file stays";

uint16_t PutInPlace(const std::string& temp, const std::string& path, bool replacing) {
  // Every caller has the new file's data on the disk already.
  return replacing ? ReplaceFile(temp, path, {.sync = ReplaceHow::Sync::Never}) : RenameFile(temp, path);
}

namespace {

// "cannot name the file (DOS error 5, access denied)".
std::string WithCause(const char* what, uint16_t rc) { return std::string(what) + " (" + DosErrorText(rc) + ")"; }

// The file services a NewFile is written through: the 8.3 ones, or for a
// host-named path the long ones, where what is made counts only exactly.
// The 8.3 name the 8.3 services make `path` ("D:name", a name of the
// drive's current directory) under, exactly as it stands: an 8.3 name in
// lower case, as they store what they make. Those services know from their
// listing of the directory that a name is not there, where the long ones
// ask the host each time; "" for any other name.
std::string AsTheDosServicesMakeIt(const std::string& path) {
  if (path.size() < 3 || path[1] != ':' || path.find('\\') != std::string::npos) return {};
  std::string_view name = std::string_view(path).substr(2);
  const size_t dot = name.find('.');
  const size_t base = dot == std::string_view::npos ? name.size() : dot;
  const size_t ext = dot == std::string_view::npos ? 0 : name.size() - dot - 1;
  if (base == 0 || base > 8 || ext > 3 || (dot != std::string_view::npos && ext == 0)) return {};
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos || i == dot;
    if (!ok) return {};
  }
  if (IsDeviceName(name)) return {};
  return path.substr(0, 2) + UpperAscii(name);
}

struct FileCalls {
  bool longNames;
  uint16_t CreateNew(const std::string& path, uint16_t& handle) const {
    if (!longNames) return CreateNewFile(path, 0, handle);
    // Where an entry of another case holds the 8.3 name, the long service
    // makes the name beside it.
    if (std::string dos = AsTheDosServicesMakeIt(path); !dos.empty() && CreateNewFile(dos, 0, handle) == 0) return 0;
    uint16_t taken = 0;
    return LongOpenFile(path, kOpenReadWrite, 0, kActionCreate, handle, taken);
  }
  // A finished temporary file of the directory takes its name.
  uint16_t Rename(const std::string& temp, const std::string& path) const {
    if (!longNames) return RenameFile(temp, path);
    if (std::string dos = AsTheDosServicesMakeIt(path);
        !dos.empty() && temp.find('\\') == std::string::npos && RenameFile(temp, dos) == 0)
      return 0;
    return LongRenameFile(temp, path);
  }
  uint16_t SetAttr(const std::string& path, uint8_t attr) const {
    return longNames ? LongSetFileAttr(path, attr) : SetFileAttr(path, attr);
  }
  uint16_t Delete(const std::string& path) const { return longNames ? LongDeleteFile(path) : DeleteFile(path); }
  // True when an entry of exactly this name is there.
  bool Exists(const std::string& path) const {
    uint8_t attr = 0;
    if (!longNames) return GetFileAttr(path, attr) == 0;
    LongSearchRec rec;
    if (LongFindFirst(path, FileAttr::kHidden | FileAttr::kSystem | FileAttr::kDirectory, 0, rec) != 0) return false;
    LongFindClose(rec);
    return rec.longName == path.substr(path.find_last_of("\\:") + 1);
  }
};

}  // namespace

std::string WriteWholeFile(const NewFile& file, Producer produce, void* context) {
  const FileCalls calls{file.longNames};
  // A file replaced through the long names is named by its 8.3 path: the
  // PC's ReplaceFile takes a part spelled as an 8.3 name as DOS takes it,
  // and the 8.3 path means this entry and no other of its letters.
  std::string path = file.path;
  if (file.longNames && file.replacing) {
    if (uint16_t rc = LongNameForm(file.path, NameForm::Short, path)) return WithCause("cannot find the file", rc);
  }
  const bool viaDos = !file.longNames || file.replacing;
  // A name of the drive's current directory ("D:name") has its folder in
  // "D:".
  size_t cut = path.find_last_of("\\:");
  std::string dir = path.substr(0, cut + 1), temp;
  uint16_t handle = 0;
  const bool direct = file.empty && !file.replacing;
  if (direct) {
    if (uint16_t rc = calls.CreateNew(path, handle))
      return rc == 80 ? kAppeared : WithCause("cannot create the file", rc);
    temp = path;
  } else if (uint16_t rc = CreateTempFile(dir, 0, temp, handle)) {
    return "cannot create a file in " + Shown(dir) + " (" + DosErrorText(rc) + ")";
  }
  // The temporary file is named as CreateTempFile gives it: in 8.3 names
  // for an 8.3 directory, else as the host holds it.
  const FileCalls tempCalls{direct ? file.longNames : !viaDos};
  std::string error;
  bool ok = produce(context, handle, error);
  if (ok)
    if (uint16_t rc = SetFileTime(handle, file.stamp))
      ok = false, error = "cannot set the date (" + DosErrorText(rc) + ")";
  // The old file goes only once the new one's data is on the disk: a
  // crash between leaves one of them whole under the name.
  if (ok && file.replacing)
    if (uint16_t rc = CommitFile(handle)) ok = false, error = WithCause("cannot write", rc);
  if (uint16_t rc = CloseFile(handle); rc != 0 && ok) ok = false, error = WithCause("cannot close", rc);
  const uint8_t attr = file.attr & (FileAttr::kReadOnly | FileAttr::kHidden | FileAttr::kSystem | FileAttr::kArchive);
  // The attributes come with the file: set before it takes the name.
  if (ok && attr != FileAttr::kArchive) tempCalls.SetAttr(temp, attr);
  auto drop = [&] {
    if (attr & FileAttr::kReadOnly) tempCalls.SetAttr(temp, FileAttr::kArchive);
    tempCalls.Delete(temp);
  };
  if (!ok) {
    drop();
    return error;
  }
  if (direct) return {};
  const bool unlocked = file.replacing && (file.oldAttr & FileAttr::kReadOnly);
  if (unlocked) SetFileAttr(path, file.oldAttr & ~FileAttr::kReadOnly);
  // The new file's data is on the disk already (committed above).
  const uint16_t rc =
      file.replacing ? ReplaceFile(temp, path, {.sync = ReplaceHow::Sync::Never}) : calls.Rename(temp, path);
  if (rc != 0) {
    if (unlocked) SetFileAttr(path, file.oldAttr);
    drop();
    if (!file.replacing && calls.Exists(path)) return kAppeared;
    return WithCause(file.replacing ? "cannot replace the file" : "cannot name the file", rc);
  }
  return {};
}

bool IsSwitch(std::string_view arg) { return arg.size() >= 2 && (arg[0] == '-' || arg[0] == '/'); }

}  // namespace pc::archivers
