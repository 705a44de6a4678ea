/*
 * Builds the text of one file pane line, in the brief or the full style, and reports whether the
 * entry is a drive or directory. Both styles sort an entry into drive, directory or file and pass
 * only file text through the case rule.
 */
#include "settings/file_pane_lines.h"

#include "common/file_info.h"
#include "kit/paths.h"
#include "kit/picture.h"
#include "kit/strings.h"
#include "pc/dos/attr.h"

namespace kvn {
namespace {

// The blank and the left-pointing triangle that follow a drive or directory.
const std::string kDirMark("\0\x11", 2);

// Must be tested before the directory check: 0xF0 contains the directory bit 0x10, so a drive
// would pass as a directory too.
bool IsDriveEntry(const FileLineEntry& entry) { return entry.attr == kDriveEntryAttr; }
bool IsDirectoryEntry(const FileLineEntry& entry) { return pc::FileAttr(entry.attr).Directory(); }

// Pads to 8 and 3 so the dots line up: README.TXT becomes "README  .TXT", and KVN becomes "KVN
// .   ".
std::string NameDotExt(std::string_view name) {
  return kit::PadRight(kit::NamePart(name), 8) + "." + kit::PadRight(kit::ExtPart(name), 3);
}

}  // namespace

std::string ApplyFileCase(std::string_view text, uint8_t attr, bool upperCaseNames) {
  // Compares the whole attribute byte, not one bit: 0x20 gives capitals, while 0x21 gives small
  // letters.
  if (upperCaseNames || attr == pc::FileAttr::kArchive) return kit::UpperCase(text);
  return kit::LowerCase(text);
}

void BriefFileLine(const FileLineEntry& entry, bool upperCaseNames, uint8_t& isDirLike, std::string& text) {
  if (IsDriveEntry(entry)) {
    text = kit::FilePart(entry.name) + ":";
    isDirLike = 1;
  } else if (IsDirectoryEntry(entry)) {
    text = std::string(entry.name);
    isDirLike = 1;
  } else {
    text = ApplyFileCase(NameDotExt(entry.name), entry.attr, upperCaseNames);
    isDirLike = 0;
  }
}

void FullFileLine(const FileLineEntry& entry, bool upperCaseNames, uint8_t& isDirLike, std::string& text) {
  if (IsDriveEntry(entry)) {
    text = kit::FilePart(entry.name) + ":" + kDirMark + " Disk Drive";
    isDirLike = 1;
  } else if (IsDirectoryEntry(entry)) {
    text = kit::PadRight(kit::FilePart(entry.name), 12) + kDirMark + " Directory created" + " " +
           common::DateTimeText(entry.time, true);
    isDirLike = 1;
  } else {
    // The case rule leaves the size alone: a unit letter stays K or M.
    text = ApplyFileCase(NameDotExt(entry.name), entry.attr, upperCaseNames) + " " + common::SizeText(entry.size) +
           "   " +
           ApplyFileCase(common::AttrText(entry.attr) + "  " + common::DateTimeText(entry.time, true), entry.attr,
                         upperCaseNames);
    isDirLike = 0;
  }
}

}  // namespace kvn
