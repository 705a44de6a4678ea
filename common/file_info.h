// The fixed-column texts that describe a file to the user.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// The decimal text, with a "0" in front of a single digit (7 gives 07).
std::string TwoDigits(uint16_t n);
// "RHSA", each letter "." when its bit (01h, 02h, 04h, 20h) is clear.
std::string AttrText(uint8_t attr);
// mm-dd-yyyy hh:mm:ss AM, on a 12-hour clock, then a blank and, when
// `withDay`, the day name. The packed stamp holds the date in its high word.
std::string DateTimeText(uint32_t packed, bool withDay);
// The one-line description of the file or directory `path` names: 55
// characters for a file, 53 for a directory, then " " and the day name when
// `withDay`. Reads the file's stamp without changing anything on the disk.
// Empty for a name that does not exist.
std::string FileInfoLine(std::string_view path, bool withDay);
// The same line from what is known of the entry already: its 8.3 name, its
// attributes, size and packed date and time.
std::string FileInfoLineOf(std::string_view shortName, uint8_t attr, uint64_t size, uint32_t stamp, bool withDay);
// A size or a disk figure in the 11 columns of "###,###,###": bytes while
// they fit, then whole kilobytes, then whole megabytes, the unit letter (K,
// M) in the last column.
std::string SizeText(uint64_t bytes);
// True when the extension, in capitals, is EXE or COM.
bool IsProgramFile(std::string_view name);

}  // namespace common
