// Files of a new unique name (5Ah).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/internal/dos/dos_state.h"
#include "pc/internal/dos/named_services.h"

namespace pc {

namespace {

uint32_t NextCandidate() {
  // Two programs making a file in one directory at once draw different
  // names; a name drawn twice is refused by the exclusive create anyway. A
  // process forked after a draw draws anew, not its parent's next names.
  static std::mt19937 draw;
  static pid_t seededFor = 0;
  if (seededFor != ::getpid()) {
    seededFor = ::getpid();
    std::random_device device;
    auto now = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
    draw.seed(device() ^ now ^ uint32_t(seededFor) * 2654435761u);
  }
  return uint32_t(draw());
}

}  // namespace

uint16_t CreateTempFile(std::string_view dir, uint8_t attr, std::string& name, uint16_t& handle) {
  std::string prefix(dir);
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != ':') prefix += '\\';
  // A folder given in host names gets the name as the host holds it, so
  // that every long service finds it as it stands.
  dos::DosPath parsed;
  bool hostNamed = dos::ParseDosPath(prefix + "X", dos::PathUse::File, parsed, dos::Names::Either) == kDosOk &&
                   std::find(parsed.hostNamed.begin(), parsed.hostNamed.end(), true) != parsed.hostNamed.end();
  constexpr int kTries = 64;
  for (int i = 0; i < kTries; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, hostNamed ? "%08x" : "%08X", unsigned(NextCandidate()));
    std::string candidate = prefix + part;
    uint16_t error = dos::Create(candidate, attr, true, handle, {.names = dos::Names::Either});
    if (error == kDosOk) {
      name = std::move(candidate);
      return kDosOk;
    }
    if (error != kFileExists) return error;
  }
  return dos::Fail(kAccessDenied);
}

}  // namespace pc
