// Fuzz target: the machine's variables as a user may set them.
// Input: the values of DOSDRIVES, DOSVERSION, DOSMEMORY, DOSEMS, DOSDISPLAY,
// DOSMOUSE and HOME in that order, each ended by a NUL (which no variable can
// hold); a value that is the single byte FFh, or missing at the end, is unset.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/machine/machine.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr std::array<std::string_view, 7> kVariables = {"DOSDRIVES",  "DOSVERSION", "DOSMEMORY", "DOSEMS",
                                                        "DOSDISPLAY", "DOSMOUSE",   "HOME"};

struct Values {
  std::array<std::optional<std::string>, kVariables.size()> value;
};

std::optional<std::string> Lookup(std::string_view name, void* context) {
  const auto& values = *static_cast<const Values*>(context);
  for (size_t i = 0; i < kVariables.size(); ++i)
    if (kVariables[i] == name) return values.value[i];
  return std::nullopt;
}

void CheckMachine(const pc::MachineDescription& m) {
  FUZZ_CHECK(!m.drives.empty() && m.drives.size() <= 26);
  uint32_t letters = 0;
  for (const auto& d : m.drives) {
    FUZZ_CHECK(d.letter >= 'A' && d.letter <= 'Z');
    FUZZ_CHECK(!(letters & 1u << (d.letter - 'A')));
    letters |= 1u << (d.letter - 'A');
    FUZZ_CHECK(!d.hostDir.empty() && d.hostDir.front() == '/');
    FUZZ_CHECK(d.hostDir == "/" || d.hostDir.back() != '/');
    FUZZ_CHECK(d.label.size() <= 11);
    for (char c : d.label) {
      FUZZ_CHECK(uint8_t(c) >= 0x20 && uint8_t(c) <= 0x7E);
      FUZZ_CHECK(std::string_view("*?\"/\\|.,;:+=[]<>").find(c) == std::string_view::npos);
    }
    if (d.freeBytes && d.sizeBytes) FUZZ_CHECK(*d.freeBytes <= *d.sizeBytes);
  }
  for (const auto& d : m.drives) {
    if (d.type != pc::DriveType::Subst) continue;
    FUZZ_CHECK(d.substOf != d.letter && d.substOf >= 'A' && d.substOf <= 'Z');
    FUZZ_CHECK(letters & 1u << (d.substOf - 'A'));
  }
  FUZZ_CHECK(m.dosMajor >= 1 && m.dosMajor <= 99 && m.dosMinor <= 99);
  FUZZ_CHECK(m.memoryKB >= 64 && m.memoryKB <= 640);
  FUZZ_CHECK(m.emsPages <= 2048);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Values values;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (size_t i = 0; i < kVariables.size() && !rest.empty(); ++i) {
    size_t end = rest.find('\0');
    std::string_view value = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (value != "\xff") values.value[i] = std::string(value);
  }

  pc::MachineDescription m;
  m.memoryKB = 1;
  std::string error;
  if (pc::ParseMachineDescription(&Lookup, &values, m, error)) {
    CheckMachine(m);
  } else {
    // One line that names the variable, and nothing half-parsed handed back.
    FUZZ_CHECK(m.memoryKB == 1);
    bool named = false;
    for (auto v : kVariables) named |= error.starts_with(std::string(v) + "=");
    FUZZ_CHECK(named);
    for (char c : error) FUZZ_CHECK(uint8_t(c) >= 0x20 && c != 0x7F);
  }
  return 0;
}
