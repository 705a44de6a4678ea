// Fuzz target: host names turned into 8.3 names, and names DOS callers give.
// Input: one byte of flags and a collision counter, then the name.
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/internal/dos/names.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using namespace pc::dos;

// A name DOS can show and open: valid 8.3, upper case, no device.
bool ShowableDosName(const std::string& name) {
  for (char c : name)
    if (c >= 'a' && c <= 'z') return false;
  return IsValid83(name) && !IsReservedDeviceName(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t flags = data[0];
  bool exact = flags & 1, program = flags & 2, wildcards = flags & 4;
  unsigned counter = flags >> 3;
  std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string mangled = MangleName(name, exact, counter);
  FUZZ_CHECK(ShowableDosName(mangled));
  FUZZ_CHECK(mangled.size() >= 8 && mangled[6] == '~');
  FUZZ_CHECK(ShowableDosName(DosNameFor(name, program)));

  // Only the first 255 bytes are hashed.
  FUZZ_CHECK(MangleHash(name, exact) == MangleHash(name.substr(0, 255), exact));
  FUZZ_CHECK(MangleHash(name, exact) <= 0x7FFFFFFFu);

  // Upper-casing keeps the byte length (so the 255-byte cut falls on the
  // same character either way), changes nothing a second time, and the
  // case of a name does not change its mangled form.
  std::string upper = UpperUtf8(name);
  FUZZ_CHECK(upper.size() == name.size());
  FUZZ_CHECK(UpperUtf8(upper) == upper);
  if (name.size() < 255) FUZZ_CHECK(MangleName(upper, false, counter) == MangleName(name, false, counter));

  std::string cut;
  if (CutDosName(name, wildcards, cut)) {
    std::string plain = cut;
    for (char& c : plain)
      if (c == '*' || c == '?') c = 'X';
    FUZZ_CHECK(IsValid83(plain));
    std::string again;
    FUZZ_CHECK(CutDosName(cut, wildcards, again) && again == cut);
  }
  return 0;
}
