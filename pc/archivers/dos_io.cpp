/*
 * Carries the archivers' console output and their file work on DOS calls that report failure as an
 * error number, 0 being success. Printed text gathers in one shared buffer that has to be flushed
 * before the program waits or ends. File names go from a specification through a full DOS path
 * into a directory walk, while target paths are brought to a form ending in a backslash that the
 * later checks and directory making count on. New files are built under a temporary name and
 * renamed when complete, and a quick trial with deflate tells whether data is worth packing.
 */
#include "pc/archivers/dos_io.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

#include "pc/bios/keyboard.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/dos/paths.h"
#include "pc/dos/replace_file.h"
#include "pc/internal/ascii_case.h"
#include "pc/internal/digits.h"

namespace pc::archivers {

namespace {

// The static is built on first use and shared by Print and FlushOutput, so text comes out in the
// order it was printed.
std::string& Pending() {
  static std::string pending;
  return pending;
}

constexpr size_t kOutputChunk = 8 * 1024;

}  // namespace

// Text stays in memory until 8192 bytes have gathered or FlushOutput is called, so many short
// lines cost one DOS write.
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

std::string WithSeparators(uint64_t value) { return internal::WithSeparators(value); }

// Control bytes become "?", so a name holding a line feed or an escape cannot break up the
// listing. Bytes from 80h up pass unchanged.
std::string Shown(std::string_view name) {
  std::string out;
  for (unsigned char c : name) out += c < 0x20 || c == 0x7F ? '?' : char(c);
  return out;
}

// Flushes first, or the question could still sit in the buffer while ReadKey waits. The key's low
// byte is compared in upper case, so `answers` must hold capitals. Escape gives `onEscape` without
// a look at `answers`; keys without a character (low byte 0) are passed over.
char AskKey(std::string_view question, std::string_view answers, char onEscape) {
  Print(question);
  FlushOutput();
  for (;;) {
    uint16_t key = ReadKey();
    char c = internal::UpperAscii(char(key & 0xFF));
    if (c == 0x1B) c = onEscape;
    else if (c == 0 || answers.find(c) == std::string_view::npos) continue;
    Print(std::string(1, c) + "\r\n");
    return c;
  }
}

// Closes the handle held so far, then marks `other` as not open, so that one object alone closes
// the handle. The move constructor comes through here too and relies on `open_` starting as false.
DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    open_ = other.open_;
    other.open_ = false;
  }
  return *this;
}

// `open_` is cleared before the call, so a second Close, or the destructor after it, returns 0 and
// cannot close a handle number that DOS has since given to another file.
uint16_t DosFile::Close() {
  if (!open_) return 0;
  open_ = false;
  return CloseFile(handle_);
}

// 5 gives "DOS error 5, access denied"; a number without words here gives just "DOS error" and the
// number.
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

// Reading the noted error also resets it to 0, so one failure is not reported for a later archive.
uint16_t TakeArchiveDosError() { return std::exchange(archiveDosError, 0); }
void NoteArchiveDosError(uint16_t rc) { archiveDosError = rc; }

// The count DOS takes has 32 bits, so larger data goes out in pieces of at most 1 GB. DOS reports
// a full disk as success with fewer bytes written, hence the second test. A size of 0 makes no
// call at all, which matters because a DOS write of no bytes cuts the file at its position.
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
  // `dir` must end in a backslash, and `below` is the same place relative to the start of the
  // search. The search asks for "*.*" and the pattern is applied to files alone, so subdirectories
  // are entered whatever they are called.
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
  // Subdirectories are entered only after this search is closed, so a deep tree does not hold one
  // open search per level.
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

// Turns the specification into a directory and an upper-case pattern for Walk: "SUB", when it is a
// directory, becomes its full path with "\*.*" added. Finding no file is still a success, so
// callers compare the size of `out`; after a failure `out` may hold files found before it.
bool FindFiles(std::string_view wanted, bool recurse, bool withHidden, std::vector<FoundFile>& out,
               std::string& error) {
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
  std::string dir = full.substr(0, cut + 1), pattern = internal::UpperAscii(full.substr(cut + 1));
  // Walk takes "file not found" for an empty directory, so a missing one must be caught here. A
  // root such as "C:\" has 3 characters and is not asked about.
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

// On success `full` ends in a backslash; TargetMissing and MakeDirectories count on that. An empty
// `given` means the current directory.
bool TargetDirectory(std::string_view given, std::string& full) {
  // "D:\" and "C:\OUT\" name the directory itself; DOS takes no name that
  // ends in a backslash, but one that ends in "\." it resolves.
  std::string path(given);
  if (path.empty()) path = ".";
  else if (path.back() == '\\' || path.back() == '/') path += '.';
  if (FullDosPath(path, full) != 0) return false;
  if (full.back() != '\\') full += '\\';
  return true;
}

// An empty result means the directory is there. A plain file of that name counts as not found.
std::string TargetMissing(const std::string& dir) {
  if (dir.size() <= 3) return {};  // a drive's root
  uint8_t attr = 0;
  const uint16_t rc = GetFileAttr(dir.substr(0, dir.size() - 1), attr);
  if (rc == 0 && (attr & FileAttr::kDirectory)) return {};
  if (rc == 0 || rc == kFileNotFound || rc == kPathNotFound) return "target directory " + dir + " not found";
  return "target directory " + dir + ": cannot be read (" + DosErrorText(rc) + ")";
}

// Starts behind the root and stops at each backslash, parents first: "C:\OUT\SUB\" checks or makes
// "C:\OUT", then "C:\OUT\SUB". A last component without a backslash after it would not be made,
// and a file in the way gives false.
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

namespace {
// The first 64 KB packed fast tell packed or random data from the rest.
constexpr size_t kSample = 64 * 1024;
}  // namespace

// Packs the sample with zlib's fastest level as raw deflate, without header or checksum, and asks
// whether it got smaller. When zlib itself fails the answer is true, which leaves the decision to
// the real packing.
bool LooksPackable(const uint8_t* data, size_t size) {
  size = std::min(size, kSample);
  if (size == 0) return false;
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return true;
  // With room for deflateBound bytes, a single call with Z_FINISH can complete the stream.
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

bool WorthPacking(const std::string& path) {
  uint16_t handle = 0;
  if (OpenFile(path, kOpenRead | kShareDenyNone, handle) != 0) return true;
  DosFile file(handle);
  uint32_t end = 0, position = 0;
  SeekFile(handle, 0, kSeekEnd, end);
  // A large file is tried at its start, middle and end: one part that packs
  // is reason enough to pack it (a larger result is stored after all).
  std::vector<uint32_t> at{0};
  // Beyond 256 KB three places are tried: a file of 1,000,000 bytes is sampled at 0, 500,000 and
  // 934,464. A smaller one is judged by its first 64 KB.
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

// Returns 0 or the DOS error. After an error the temporary file is still the caller's to delete,
// as WriteWholeFile and Rewrite do.
uint16_t PutInPlace(const std::string& temp, const std::string& path, bool replacing) {
  // Every caller has the new file's data on the disk already.
  return replacing ? ReplaceFile(temp, path, {.sync = ReplaceHow::Sync::Never}) : RenameFile(temp, path);
}

// Returns an empty string on success, otherwise a message. The order is data, date, commit when
// replacing, close, attributes, name; the first failure is the one reported, and the later steps
// keep it.
std::string WriteWholeFile(const NewFile& file, Producer produce, void* context) {
  size_t cut = file.path.find_last_of('\\');
  std::string dir = file.path.substr(0, cut + 1), temp;
  uint16_t handle = 0;
  // A new file without data has no half-written state to hide, so it is created under its own name
  // and needs no rename.
  const bool direct = file.empty && !file.replacing;
  if (direct) {
    if (uint16_t rc = CreateNewFile(file.path, 0, handle))
      return rc == 80 ? kAppeared : "cannot create the file (" + DosErrorText(rc) + ")";
    temp = file.path;
  } else if (uint16_t rc = CreateTempFile(dir, 0, temp, handle)) {
    return "cannot create a file in " + dir + " (" + DosErrorText(rc) + ")";
  }
  std::string error;
  // The date is set after `produce` has finished, since a later write would give the file the
  // current time.
  bool ok = produce(context, handle, error);
  if (ok)
    if (uint16_t rc = SetFileTime(handle, file.stamp))
      ok = false, error = "cannot set the date (" + DosErrorText(rc) + ")";
  // The old file goes only once the new one's data is on the disk: a
  // crash between leaves one of them whole under the name.
  if (ok && file.replacing)
    if (uint16_t rc = CommitFile(handle)) ok = false, error = "cannot write (" + DosErrorText(rc) + ")";
  if (uint16_t rc = CloseFile(handle); rc != 0 && ok) ok = false, error = "cannot close (" + DosErrorText(rc) + ")";
  const uint8_t attr = file.attr & (FileAttr::kReadOnly | FileAttr::kHidden | FileAttr::kSystem | FileAttr::kArchive);
  // The attributes come with the file: set before it takes the name.
  if (ok && attr != FileAttr::kArchive) SetFileAttr(temp, attr);
  // DOS refuses to delete a read-only file, so that attribute has to go first.
  auto drop = [&] {
    if (attr & FileAttr::kReadOnly) SetFileAttr(temp, FileAttr::kArchive);
    DeleteFile(temp);
  };
  if (!ok) {
    drop();
    return error;
  }
  if (direct) return {};
  // A read-only file cannot be replaced as it stands: the attribute is lifted for the moment and
  // put back if the replacing fails.
  const bool unlocked = file.replacing && (file.oldAttr & FileAttr::kReadOnly);
  if (unlocked) SetFileAttr(file.path, file.oldAttr & ~FileAttr::kReadOnly);
  if (uint16_t rc = PutInPlace(temp, file.path, file.replacing)) {
    if (unlocked) SetFileAttr(file.path, file.oldAttr);
    drop();
    uint8_t now = 0;
    // The rename was meant for a free name, so a file found there now was made by someone else in
    // the meantime.
    if (!file.replacing && GetFileAttr(file.path, now) == 0) return kAppeared;
    return (file.replacing ? "cannot replace the file (" : "cannot name the file (") + DosErrorText(rc) + ")";
  }
  return {};
}

// A lone "-" or "/" is an ordinary word.
bool IsSwitch(std::string_view arg) { return arg.size() >= 2 && (arg[0] == '-' || arg[0] == '/'); }

}  // namespace pc::archivers
