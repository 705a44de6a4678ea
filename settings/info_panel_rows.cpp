/*
 * Turns figures and a DOS find record into strings of fixed width, which the caller writes at a
 * fixed column. A row is built by appending, so each piece must have its exact width or everything
 * to its right shifts. KindOfEntry picks the layout in EntryDescriptionText, and callers use it to
 * pick the colour, so both follow one rule.
 */
#include "settings/info_panel_rows.h"

#include "common/file_info.h"
#include "kit/paths.h"
#include "kit/picture.h"
#include "kit/strings.h"
#include "pc/dos/attr.h"

namespace kvn {
namespace {

// Eleven characters, the width of columns 58 to 68.
constexpr std::string_view kPicture = "###,###,###";

std::string Number(uint32_t value) { return kit::FormatPicture(value, kPicture); }

// A field keeps its columns even when its text is longer than it should be.
std::string Field(std::string_view text, size_t width) { return kit::PadRight(kit::CutTo(text, width), width); }

}  // namespace

std::string DriveRowText(const DriveRowData& data) {
  std::string row;
  row.reserve(80);
  row += Field(data.keyModeLabel, 6);      // 1-6
  row += data.drive;                       // 7
  row += ": ";                             // 8-9
  row += Field(data.volumeLabel, 11);      // 10-20
  row += ' ';                              // 21
  row += common::SizeText(data.diskSize);  // 22-32
  row += " bytes";                         // 33-38
  row += ' ';                              // 39
  row += common::SizeText(data.diskFree);  // 40-50
  row += " free\xDE ";                     // 51-57
  row += Number(data.freeMemory);          // 58-68
  row += " free ram  \xDE";                // 69-80
  return row;
}

// A billion bytes or more in K or M, as the disk figures.
std::string MarkedTotalText(uint32_t markedTotal) { return " " + common::SizeText(markedTotal) + " bytes \xFB "; }

std::string ListTotalText(uint32_t listTotal) { return common::SizeText(listTotal) + " bytes "; }

EntryKind KindOfEntry(uint8_t attr) {
  using pc::FileAttr;
  // The comparison is exact: a hidden directory, 12h, fails it and then fails the file test too,
  // since 10h is left over.
  if (attr == FileAttr::kDirectory) return EntryKind::Directory;
  constexpr uint8_t kFileBits = FileAttr::kReadOnly | FileAttr::kHidden | FileAttr::kSystem | FileAttr::kArchive;
  // For example 21h leaves 0 and is a file; 28h leaves 08h and is Other.
  if ((attr & ~kFileBits) == 0) return EntryKind::File;
  return EntryKind::Other;
}

std::string EntryDescriptionText(const pc::SearchRec& entry, int width) {
  std::string text;
  switch (KindOfEntry(entry.attr)) {
    // The length 2 is needed: without it the string would end at the 00h and lose the triangle as
    // well.
    case EntryKind::Directory:
      // The blank (00h) and the triangle (11h) point back at the name.
      text = " " + kit::PadRight(kit::NamePart(entry.name), 8) + std::string("\0\x11", 2) + " DIRECTORY  created " +
             common::DateTimeText(entry.time, false) + " ";
      break;
    // The pieces before the stamp add up to 31 columns, as they do for a directory, so the date
    // starts in column 32 either way.
    case EntryKind::File:
      text = " " + kit::PadRight(kit::NamePart(entry.name), 8) + "." + kit::PadRight(kit::ExtPart(entry.name), 3) +
             " " + common::SizeText(entry.size) + " " + common::AttrText(entry.attr) + " " +
             common::DateTimeText(entry.time, false) + " ";
      break;
    case EntryKind::Other: return {};
  }
  // A negative width cast to size_t would become a huge padding length, so it counts as 0.
  return kit::PadRight(text, width > 0 ? size_t(width) : 0);
}

}  // namespace kvn
