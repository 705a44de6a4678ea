// Fuzz target: the mapping of stored member names to the names the
// archivers make below the target (8.3 names, or host names through the
// long-name services), the ZIP name encodings, and the names as the PC's
// screen shows them. Input: one byte of flags (bit 0: the 8.3 rules, bits
// 1-2: which system made the ZIP member, bit 3: the UTF-8 flag), then the
// stored name.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include <zip.h>

#include "programs/archivers/dos_io.h"
#include "programs/archivers/members.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using namespace pc::archivers;

bool Valid83(std::string_view part) {
  size_t dot = part.find('.');
  std::string_view name = part.substr(0, dot), ext = dot == std::string_view::npos ? "" : part.substr(dot + 1);
  if (name.empty() || name.size() > 8 || ext.size() > 3 || ext.find('.') != std::string_view::npos) return false;
  for (unsigned char c : part) {
    if (c == '.') continue;
    if (c < 0x20 || c == 0x7F || (c >= 'a' && c <= 'z')) return false;
    if (std::string_view("\"*+,/:;<=>?[\\]| ").find(char(c)) != std::string_view::npos) return false;
  }
  return true;
}

void CheckPath(std::string_view member, NameRules rules) {
  std::string why, path = SafeMemberPath(member, rules, why);
  FUZZ_CHECK(path.empty() != why.empty());
  // A name that starts with a drive is refused.
  if (member.size() >= 2 && member[1] == ':' && std::isalpha(static_cast<unsigned char>(member[0])))
    FUZZ_CHECK(path.empty());
  if (path.empty()) return;
  // Relative, below the target (a part such as "a:" further on is a host
  // name like any other), no part that climbs or names a device; the 8.3
  // rules make 8.3 names.
  FUZZ_CHECK(path.front() != '\\' && path.back() != '\\');
  FUZZ_CHECK(path.find('/') == std::string::npos);
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find('\\', at);
    if (end == std::string::npos) end = path.size();
    std::string_view part = std::string_view(path).substr(at, end - at);
    FUZZ_CHECK(!part.empty() && part != "." && part != "..");
    FUZZ_CHECK(!IsDeviceName(part));
    if (rules == NameRules::Dos) FUZZ_CHECK(Valid83(part));
    else FUZZ_CHECK(part.size() <= 255 && part.find('\0') == std::string_view::npos);
    at = end + 1;
  }
  // The step changes nothing a second time.
  std::string again = SafeMemberPath(path, rules, why);
  FUZZ_CHECK(again == path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);
  const NameRules rules = flags & 1 ? NameRules::Dos : NameRules::Long;
  static constexpr uint8_t kSystems[] = {ZIP_OPSYS_DOS, ZIP_OPSYS_UNIX, ZIP_OPSYS_OS_2, ZIP_OPSYS_VFAT};
  const uint8_t madeBy = kSystems[(flags >> 1) & 3];
  const bool flagged = flags & 8;

  CheckPath(raw, rules);

  // The name as the library reads it by the format: CP437 made UTF-8 where
  // the flag is missing.
  const std::string utf8 = Cp437NameToUtf8(raw);
  FUZZ_CHECK(IsUtf8(utf8) && utf8.size() >= raw.size());
  const std::string host = ZipHostName(raw, flagged ? std::string(raw) : utf8, madeBy);
  const bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (flagged || ascii) FUZZ_CHECK(host == raw);
  if (!flagged && (madeBy == ZIP_OPSYS_DOS || madeBy == ZIP_OPSYS_OS_2)) FUZZ_CHECK(IsUtf8(host));
  CheckPath(host, NameRules::Long);

  // What a line shows: one character of CP437 for each of UTF-8, no
  // control byte that could move the screen.
  const std::string shown = Shown(host);
  for (unsigned char c : shown) FUZZ_CHECK(c >= 0x20 && c != 0x7F);
  if (IsUtf8(host)) {
    size_t chars = 0;
    for (unsigned char c : host) chars += (c & 0xC0) != 0x80;
    FUZZ_CHECK(shown.size() == chars);
  } else {
    FUZZ_CHECK(shown.size() == host.size());
  }
  return 0;
}
