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

// How a member's stored name becomes a name below the target.
enum class NameRules : uint8_t {
  // 8.3 DOS names (upper case, characters DOS does not take and control
  // bytes as "_", name cut to 8 and extension to 3): a PC without the
  // long-name services.
  Dos,
  // The stored names themselves as host names, long and in their case,
  // through the long-name services.
  Long,
};

// The name step. A member's stored name ("/" or "\" separated; for Long,
// already in UTF-8 or as the host keeps it) as the path it gets below the
// target: each component as the name the PC creates it under, "\"
// separated. Both extractors and nothing else call this, so names of another
// form are made here alone.
// Leading separators are dropped (an absolute name is taken as relative to
// the target, as other extractors take it). Empty, with `why`, for a name
// that would leave the target (a drive, a ".." component) or that the host
// cannot hold (a DOS device name, nothing left; for Long, a NUL byte or a
// component longer than `maxName` bytes).
std::string SafeMemberPath(std::string_view member, NameRules rules, std::string& why, size_t maxName = 255);
std::string SafeMemberPath(std::string_view member, std::string& why);  // Dos

// True for a name the PC opens as a device (CON, NUL, COM1, ... in any
// case, whatever its extension): no file of the PC can have it.
bool IsDeviceName(std::string_view name);

// The same step's limit on the whole name: "" when the full name `full` (a
// file's, or a directory's ending in "\") is within what DOS (or the
// long-name services) take, else why it is not.
std::string PathTooLong(std::string_view full, NameRules rules = NameRules::Dos);

// A ZIP member's name as a host name: UTF-8 where the archive says so (the
// general-purpose flag bit 11, or the Unicode path extra field, which the
// library has applied to `raw` already), CP437 turned into UTF-8 where a
// DOS or OS/2 archiver stored it without that flag, and the bytes as they
// stand from any other system (whose archivers store the names in the
// bytes of their own file system), as unzip chooses them. `strict` is the name as the library
// reads it by the letter of the format (CP437 made UTF-8 wherever the flag
// is missing): where it differs from `raw`, the flag was missing.
std::string ZipHostName(std::string_view raw, std::string_view strict, uint8_t madeBy);
// CP437 bytes as UTF-8; bytes below 80h stay as they are.
std::string Cp437NameToUtf8(std::string_view cp437);

struct ArchiveMember {
  std::string name;   // as stored, "/" separated (control bytes as they are); ZIP names in UTF-8
  uint64_t size = 0;  // unpacked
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
