// The two line formats of the file pane: names only (12 columns, several
// entries side by side) and full lines (75 columns, one entry a row).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvn {

// The directory list marks its drive entries with this attribute.
constexpr uint8_t kDriveEntryAttr = 0xF0;

constexpr int kBriefLineWidth = 12;
constexpr int kFullLineWidth = 75;

// What a line is made from: the fields of the list's 22-byte entry.
struct FileLineEntry {
  uint8_t attr = 0;
  uint32_t time = 0;  // packed DOS date and time
  uint32_t size = 0;
  std::string_view name;  // at most 12 characters
};

// isDirLike is 1 for drive and directory entries, 0 for files.
// upperCaseNames is the state Caps Lock had when the info panel last looked.
void BriefFileLine(const FileLineEntry& entry, bool upperCaseNames, uint8_t& isDirLike, std::string& text);
void FullFileLine(const FileLineEntry& entry, bool upperCaseNames, uint8_t& isDirLike, std::string& text);

// The case a file's line is shown in: archive-only files and every file
// while Caps Lock is on in capitals, the others in small letters, accented
// letters of code page 437 included.
std::string ApplyFileCase(std::string_view text, uint8_t attr, bool upperCaseNames);

}  // namespace kvn
