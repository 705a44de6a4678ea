// What the archivers share: files through the PC's DOS services, the lines
// they print, the questions they ask, and a file written whole before it
// takes its name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/attr.h"

namespace pc::archivers {

// Standard output of the PC (handle 1), kept until a line is to be seen:
// a run of thousands of members is not a host call per line.
void Print(std::string_view text);
// Sends what Print kept. Before a question and at a program's end.
void FlushOutput();
// Sends what Print kept when a program's run ends, however it returns.
struct FlushAtEnd {
  ~FlushAtEnd() { FlushOutput(); }
};
std::string WithSeparators(uint64_t value);
// A name as a line of the PC's screen shows it, in code page 437: a name in
// UTF-8 (a host name) with the characters CP437 lacks as "?", any other as
// its bytes; control bytes as "?".
std::string Shown(std::string_view name);
// True for text that is valid UTF-8 (ASCII included).
bool IsUtf8(std::string_view text);

// What the drive of the full name `path` ("C:\...") keeps: long names and
// their case when the PC has the long-name services there (asked once per
// drive), and the longest name its file system takes.
struct DriveNames {
  bool longNames = false;
  size_t maxName = 12;
};
DriveNames NamesOfDrive(std::string_view path);

// Asks `question` on standard output and waits for one of the keys in
// `answers` (upper case letters; a typed lower case letter counts). Esc,
// or an input that has ended, gives `onEscape`. The answer is shown after
// the question.
char AskKey(std::string_view question, std::string_view answers, char onEscape);

// An open DOS handle, closed at the end of its scope.
class DosFile {
 public:
  DosFile() = default;
  explicit DosFile(uint16_t handle) : handle_(handle), open_(true) {}
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& other) noexcept { *this = std::move(other); }
  DosFile& operator=(DosFile&& other) noexcept;
  ~DosFile() { Close(); }
  bool open() const { return open_; }
  uint16_t handle() const { return handle_; }
  uint16_t Close();

 private:
  uint16_t handle_ = 0;
  bool open_ = false;
};

// A DOS error as the archivers' lines say it: "DOS error 29, write fault".
std::string DosErrorText(uint16_t rc);
// The DOS error of the archive's own file that made the ZIP library's last
// call fail (0: none, the library's own reason stands), taken as read.
uint16_t TakeArchiveDosError();
void NoteArchiveDosError(uint16_t rc);

// All of `size` bytes to `handle`; false with "disk full" or the DOS error.
bool WriteAll(uint16_t handle, const void* data, size_t size, std::string& error);

// One file the command line names, found through DOS.
struct FoundFile {
  std::string full;      // full DOS name, or with long names the full host-named path
  std::string relative;  // below the searched directory, "\" separated; host names with long names
  uint8_t attr = 0;
  uint32_t stamp = 0;
  uint32_t size = 0;
  bool longNames = false;  // `full` is in host names, for the long-name services
};

// The files a pattern names ("C:\DOCS\*.TXT", "A.TXT", "SUB" for
// SUB\*.*), with the subdirectories when `recurse`; hidden and system files
// only when `withHidden`. With `longNames`, through the long-name search:
// the files' host names (a pattern matches a host name or an 8.3 name,
// without case). Adds to `out`; false and `error` for a directory that is
// not there.
bool FindFiles(std::string_view wanted, bool recurse, bool withHidden, std::vector<FoundFile>& out, std::string& error,
               bool longNames = false);

// The name FindFiles gives the file `path` (a full DOS name): its host-named
// path with `longNames`, so that a file can be told to be the archive.
std::string SameFileName(const std::string& path, bool longNames);

// Opens an existing file for reading: a DOS name, or with `longNames` a
// host-named path; 0 or the DOS error.
uint16_t OpenForReading(const std::string& path, bool longNames, uint16_t mode, uint16_t& handle);

// A target directory as the command line gives it ("C:\OUT\", "C:\OUT",
// "D:\", "\", "D:") as a full DOS path ending in "\" (with `longNames`,
// its parts as given: host names); false for no valid path.
bool TargetDirectory(std::string_view given, std::string& full, bool longNames = false);
// True for a directory of that name (a DOS name, or with `longNames` any
// name the long-name services take).
bool IsDirectory(std::string_view name, bool longNames);

// "" when the target directory (a full DOS path ending in "\"; with
// `longNames`, as TargetDirectory gives it) is there, else what the line
// says of it ("target directory C:\OUT\ not found", or why it cannot be
// looked at).
std::string TargetMissing(const std::string& dir, bool longNames = false);

// Makes the directories of `dir` (a full DOS path ending in "\") that are
// missing. False when one cannot be made.
bool MakeDirectories(const std::string& dir);

// True for a DOS pattern match of the last component of `name` against any of
// `patterns` (all match when there are none); with `longNames` as the long
// search matches a host name (without case, "*" any run of characters).
bool MatchesAny(std::string_view name, const std::vector<std::string>& patterns, bool longNames = false);

// True when parts of the file `path` (its first bytes; in a large file
// also its middle and its end) get smaller packed: data that does not
// (packed already, random) is stored as it is. The test itself, on the
// bytes of such a part.
bool WorthPacking(const std::string& path, bool longNames = false);
bool LooksPackable(const uint8_t* data, size_t size);

// A file to write whole before it takes its name.
struct NewFile {
  std::string path;        // full DOS name, or with long names "D:name" in the drive's current directory
  bool replacing = false;  // a file of that name stands there and is to go
  uint8_t oldAttr = 0;     // its attributes (read-only is cleared first)
  uint32_t stamp = 0;      // packed DOS date and time
  uint8_t attr = FileAttr::kArchive;
  // The file is to be empty: a new one is then made under its name at
  // once, as it cannot be seen half written.
  bool empty = false;
  // `path` is in host names, made exactly as it stands through the
  // long-name services.
  bool longNames = false;
};

// Writes what `produce` gives into a temporary file of the path's
// directory, then puts it in place by one rename: over the old file (whose
// host name stays, case and all) once its data has reached the disk, so
// that a crash leaves the old file or the new one; or, for a new file,
// under a name nothing else has taken meanwhile. Returns "" or a message;
// nothing of a partial file stays. `produce` returns false with `error`.
using Producer = bool (*)(void* context, uint16_t handle, std::string& error);
std::string WriteWholeFile(const NewFile& file, Producer produce, void* context);
// The message WriteWholeFile gives when a file of the name turned up while
// the new one was written.
extern const char* const kAppeared;

// Puts the finished file `temp` (closed, its data committed) in the place
// of `path`: over the file there when `replacing` (one rename, the old
// host name kept), else as a new name; 0 or the DOS error.
uint16_t PutInPlace(const std::string& temp, const std::string& path, bool replacing);

// A switch argument: "-x" or "/x"; the letters after it.
bool IsSwitch(std::string_view arg);

}  // namespace pc::archivers
