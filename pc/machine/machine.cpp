/*
 * Reads the description of a PC from named variables and keeps the state of the one that runs.
 * Values come through a lookup callback, so the process environment is just one possible source.
 * They are checked into a local description, which reaches the caller when nothing failed; the
 * drive helpers explain a refusal in `why`, which becomes part of the one error message. Parsing
 * does not touch the running PC: that is a single record of machine, console and shutdown
 * function, filled through the internal functions.
 */
#include "pc/machine/machine.h"

#include "pc/internal/machine/active_console.h"
#include "pc/internal/machine/power.h"
#include "pc/machine/ascii_case.h"

#include <cstdlib>
#include <string>

namespace pc {
namespace {

using internal::LowerAscii;
using internal::UpperAscii;

// The result is a view into the caller's text, so it lives no longer than that text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Decimal digits only: a sign, a blank or a unit letter is a mistake worth
// refusing rather than reading half of.
bool ParseUnsigned(std::string_view s, uint64_t limit, uint64_t& out) {
  // UINT64_MAX has 20 digits, so a longer text is refused, leading zeros included.
  if (s.empty() || s.size() > 20) return false;
  uint64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    uint64_t digit = uint64_t(c - '0');
    // Tested before multiplying, so `value` can neither pass the limit nor overflow. With limit
    // 640 and value 64, a digit 0 passes (640 / 10 = 64) and a digit 1 does not (639 / 10 = 63).
    // The limit must be at least 9, or the subtraction would wrap.
    if (value > (limit - digit) / 10) return false;
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

// A control character of a value is written as \xNN in a message, so that
// the message stays one line and the terminal shows it as it stands.
std::string Printable(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : s) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 names, pass unchanged; ESC becomes \x1B.
    uint8_t b = uint8_t(c);
    if (b >= 0x20 && b != 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

// Takes trailing slashes off, "/a//" giving "/a", but leaves the root as "/".
std::string NormaliseDir(std::string_view dir) {
  std::string out(dir);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// clang-format off
// type= word        drive type
constexpr struct { std::string_view word; DriveType type; } kDriveTypes[] = {
  {"fixed",      DriveType::Fixed},
  {"ram",        DriveType::Ram},
  {"network",    DriveType::Network},
  {"cdrom",      DriveType::Cdrom},
  {"floppy360",  DriveType::Floppy360},
  {"floppy720",  DriveType::Floppy720},
  {"floppy1200", DriveType::Floppy1200},
  {"floppy1440", DriveType::Floppy1440},
  {"floppy",     DriveType::Floppy},
};
// DOSDISPLAY word   class
constexpr struct { std::string_view word; DisplayClass display; } kDisplays[] = {
  {"mono", DisplayClass::Mono},
  {"cga",  DisplayClass::Cga},
  {"mcga", DisplayClass::Mcga},
  {"ega",  DisplayClass::Ega},
  {"vga",  DisplayClass::Vga},
};
// clang-format on

// What DOS refuses in a volume label, as in a file name; a blank is allowed.
constexpr std::string_view kLabelForbidden = "*?\"/\\|.,;:+=[]<>";

// Puts one option, the text between two commas, into `drive`. On false `why` holds the reason
// without the drive letter, which the caller puts in front.
bool ParseDriveOption(std::string_view option, DriveSpec& drive, std::string& why) {
  size_t eq = option.find('=');
  std::string key = LowerAscii(Trim(option.substr(0, eq)));
  std::string_view value = eq == std::string_view::npos ? std::string_view() : Trim(option.substr(eq + 1));
  // A bare word: "readonly=1" does not match here and ends as an unknown option.
  if (key == "readonly" && eq == std::string_view::npos) {
    drive.readOnly = true;
    return true;
  }
  if (eq == std::string_view::npos) {
    why = "unknown option \"" + std::string(option) + "\"";
    return false;
  }
  if (key == "label") {
    if (value.size() > 11) {
      why = "label \"" + std::string(value) + "\" is longer than 11 characters";
      return false;
    }
    for (char c : value) {
      if (uint8_t(c) < 0x20 || uint8_t(c) > 0x7E) {
        why = "label \"" + std::string(value) + "\" holds a character DOS cannot show";
        return false;
      }
      if (kLabelForbidden.find(c) != std::string_view::npos) {
        why = "label \"" + std::string(value) + "\" holds " + c + ", which a DOS volume label cannot (none of " +
              std::string(kLabelForbidden) + ")";
        return false;
      }
    }
    drive.label = value;
    return true;
  }
  if (key == "type") {
    std::string word = LowerAscii(value);
    // Seven characters are "subst:" and one letter; any other length falls through to the unknown
    // type message. Whether the letter names a drive is checked once the whole list is read, since
    // that drive may come later.
    if (word.size() == 7 && word.starts_with("subst:")) {
      char target = UpperAscii(word[6]);
      if (target < 'A' || target > 'Z') {
        why = "subst: needs a drive letter";
        return false;
      }
      drive.type = DriveType::Subst;
      drive.substOf = target;
      return true;
    }
    for (const auto& t : kDriveTypes) {
      if (t.word == word) {
        drive.type = t.type;
        return true;
      }
    }
    why = "unknown type \"" + std::string(value) + "\"";
    return false;
  }
  if (key == "free" || key == "size") {
    uint64_t bytes = 0;
    if (!ParseUnsigned(value, UINT64_MAX, bytes)) {
      why = key + "= \"" + std::string(value) + "\" is not a number of bytes";
      return false;
    }
    (key == "free" ? drive.freeBytes : drive.sizeBytes) = bytes;
    return true;
  }
  why = "unknown option \"" + key + "\"";
  return false;
}

// Pre: `text` is the whole value of DOSDRIVES.
bool ParseDrives(std::string_view text, std::vector<DriveSpec>& drives, std::string& why) {
  drives.clear();
  size_t start = 0;
  // The last entry sets `start` to size + 1, which ends the loop: "C=/a" has size 4, so `end` is 4
  // and `start` becomes 5.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view entry = Trim(text.substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;  // "C=/a;" and ";;" are harmless
    if (entry.size() < 2 || entry[1] != '=') {
      why = "\"" + std::string(entry) + "\" is not LETTER=/host/dir";
      return false;
    }
    DriveSpec drive;
    char letter = entry[0];
    letter = UpperAscii(letter);
    if (letter < 'A' || letter > 'Z') {
      why = "\"" + std::string(1, entry[0]) + "\" is not a drive letter";
      return false;
    }
    drive.letter = letter;
    for (const auto& other : drives) {
      if (other.letter == letter) {
        why = std::string("drive ") + letter + ": is given twice";
        return false;
      }
    }
    std::string_view rest = entry.substr(2);
    // The directory ends at the first comma; what follows is options.
    size_t comma = rest.find(',');
    std::string_view dir = Trim(rest.substr(0, comma));
    if (dir.empty() || dir.front() != '/') {
      why = std::string("drive ") + letter + ": needs an absolute host directory";
      return false;
    }
    drive.hostDir = NormaliseDir(dir);
    // `comma` is an offset into the current `rest`, so both move on together, before the empty
    // option is skipped; otherwise the loop would not end.
    while (comma != std::string_view::npos) {
      rest = rest.substr(comma + 1);
      comma = rest.find(',');
      std::string_view option = Trim(rest.substr(0, comma));
      if (option.empty()) continue;
      if (!ParseDriveOption(option, drive, why)) {
        why = std::string("drive ") + letter + ": " + why;
        return false;
      }
    }
    // Checked after the last option, since free= and size= may come in either order. Equal values
    // pass, and one given alone is not compared.
    if (drive.freeBytes && drive.sizeBytes && *drive.freeBytes > *drive.sizeBytes) {
      why = std::string("drive ") + letter + ": free=" + std::to_string(*drive.freeBytes) +
            " is more than size=" + std::to_string(*drive.sizeBytes);
      return false;
    }
    drives.push_back(std::move(drive));
  }
  if (drives.empty()) {
    why = "no drive given";
    return false;
  }
  for (const auto& drive : drives) {
    if (drive.type != DriveType::Subst) continue;
    bool found = false;
    // The drive's own letter does not count, so "C=/a,type=subst:C" is refused.
    for (const auto& other : drives) found |= other.letter == drive.substOf && other.letter != drive.letter;
    if (!found) {
      why = std::string("drive ") + drive.letter + ": subst:" + drive.substOf + " names no other drive";
      return false;
    }
  }
  return true;
}

// The dot is required, and the minor part is read as hundredths: "6.22" gives 6 and 22, "5.0"
// gives 5 and 0.
bool ParseVersion(std::string_view text, uint8_t& major, uint8_t& minor) {
  size_t dot = text.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view minorText = text.substr(dot + 1);
  uint64_t ma = 0, mi = 0;
  // Every DOS from 1.0 on is a version; whether it is enough is the
  // program's own question, asked with its own message.
  if (!ParseUnsigned(text.substr(0, dot), 99, ma) || ma < 1) return false;
  if (minorText.size() > 2 || !ParseUnsigned(minorText, 99, mi)) return false;
  // "3.3" is DOS 3.30, as DOS itself writes it.
  if (minorText.size() == 1) mi *= 10;
  major = uint8_t(ma);
  minor = uint8_t(mi);
  return true;
}

}  // namespace

// On failure `out` stays untouched and `error` names the variable, its value and the reason. A
// variable that is not set leaves the default of its field.
bool ParseMachineDescription(VariableLookup lookup, void* context, MachineDescription& out, std::string& error) {
  MachineDescription machine;
  auto fail = [&](std::string_view variable, const std::string& value, const std::string& why) {
    error = Printable(std::string(variable) + "=" + value + ": " + why);
    return false;
  };

  // Set but empty is not the same as unset: an empty DOSDRIVES fails with "no drive given".
  if (auto drives = lookup("DOSDRIVES", context)) {
    std::string why;
    if (!ParseDrives(*drives, machine.drives, why)) return fail("DOSDRIVES", *drives, why);
  } else {
    std::string home = NormaliseDir(lookup("HOME", context).value_or("/"));
    // A HOME that is empty or relative cannot be a host directory here, so the root becomes C: and
    // no D: is added.
    if (home.empty() || home.front() != '/') home = "/";
    machine.drives.push_back({.letter = 'C', .hostDir = home});
    if (home != "/") machine.drives.push_back({.letter = 'D', .hostDir = "/"});
  }

  if (auto version = lookup("DOSVERSION", context)) {
    if (!ParseVersion(Trim(*version), machine.dosMajor, machine.dosMinor))
      return fail("DOSVERSION", *version, "not a DOS version major.minor such as 6.22");
  }
  if (auto memory = lookup("DOSMEMORY", context)) {
    uint64_t kb = 0;
    // ParseUnsigned holds the upper bound, the second test the lower one.
    if (!ParseUnsigned(Trim(*memory), 640, kb) || kb < 64)
      return fail("DOSMEMORY", *memory, "not a number of KB from 64 to 640");
    machine.memoryKB = unsigned(kb);
  }
  if (auto ems = lookup("DOSEMS", context)) {
    uint64_t pages = 0;
    // 2048 pages of 16 KB: the 32 MB an EMS 4.0 manager can hand out.
    if (!ParseUnsigned(Trim(*ems), 2048, pages))
      return fail("DOSEMS", *ems, "not a number of 16 KB pages from 0 to 2048");
    machine.emsPages = unsigned(pages);
  }
  if (auto from = lookup("DOSMEMORYFROM", context)) {
    // Four hex digits, as DOS writes a segment; room for a program above it.
    std::string_view text = Trim(*from);
    uint32_t seg = 0;
    bool ok = text.size() == 4;
    for (char c : text) {
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : -1;
      if (digit < 0) ok = false;
      // A wrong digit counts as 0 and the loop runs on; `ok` already remembers the refusal.
      seg = seg * 16 + uint32_t(digit < 0 ? 0 : digit);
    }
    // A KB is 64 paragraphs of 16 bytes, so 640 KB end at segment A000h and 9FFF is the highest
    // accepted. This needs DOSMEMORY to have been read before.
    if (!ok || seg < 0x0400 || seg >= machine.memoryKB * 64)
      return fail("DOSMEMORYFROM", *from, "not a segment of four hex digits inside conventional memory");
    machine.firstMcbSeg = uint16_t(seg);
  }
  if (auto held = lookup("DOSEMSHELD", context)) {
    uint64_t pages = 0;
    if (!ParseUnsigned(Trim(*held), 2048, pages))
      return fail("DOSEMSHELD", *held, "not a number of 16 KB pages from 0 to 2048");
    machine.emsHeld = unsigned(pages);
  }
  if (auto display = lookup("DOSDISPLAY", context)) {
    std::string word = LowerAscii(Trim(*display));
    for (const auto& d : kDisplays)
      if (d.word == word) machine.display = d.display;
    // Still without a value after the search means that no word matched.
    if (!machine.display) return fail("DOSDISPLAY", *display, "not one of mono, cga, mcga, ega, vga");
  }
  if (auto mouse = lookup("DOSMOUSE", context)) {
    std::string_view word = Trim(*mouse);
    if (word == "0") machine.mouse = false;
    else if (word == "1") machine.mouse = true;
    else return fail("DOSMOUSE", *mouse, "not 0 (no mouse) or 1 (a mouse)");
  }
  // Reached when every check has passed, so the caller never sees a half-read description.
  out = std::move(machine);
  return true;
}

namespace {
std::optional<std::string> ProcessVariable(std::string_view name, void*) {
  // getenv needs a terminated string, which a view does not promise, hence the copy of the name.
  const char* value = std::getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}
}  // namespace

bool MachineDescriptionFromEnvironment(MachineDescription& out, std::string& error) {
  return ParseMachineDescription(&ProcessVariable, nullptr, out, error);
}

namespace {

struct Running {
  bool booted = false;
  MachineDescription machine;
  void (*shutdown)() = nullptr;
  Console* console = nullptr;
} running;

}  // namespace

bool Booted() { return running.booted; }
const MachineDescription& Machine() { return running.machine; }

uint16_t DosVersion() { return uint16_t(running.machine.dosMinor << 8 | running.machine.dosMajor); }

namespace internal {

void SetMachine(const MachineDescription& machine) { running.machine = machine; }

void PowerOn(void (*shutdown)()) {
  running.shutdown = shutdown;
  running.booted = true;
}

void PowerOff() {
  // A second call does nothing, so the shutdown function runs once for each PowerOn.
  if (!running.booted) return;
  // Booted() still answers true while the shutdown function runs; the flag falls after it. The
  // machine and the console stay recorded.
  if (running.shutdown) running.shutdown();
  running.booted = false;
}

Console* ActiveConsole() { return running.console; }
// Keeps the bare pointer and deletes nothing: the console must outlive its use here, or be
// replaced by null first.
void SetActiveConsole(Console* console) { running.console = console; }

}  // namespace internal

}  // namespace pc
