// The texts of the info panel's rows, column for column, built apart from
// the screen so that every column can be checked on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/dos/find.h"

namespace kvn {

// Row 1: key mode, drive and label, disk size, free space, free memory;
// exactly 80 characters.
struct DriveRowData {
  std::string_view keyModeLabel;  // 6 characters, "▌ALT▐ "
  char drive = 'C';
  std::string_view volumeLabel;  // at most 11 characters
  uint64_t diskSize = 0;         // bytes; beyond the picture in K or M
  uint64_t diskFree = 0;
  uint32_t freeMemory = 0;
};
std::string DriveRowText(const DriveRowData& data);

// Row 2, columns 1 to 21, when something is marked: " 1,234 bytes √ ".
std::string MarkedTotalText(uint32_t markedTotal);
// Row 2, columns 63 to 80: the list total and " bytes ".
std::string ListTotalText(uint32_t listTotal);

// Columns of row 2.
constexpr int kMarkedTotalCol = 1;
constexpr int kUnmarkedBlanks = 23;
constexpr int kBannerCol = 22;
constexpr int kBannerWidth = 41;
constexpr int kListTotalCol = 63;

// The bottom row's description of an entry DOS found, padded to `width`.
enum class EntryKind : uint8_t {
  Directory,  // attribute exactly 10h: shown in pair 10
  File,       // 00h..07h, 20h..27h: shown in attribute 07h
  Other,      // anything else (a hidden directory): the row stays blank
};
EntryKind KindOfEntry(uint8_t attr);
// Empty for EntryKind::Other.
std::string EntryDescriptionText(const pc::SearchRec& entry, int width);

}  // namespace kvn
