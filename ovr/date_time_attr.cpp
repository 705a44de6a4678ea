/*
 * Shows, edits and sets the date, time and four attributes of files. A change travels as one text
 * of three fields: FieldsText writes it from a DOS stamp and attribute bits, and ParseFields
 * checks it and turns it back. AskDateTimeAttr has that text edited, starting from one file's
 * values, and ChangeDateTimeAttr takes the result to the marked files through ApplyDateTimeAttr,
 * which parses it again for each. An empty text means no change. When a step of a change fails,
 * the step before it is put back where possible, and the message tells what the file has
 * afterwards.
 */
#include "ovr/date_time_attr.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/ask_yes_no.h"
#include "common/bottom_rows.h"
#include "common/flush_keyboard.h"
#include "common/prompt_line.h"
#include "kit/host_names.h"
#include "kit/input.h"
#include "kit/keys.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "ovr/file_transfer.h"
#include "ovr/rename_entry.h"
#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/video/video.h"
#include "settings/info_panel.h"
#include "settings/panes.h"

namespace kvn::ovr {

namespace {

constexpr uint8_t kChangeable =
    pc::FileAttr::kReadOnly | pc::FileAttr::kHidden | pc::FileAttr::kSystem | pc::FileAttr::kArchive;
// Runs in step with kBits: a letter's place in the text is also the index of its bit.
constexpr char kLetters[4] = {'R', 'H', 'S', 'A'};
constexpr uint8_t kBits[4] = {pc::FileAttr::kReadOnly, pc::FileAttr::kHidden, pc::FileAttr::kSystem,
                              pc::FileAttr::kArchive};
constexpr uint8_t kHintAttr = 0xE0;
constexpr uint8_t kWaitAttr = 0xF1;
constexpr int kFieldsLength = 24;  // mm-dd-yyyy hh:mm:ss RHSA
constexpr size_t kMaxName = 79;

std::string DateText(uint16_t date) {
  // A DOS stamp holds the date in its upper 16 bits and the time in the lower, so a date alone is
  // shifted up first.
  const pc::DosStamp s(uint32_t(date) << 16);
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%04u", s.month(), s.day(), s.year());
  return text;
}

std::string TimeText(uint16_t time) {
  const pc::DosStamp s(time);
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", s.hour(), s.minute(), s.second());
  return text;
}

// Digits separated by `sep`: "12-24-2026" into 12, 24, 2026.
bool Numbers(std::string_view text, char sep, unsigned (&out)[3], const size_t (&widths)[3]) {
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    // The last part runs to the end of the text, so a separator too many falls into it and fails
    // as a non-digit: 1-2-3-4 leaves 3-4 as the third part.
    size_t end = i < 2 ? text.find(sep, at) : text.size();
    if (end == std::string_view::npos) return false;
    std::string_view part = text.substr(at, end - at);
    // The widths also bound the values: four digits give at most 9999 and two at most 99, so the
    // callers' casts to 16 and 8 bits lose nothing.
    if (part.empty() || part.size() > widths[i]) return false;
    unsigned v = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + unsigned(c - '0');
    }
    out[i] = v;
    at = end + 1;
  }
  return true;
}

bool ParseDate(std::string_view text, uint16_t& date) {
  unsigned v[3];
  if (!Numbers(text, '-', v, {2, 2, 4})) return false;
  pc::DosDateTime dt{.year = uint16_t(v[2]), .month = uint8_t(v[0]), .day = uint8_t(v[1])};
  if (v[0] > 12 || v[1] > 31 || !pc::ValidDosDateTime(dt)) return false;
  // Years count from 1980: 12-24-2026 packs as 46 * 512 + 12 * 32 + 24 = 23960.
  date = uint16_t(pc::PackDosTime(dt) >> 16);
  return true;
}

bool ParseTime(std::string_view text, uint16_t& time) {
  unsigned v[3];
  if (!Numbers(text, ':', v, {2, 2, 2})) return false;
  // DOS keeps time in steps of two seconds, so an odd second goes down by one: 13:45:31 becomes
  // 13:45:30. Without this the wanted stamp could never equal the one read from the file.
  pc::DosDateTime dt{.hour = uint8_t(v[0]), .minute = uint8_t(v[1]), .second = uint8_t(v[2] & ~1u)};
  if (v[0] > 23 || v[1] > 59 || v[2] > 59 || !pc::ValidDosDateTime(dt)) return false;
  time = uint16_t(pc::PackDosTime(dt));
  return true;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

void Failure(std::string_view name, std::string_view why) {
  pc::Bell();
  common::BlankBottomRows();
  std::string text = " " + std::string(name) + ": " + std::string(why) + " ";
  // A full path may be too long for the 80 columns of the row; the bare name then stands for it.
  if (text.size() > 80) text = " " + kit::FilePart(name) + ": " + std::string(why) + " ";
  common::ShowFailureAndWait(text);
  common::BlankBottomRows();
}

// The stamp and attributes of a file; the DOS error, or 0.
uint16_t ReadFacts(std::string_view name, uint32_t& stamp, uint8_t& attr) {
  uint16_t err = pc::GetFileAttr(name, attr);
  // Directories and volume labels are refused here with an error that AskDateTimeAttr words as NOT
  // A FILE.
  if (err == 0 && (attr & (pc::FileAttr::kDirectory | pc::FileAttr::kVolume))) err = pc::kAccessDenied;
  uint16_t h = 0;
  // DOS gives a file's time only through an open handle.
  if (err == 0) err = pc::OpenFile(name, pc::kOpenRead, h);
  if (err == 0) {
    err = pc::GetFileTime(h, stamp);
    pc::CloseFile(h);
  }
  return err;
}

}  // namespace

std::string FieldsText(uint32_t stamp, uint8_t attr) {
  std::string letters;
  for (int i = 0; i < 4; ++i) letters += (attr & kBits[i]) ? kLetters[i] : '.';
  return DateText(uint16_t(stamp >> 16)) + " " + TimeText(uint16_t(stamp)) + " " + letters;
}

// Writes stamp and attr only when all three fields pass; otherwise why holds the message. Each
// attribute letter counts only in its own place, in either case, and a dot or dash there means
// off: r--a is read-only and archive, while a... is refused.
bool ParseFields(std::string_view text, uint32_t& stamp, uint8_t& attr, std::string& why) {
  const std::vector<std::string> words = Words(text);
  if (words.size() != 3) {
    why = "GIVE DATE, TIME AND ATTRIBUTES: MM-DD-YYYY HH:MM:SS RHSA";
    return false;
  }
  uint16_t date = 0, time = 0;
  if (!ParseDate(words[0], date)) {
    why = words[0] + " IS NOT A DATE";
    return false;
  }
  if (!ParseTime(words[1], time)) {
    why = words[1] + " IS NOT A TIME";
    return false;
  }
  if (words[2].size() != 4) {
    why = "ATTRIBUTES ARE FOUR PLACES: R, H, S, A OR A DOT";
    return false;
  }
  uint8_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    char c = kit::UpCase(words[2][size_t(i)]);
    if (c == kLetters[i]) {
      bits |= kBits[i];
    } else if (c != '.' && c != '-') {
      why = "ATTRIBUTES ARE FOUR PLACES: R, H, S, A OR A DOT";
      return false;
    }
  }
  stamp = (uint32_t(date) << 16) | time;
  attr = bits;
  return true;
}

// Leaves changeSpec empty when the file cannot be read or the prompt is given up, which the
// callers take as no change.
void AskDateTimeAttr(std::string_view fullName, std::string& changeSpec, uint8_t apply) {
  changeSpec.clear();
  const std::string name = kit::CutTo(fullName, kMaxName);
  uint32_t stamp = 0;
  uint8_t attr = 0;
  // Looking at the file may set the DOS error, so the pending one is kept and put back afterwards.
  const uint16_t pending = pc::PeekDosError();
  uint16_t err = ReadFacts(name, stamp, attr);
  pc::SetDosError(pending);
  if (err != 0) {
    Failure(name, err == pc::kAccessDenied ? "NOT A FILE" : DosErrorText(err));
    return;
  }
  const int h = kit::ScreenHeight();
  // Set before the loop, so that a refused entry comes back as it was typed, ready to be
  // corrected.
  std::string text = FieldsText(stamp, attr);
  for (;;) {
    common::BlankBottomRows();
    kit::WriteAt(" " + kit::FilePart(name) + "   date mm-dd-yyyy  time hh:mm:ss  attributes RHSA (. = off) ", h - 1, 1,
                 kHintAttr);
    bool accepted = false;
    common::PromptLine(" New date, time, attributes: ", text, h, 1, kFieldsLength, kFieldsLength + 1, accepted);
    common::BlankBottomRows();
    if (!accepted) return;
    uint32_t newStamp = 0;
    uint8_t newAttr = 0;
    std::string why;
    // What was typed, all of it: the values every file is to have.
    if (ParseFields(text, newStamp, newAttr, why)) {
      // Written anew from the parsed values, which gives the text one form: 1-2-2026 9:5:7 r---
      // becomes 01-02-2026 09:05:06 R...
      changeSpec = FieldsText(newStamp, newAttr);
      break;
    }
    Failure(text, why);
  }
  if (apply == 1 && !changeSpec.empty()) ApplyDateTimeAttr(name, changeSpec, 0);
}

void ApplyDateTimeAttr(std::string_view fullName, std::string_view changeSpec, uint8_t askEach) {
  const std::string name = kit::CutTo(fullName, kMaxName);
  if (changeSpec.empty()) return;
  uint32_t wantedStamp = 0;
  uint8_t wantedAttr = 0;
  std::string why;
  if (!ParseFields(changeSpec, wantedStamp, wantedAttr, why)) {
    Failure(name, "NOT A CHANGE: " + std::string(changeSpec));
    return;
  }
  if (askEach == 1) {
    bool escaped = false;
    bool yes = common::AskYesNo(escaped, " Change " + kit::FilePart(name) + ": " + std::string(changeSpec) + " ?");
    kit::FullScreenWindow();
    if (!yes) return;
  }
  const uint16_t pending = pc::PeekDosError();
  uint32_t stamp = 0;
  uint8_t attr = 0;
  uint16_t err = ReadFacts(name, stamp, attr);
  const bool looked = err == 0;  // no step was made before
  // Only the four changeable bits are compared and put back; another bit in the byte would make
  // equal settings look different.
  const uint8_t had = attr & kChangeable;
  // The attributes first: the host refuses them more often (an attribute it
  // cannot keep), and they can be put back exactly, a time to the second
  // only. What a failed step leaves is put back, so the file has all of the
  // new values or none.
  bool attrChanged = false;
  if (err == 0 && wantedAttr != had) {
    err = pc::SetFileAttr(name, wantedAttr);
    attrChanged = err == 0;
  }
  if (err == 0 && wantedStamp != stamp) {
    uint16_t h = 0;
    // Opened for reading, which works even when the step above has just made the file read-only;
    // opening for writing would be refused.
    err = pc::OpenFile(name, pc::kOpenRead, h);
    if (err == 0) {
      err = pc::SetFileTime(h, wantedStamp);
      pc::CloseFile(h);
    }
  }
  if (err != 0 && attrChanged) pc::SetFileAttr(name, had);
  if (err == 0) {
    pc::SetDosError(pending);
    return;
  }
  // What the file has now, looked at again: the message says exactly that
  // (a step that failed, and a way back that failed too, can leave any
  // part of it made).
  uint32_t nowStamp = 0;
  uint8_t nowAttr = 0;
  const bool known = looked && ReadFacts(name, nowStamp, nowAttr) == 0;
  nowAttr &= kChangeable;
  // Put back only after the second look, which may set the error again.
  pc::SetDosError(pending);
  std::string what;
  if (!looked) {
    what = "NOT CHANGED: ";
  } else if (!known) {
    what = "MAYBE PARTLY CHANGED: ";
  } else if (nowStamp == stamp && nowAttr == had) {
    what = "NOT CHANGED: ";
  } else if (nowStamp == stamp && nowAttr == wantedAttr) {
    // The date and time step failed, and so did putting the old attributes back.
    what = "ATTRIBUTES CHANGED, DATE AND TIME NOT: ";
  } else {
    what = "PARTLY CHANGED, NOW " + FieldsText(nowStamp, nowAttr) + ": ";
  }
  Failure(name, what + DosErrorText(err));
}

// Returns true once the run over the marked files has begun, even if Esc cuts it short, and false
// when it ends before that. With onlyAsk not 0 the question is put but no file is changed.
bool ChangeDateTimeAttr(uint8_t onlyAsk) {
  FilePaneList* file = FilePane();
  if (!file) return false;
  kit::HideMouse();
  kit::ShowMouse();
  std::string change;
  if (onlyAsk == 0) {
    if (file->Current() == 0) return false;
    // The values start from the file under the bar; with the bar on a drive
    // or a directory (after a select by mask it stays at the top), from the
    // first marked file.
    uint16_t from = file->Current();
    const kit::DirEntry current = file->Entry(from);
    if (current.IsDrive() || current.IsDirectory()) {
      for (uint16_t i = 1; i <= file->ItemCount(); ++i)
        if (file->Marked(i)) {
          from = i;
          break;
        }
    }
    AskDateTimeAttr(file->FullName(from), change, 0);
    // Esc: nothing to ask about.
    if (change.empty()) return false;
  }
  const int h = kit::ScreenHeight();
  kit::WriteAt(kit::Center("Changes will appear after all are done...", 80), h, 1, kWaitAttr);
  bool escaped = false;
  bool yes = common::AskYesNo(escaped, " Auto change Date, Time & Attr ? " + change);
  kit::FullScreenWindow();
  common::BlankBottomRows();
  if (escaped) return false;
  // No does not give up the change: it has each file asked about singly. Esc has already returned
  // above.
  const uint8_t askEach = yes ? 0 : 1;
  common::FlushKeyboard();
  if (onlyAsk != 0 || file->MarkedCount() == 0 || change.empty()) return false;
  // Finds the next marked item after the given one. With items 2 and 5 marked out of 6, next(0) is
  // 2, next(2) is 5 and next(5) is 7, which ends the loop below.
  auto next = [file](uint16_t after) {
    for (uint16_t i = uint16_t(after + 1); i <= file->ItemCount() && i != 0; ++i)
      if (file->Marked(i)) return i;
    return uint16_t(file->ItemCount() + 1);
  };
  // Each marked file as it is now, to be reached as that file whatever
  // becomes of the others' names meanwhile.
  const MarkedFiles marked(*file);
  uint16_t i = next(0);
  file->Redraw();
  while (i <= file->ItemCount()) {
    if (kit::KeyOrButtonPressed()) {
      uint16_t key = kit::ReadKeyOrButton();
      if (kit::key::IsMouseCode(key)) kit::WaitForButtonRelease();
      // Keys are looked at between files only, so a file's change is never cut in two by Esc.
      if (key == kit::key::kEsc) break;
    }
    file->SetCurrent(i);
    ShowItemInfo();
    std::string name;
    if (marked.Reach(kit::CutTo(file->FullName(i), kMaxName), "NOT CHANGED", name))
      ApplyDateTimeAttr(name, change, askEach);
    // The mark goes whether the change was made, declined or failed, so the marks left after Esc
    // are those of the files not yet reached.
    file->SetMarked(i, false);
    i = next(i);
    file->Redraw();
  }
  return true;
}

}  // namespace kvn::ovr
