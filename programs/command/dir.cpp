/*
 * Lists a directory in DOS's format, either one line per entry or in wide rows of five. DirCommand
 * splits its arguments into /W and a path, and Target turns the path into a search pattern plus
 * the full directory name for the heading. The drive letter is taken from that full name, so
 * Target must run before the drive check. FindFirst and FindNext then supply the entries, which go
 * through DirLine or WideCell to the writer while the totals are gathered for the last two lines.
 */
#include "programs/command/dir.h"

#include <cstdio>
#include <string>
#include <vector>

#include "pc/dos/attr.h"
#include "pc/dos/dirs.h"
#include "pc/dos/disk.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/dos/paths.h"
#include "pc/machine/ascii_case.h"
#include "programs/command/output.h"

namespace pc::command {

// Command words and DOS names compare in upper case, ASCII letters only.

namespace {

void SplitName(const std::string& name, std::string& base, std::string& ext) {
  size_t dot = name.find('.');
  if (name == "." || name == ".." || dot == std::string::npos) {
    base = name;
    ext.clear();
  } else {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
}

std::string Pad(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string RightAlign(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// The directory and the pattern DIR lists: a directory named alone lists
// all of it; "C:" and "SUB\" likewise.
void Target(std::string_view arg, std::string& pattern, std::string& dirPath) {
  std::string path(arg);
  uint8_t attr = 0;
  // "." and ".." name directories even where DOS has no attributes for
  // them, as in a root.
  auto dotName = [&] {
    size_t cut = path.find_last_of("\\/:");
    std::string_view tail = cut == std::string::npos ? std::string_view(path) : std::string_view(path).substr(cut + 1);
    return tail == "." || tail == "..";
  };
  if (path.empty()) {
    pattern = "*.*";
  } else if (char last = path.back(); last == '\\' || last == '/' || last == ':') {
    pattern = path + "*.*";
  } else if (dotName() || (path.find_first_of("*?") == std::string::npos && GetFileAttr(path, attr) == kDosOk &&
                           FileAttr(attr).Directory())) {
    pattern = path + "\\*.*";
  } else {
    pattern = path;
  }
  // The heading's directory is what precedes the pattern: "*.TXT" gives "" and so ".", "C:*.*"
  // gives "C:.", and "SUB\*.*" gives "SUB" once its backslash is dropped. A root such as "C:\"
  // keeps its backslash, as "C:" would mean the drive's current directory.
  size_t cut = pattern.find_last_of("\\/:");
  std::string dir = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
  if (dir.empty() || dir.back() == ':') dir += '.';
  bool root = dir == "\\" || (dir.size() == 3 && dir[1] == ':' && dir[2] == '\\');
  if (!root && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  // If the path cannot be resolved, the upper-cased text still lets DirCommand read a drive letter
  // from it.
  if (FullDosPath(dir, dirPath) != kDosOk) dirPath = UpperAscii(dir);
}

}  // namespace

std::string DirLine(const DirEntryLine& entry) {
  std::string base, ext;
  SplitName(entry.name, base, ext);
  std::string line = Pad(base, 8) + " " + Pad(ext, 3);
  // Both forms are 14 characters wide, so the date starts in the same column for files and
  // directories.
  line += entry.directory ? std::string(" <DIR>        ") : RightAlign(WithSeparators(entry.size), 14);
  // Year since 1980, month and day take 7, 4 and 5 bits; hour and minute take 5 and 6, and the low
  // five bits of the time are not shown. Date 0x1CBF is 14, 5, 31 and prints as 05-31-94.
  unsigned date = entry.stamp >> 16, time = entry.stamp & 0xFFFF;
  unsigned hour = time >> 11, minute = (time >> 5) & 63;
  char buf[32];
  std::snprintf(buf, sizeof buf, " %02u-%02u-%02u  %2u:%02u%c", (date >> 5) & 15, date & 31, ((date >> 9) + 80) % 100,
                hour % 12 == 0 ? 12 : hour % 12, minute, hour < 12 ? 'a' : 'p');
  return line + buf;
}

std::string WideCell(const DirEntryLine& entry) {
  return Pad(entry.directory ? "[" + entry.name + "]" : entry.name, 16);
}

bool DirCommand(std::string_view args, const Writer& out) {
  bool wide = false;
  std::string path;
  size_t at = 0;
  while (at < args.size()) {
    while (at < args.size() && (args[at] == ' ' || args[at] == '\t')) ++at;
    size_t start = at;
    // Stepping over a leading slash keeps the next loop from stopping on it at once, which would
    // never advance. A slash inside a word ends it, so "SUB/W" is "SUB" and "/W".
    if (at < args.size() && args[at] == '/') ++at;
    while (at < args.size() && args[at] != ' ' && args[at] != '\t' && args[at] != '/') ++at;
    std::string word = UpperAscii(args.substr(start, at - start));
    if (word.empty()) continue;
    if (word == "/W") wide = true;
    else if (word[0] != '/' && path.empty()) path = word;
  }
  std::string pattern, dirPath;
  Target(path, pattern, dirPath);
  // Drives count from 1, so C is 3; 0 marks a path without a drive letter and keeps DriveReady
  // from being called.
  uint8_t drive = dirPath.size() >= 2 && dirPath[1] == ':' ? uint8_t(dirPath[0] - 'A' + 1) : 0;
  if (drive == 0 || !DriveReady(char(dirPath[0]))) {
    out("Invalid drive specification\r\n");
    return false;
  }

  std::string label;
  out("\r\n");
  if (GetVolumeLabel(drive, label) == kDosOk && !label.empty())
    out(" Volume in drive " + std::string(1, dirPath[0]) + " is " + label + "\r\n");
  else out(" Volume in drive " + std::string(1, dirPath[0]) + " has no label\r\n");
  out(" Directory of " + dirPath + "\r\n\r\n");

  SearchRec rec;
  // The directory bit adds subdirectories to the ordinary files; hidden entries still stay out.
  uint16_t rc = FindFirst(pattern, FileAttr::kDirectory, rec);
  if (rc != kDosOk) {
    out("File not found\r\n");
    return false;
  }
  uint32_t files = 0;
  uint64_t bytes = 0;
  std::string row;
  int column = 0;
  for (; rc == kDosOk; rc = FindNext(rec)) {
    DirEntryLine entry{rec.name, FileAttr(rec.attr).Directory(), rec.size, rec.time};
    // Directories count as files here, "." and ".." too, but add no bytes.
    ++files;
    if (!entry.directory) bytes += entry.size;
    if (wide) {
      row += WideCell(entry);
      if (++column == 5) {
        out(row + "\r\n");
        row.clear();
        column = 0;
      }
    } else {
      out(DirLine(entry) + "\r\n");
    }
  }
  if (!row.empty()) out(row + "\r\n");
  // The totals are unsigned 32-bit on DOS: a large folder saturates rather
  // than showing a small wrong sum.
  uint32_t shown = bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(bytes);
  out(RightAlign(std::to_string(files), 9) + " file(s)" + RightAlign(WithSeparators(shown), 15) + " bytes\r\n");
  int64_t free = DiskFree(drive);
  out(RightAlign(WithSeparators(free < 0 ? 0 : uint64_t(free)), 32) + " bytes free\r\n");
  return true;
}

}  // namespace pc::command
