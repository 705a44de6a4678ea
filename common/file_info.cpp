#include "common/file_info.h"

#include "kit/calendar.h"
#include "kit/paths.h"
#include "kit/picture.h"
#include "kit/strings.h"
#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"

namespace common {

namespace {
struct Clock {
  std::string date, time, half;  // mm-dd-yyyy, hh:mm:ss, AM or PM
};

Clock ClockOf(pc::DosStamp s) {
  unsigned hour = s.hour();
  unsigned shown = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
  Clock c;
  c.date = TwoDigits(uint16_t(s.month())) + "-" + TwoDigits(uint16_t(s.day())) + "-" + TwoDigits(uint16_t(s.year()));
  c.time = TwoDigits(uint16_t(shown)) + ":" + TwoDigits(uint16_t(s.minute())) + ":" + TwoDigits(uint16_t(s.second()));
  c.half = hour < 12 ? "AM" : "PM";
  return c;
}

std::string DayOf(pc::DosStamp s) { return kit::DayName(kit::DayOfWeek(int(s.year()), int(s.month()), int(s.day()))); }

// The stamp of an open file, read through a handle that asks for reading
// only: that opens read-only, hidden and system files as they are, so no
// attribute is ever touched. The entry's own stamp stands in when the file
// cannot be opened at all.
uint32_t FileStamp(std::string_view path, uint32_t entryStamp) {
  uint16_t handle = 0;
  if (pc::OpenFile(path, pc::kOpenRead | pc::kShareDenyNone, handle) != pc::kDosOk) {
    pc::DosError();  // nothing to report: the line stands without it
    return entryStamp;
  }
  uint32_t stamp = entryStamp;
  if (pc::GetFileTime(handle, stamp) != pc::kDosOk) stamp = entryStamp;
  pc::CloseFile(handle);
  pc::DosError();
  return stamp;
}
}  // namespace

std::string TwoDigits(uint16_t n) {
  std::string s = std::to_string(n);
  return n < 10 ? "0" + s : s;
}

std::string AttrText(uint8_t attr) {
  pc::FileAttr a(attr);
  std::string s;
  s += a.ReadOnly() ? 'R' : '.';
  s += a.Hidden() ? 'H' : '.';
  s += a.System() ? 'S' : '.';
  s += a.Archive() ? 'A' : '.';
  return s;
}

std::string DateTimeText(uint32_t packed, bool withDay) {
  pc::DosStamp s(packed);
  Clock c = ClockOf(s);
  std::string text = c.date + " " + c.time + " " + c.half + " ";
  if (withDay) text += DayOf(s);
  return text;
}

std::string FileInfoLine(std::string_view path, bool withDay) {
  pc::SearchRec rec;
  if (pc::FindFirst(path, pc::FileAttr::kAnyFile, rec) != pc::kDosOk) {
    pc::DosError();
    return {};
  }
  pc::FindClose(rec);
  uint8_t attr = rec.attr;
  uint32_t stamp = rec.time;
  if (!pc::FileAttr(rec.attr).Directory()) {
    if (pc::GetFileAttr(path, attr) != pc::kDosOk) attr = rec.attr;
    stamp = FileStamp(path, rec.time);
  }
  pc::DosError();
  return FileInfoLineOf(rec.name, attr, rec.size, stamp, withDay);
}

std::string FileInfoLineOf(std::string_view shortName, uint8_t attr, uint64_t size, uint32_t stamp, bool withDay) {
  std::string line = kit::PadRight(kit::NamePart(shortName), 8);
  if (pc::FileAttr(attr).Directory()) {
    line += " \x11 Directory created   ";
  } else {
    line += "." + kit::PadRight(kit::ExtPart(shortName), 3) + " " + SizeText(size) + "   " + AttrText(attr) + "  ";
  }
  pc::DosStamp s(stamp);
  Clock c = ClockOf(s);
  line += c.date + " " + c.time + " " + c.half;
  if (withDay) line += " " + DayOf(s);
  return line;
}

// A file or disk of today holds more bytes than the picture has digits.
std::string SizeText(uint64_t bytes) {
  constexpr uint64_t kMostBytes = 999'999'999, kMostUnits = 99'999'999;
  constexpr std::string_view kUnitPicture = "##,###,###";
  if (bytes <= kMostBytes) return kit::FormatPicture(bytes, "###,###,###");
  if (bytes / 1024 <= kMostUnits) return kit::FormatPicture(bytes / 1024, kUnitPicture) + "K";
  return kit::FormatPicture(bytes / (1024 * 1024), kUnitPicture) + "M";
}

bool IsProgramFile(std::string_view name) {
  std::string ext = kit::UpperCase(kit::ExtPart(name));
  return ext == "EXE" || ext == "COM";
}

}  // namespace common
