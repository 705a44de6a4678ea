// The members of ZIP and LZH archives: the one step that turns a stored
// member name into the name it gets below the target, and the members read
// through the PC's DOS services for a program that shows what an archive
// holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc::archivers {

// The name step. A member's stored name ("/" or "\" separated) as the path
// it gets below the target: each component as the name the PC creates it
// under, "\" separated. Today those are 8.3 DOS names (upper case,
// characters DOS does not take and control bytes as "_", name cut to 8 and
// extension to 3); both extractors and nothing else call this, so names of
// another form are made here alone.
// Leading separators are dropped (an absolute name is taken as relative to
// the target, as other extractors take it). Empty, with `why`, for a name
// that would leave the target (a drive, a ".." component) or that the host
// cannot hold (a DOS device name, nothing left).
std::string SafeMemberPath(std::string_view member, std::string& why);

// The same step's limit on the whole name: "" when the full DOS name
// `full` (a file's, or a directory's ending in "\") is within what DOS
// takes, else why it is not.
std::string PathTooLong(std::string_view full);

struct ArchiveMember {
  std::string name;    // as stored, "/" separated (control bytes as they are)
  uint64_t size = 0;   // unpacked
  uint64_t packed = 0;
  std::string method;  // "Stored", "Deflated", "-lh5-" ...
  uint32_t stamp = 0;  // packed DOS date and time
  bool directory = false;
};

// The members of `archive` (a full DOS name); the type comes from the bytes,
// not the extension. False with a message for a file that is no archive of
// either kind, or a damaged one.
bool ReadMembers(const std::string& archive, std::vector<ArchiveMember>& members, std::string& error);

// Member `index` (0-based, as ReadMembers gave them) unpacked into the file
// `path` (full DOS name; an existing file there is replaced), its CRC
// checked; "" or what went wrong.
std::string ExtractMember(const std::string& archive, size_t index, const std::string& path);

}  // namespace pc::archivers
