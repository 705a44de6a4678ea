// The members of a ZIP or LZH archive, read through the PC's DOS services,
// for a program that shows what an archive holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc::archivers {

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

// Member `index` (0-based, as ReadMembers gave them) unpacked into the new
// file `path` (full DOS name), its CRC checked; "" or what went wrong.
std::string ExtractMember(const std::string& archive, size_t index, const std::string& path);

}  // namespace pc::archivers
