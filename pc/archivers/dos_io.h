// What the archivers share: files through the PC's DOS services, the lines
// they print, member names as DOS names, and the rule that keeps an
// extraction inside its target directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc::archivers {

// Standard output of the PC (handle 1).
void Print(std::string_view text);
std::string WithSeparators(uint64_t value);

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

// One file the command line names, found through DOS.
struct FoundFile {
  std::string full;      // full DOS name
  std::string relative;  // below the searched directory, "\" separated
  uint8_t attr = 0;
  uint32_t stamp = 0;
  uint32_t size = 0;
};

// The files a specification names ("C:\DOCS\*.TXT", "A.TXT", "SUB" for
// SUB\*.*), with the subdirectories when `recurse`; hidden and system files
// only when `withHidden`. Adds to `out`; false and `error` for a directory
// that is not there.
bool FindFiles(std::string_view wanted, bool recurse, bool withHidden, std::vector<FoundFile>& out,
               std::string& error);

// A member name of an archive as the name it gets below the target: its
// components as 8.3 DOS names (upper case, characters DOS does not take and
// control bytes as "_", name cut to 8 and extension to 3), "\" separated.
// Empty, with `why`, for a name that would leave the target: an absolute
// name, one with a drive, a ".." component.
std::string SafeMemberPath(std::string_view member, std::string& why);

// Makes the directories of `dir` (a full DOS path ending in "\") that are
// missing. False when one cannot be made.
bool MakeDirectories(const std::string& dir);

// True for a DOS pattern match of the last component of `name` against any of
// `patterns` (all match when there are none).
bool MatchesAny(std::string_view name, const std::vector<std::string>& patterns);

// Writes what `produce` gives into a new file `path` (full DOS name): the
// bytes go into a temporary file of the same directory, which takes the
// name only when complete; then the stamp and the attributes are set.
// Returns 0, or a message; nothing of a partial file stays.
using Producer = bool (*)(void* context, uint16_t handle, std::string& error);
std::string WriteWholeFile(const std::string& path, bool overwrite, uint32_t stamp, uint8_t attr,
                           Producer produce, void* context);

// A switch argument: "-x" or "/x"; the letters after it.
bool IsSwitch(std::string_view arg);

}  // namespace pc::archivers
