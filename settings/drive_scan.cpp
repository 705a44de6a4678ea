#include "settings/drive_scan.h"

#include <string>

#include "kit/screen.h"
#include "pc/dos/attr.h"
#include "pc/dos/errors.h"
#include "pc/dos/find.h"

namespace kvn {
namespace {

constexpr int kMarkColumn = 24;
constexpr uint8_t kMarkAttr = 0x0F;

void Mark(uint8_t ch) { kit::FillCells(kit::ScreenHeight(), kMarkColumn, 1, ch, kMarkAttr); }

void Visit(const std::string& dir, int32_t& count) {
  const std::string prefix = dir == "\\" ? dir : dir + "\\";
  pc::SearchRec rec;
  // Any error ends the search, not only 2 and 18: a directory too deep for
  // DOS (error 3) simply has nothing below it.
  uint16_t error = pc::FindFirst(prefix + "*.*", pc::FileAttr::kDirectory, rec, pc::SearchNeeds::DirectoryNames);
  while (error == pc::kDosOk) {
    if (pc::FileAttr(rec.attr).Directory() && !rec.name.empty() && rec.name[0] != '.') Visit(prefix + rec.name, count);
    Mark(0xDB);
    error = pc::FindNext(rec);
    Mark(0xFE);
  }
  pc::DosError();
  ++count;
}

}  // namespace

int32_t CountDirectories(std::string_view root) {
  std::string r(root);
  size_t slash = r.rfind('\\');
  std::string start = slash == std::string::npos ? r : r.substr(0, slash);
  if (start.empty()) start.push_back('\\');
  int32_t count = -1;
  Visit(start, count);
  return count;
}

}  // namespace kvn
