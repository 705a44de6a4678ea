#include "pc/internal/dos/long_lookup.h"

#include "pc/dos/device_names.h"
#include "pc/dos/errors.h"
#include "pc/internal/dos/names.h"
#include "pc/machine/ascii_case.h"

namespace pc::dos {

namespace {

void Take(const MappedEntry& e, LongMatch& out) {
  out.host = e.host;
  out.kind = e.kind;
  out.link = e.link;
}

// The host names of a directory that differ from `name` in case alone. A
// mapping trusted without a look that has none is read again: the name may
// be new.
uint16_t CaseMatches(const std::string& hostDir, const std::string& realRoot, std::string_view name,
                     std::shared_ptr<const DirMap>& map, std::vector<const MappedEntry*>& found) {
  uint16_t error = 0;
  bool cached = false;
  map = MapDirectory(hostDir, realRoot, error, &cached);
  if (!map) return error ? error : kPathNotFound;
  found = map->FindFolded(name);
  if (!found.empty() || !cached) return kDosOk;
  InvalidateDirectory(hostDir);
  map = MapDirectory(hostDir, realRoot, error);
  if (!map) return error ? error : kPathNotFound;
  found = map->FindFolded(name);
  return kDosOk;
}

}  // namespace

bool InDosSpelling(std::string_view name) {
  for (char c : name)
    if (c >= 'a' && c <= 'z') return false;
  return IsValid83(name) && !NamesDevice(name);
}

bool NamesDevice(std::string_view name) { return IsDosDeviceName(name); }

bool StandsInPath(std::string_view hostName) {
  return hostName.find('\\') == std::string_view::npos && !NamesDevice(hostName);
}

uint16_t LookUpLong(const std::string& hostDir, const std::string& realRoot, std::string_view name, bool exactOnly,
                    LongMatch& out) {
  out = {};
  MappedEntry exact;
  bool found = false;
  if (uint16_t error = EntryNamed(hostDir, realRoot, name, exact, found)) return error;
  if (found) {
    Take(exact, out);
    return kDosOk;
  }
  if (exactOnly) return kDosOk;

  std::shared_ptr<const DirMap> aliasMap;
  uint16_t error = 0;
  if (InDosSpelling(name)) {
    const MappedEntry* alias = FindInDirectory(hostDir, realRoot, name, aliasMap, &error);
    if (!aliasMap) return error ? error : kPathNotFound;
    if (alias) {
      Take(*alias, out);
      // README.TXT shown for readme.txt is plainly that file; NXDKWM~F.TXT
      // shown for a long name while nxdkwm~f.txt also stands there could
      // mean either.
      if (UpperUtf8(alias->host) != UpperUtf8(name)) {
        std::shared_ptr<const DirMap> map;
        std::vector<const MappedEntry*> others;
        if ((error = CaseMatches(hostDir, realRoot, name, map, others))) return error;
        out.ambiguous = !others.empty();
      }
      return kDosOk;
    }
  }

  std::shared_ptr<const DirMap> map;
  std::vector<const MappedEntry*> matches;
  if ((error = CaseMatches(hostDir, realRoot, name, map, matches))) return error;
  if (!matches.empty()) {
    Take(*matches.front(), out);
    out.ambiguous = matches.size() > 1;
    return kDosOk;
  }

  // "vim.exe" is no host name in any case where the host program vim shows
  // as VIM.EXE, but DOS takes it for that 8.3 name.
  std::string cut;
  if (CutDosName(name, false, cut) && cut == internal::UpperAscii(name) && cut != name) {
    const MappedEntry* alias = FindInDirectory(hostDir, realRoot, cut, aliasMap, &error);
    if (!aliasMap) return error ? error : kPathNotFound;
    if (alias) Take(*alias, out);
  }
  return kDosOk;
}

}  // namespace pc::dos
