// Paths of host names: what the long-name services and the PC's own
// services take apart, where the 8.3 services cut and refuse.
#include "pc/dos/errors.h"
#include "pc/dos/long_names.h"
#include "pc/internal/dos/dos_path.h"
#include "pc/internal/dos/long_lookup.h"
#include "pc/internal/dos/names.h"
#include "pc/machine/ascii_case.h"

namespace pc::dos {

uint16_t ParseLongPath(std::string_view path, PathUse use, Names names, DosPath& out) {
  out = {};
  // No host name holds a NUL byte; a caller's string that does is cut short
  // by nothing here, so it is refused rather than taken for a shorter name.
  if (path.size() > kMaxLongPath || path.find('\0') != std::string_view::npos) return kPathNotFound;
  if (uint16_t error = TakeDrive(path, out.drive)) return error;
  bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  if (!absolute) out.parts = State().drives[out.drive].cwd;
  // Which parts are host names, kept from the first of them on: a path of
  // DOS names alone (the PC's own services get many) needs no such list.
  auto push = [&out](std::string part, bool hostNamed) {
    if (hostNamed || !out.hostNamed.empty()) {
      out.hostNamed.resize(out.parts.size(), false);
      out.hostNamed.push_back(hostNamed);
    }
    out.parts.push_back(std::move(part));
  };

  const std::vector<std::string_view> pieces = PathPieces(path);
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string_view piece = pieces[i];
    bool last = i + 1 == pieces.size();
    if (piece.empty()) {
      if (i == 0 || (last && use == PathUse::Dir)) continue;
      return kPathNotFound;
    }
    if (piece == ".") continue;
    if (piece == "..") {
      // A name an archive stores may climb out of where it is unpacked:
      // the long services refuse it where DOS would stay at the root.
      if (out.parts.empty()) {
        if (names == Names::Long) return kPathNotFound;
        continue;
      }
      out.parts.pop_back();
      if (out.hostNamed.size() > out.parts.size()) out.hostNamed.pop_back();
      continue;
    }
    if (piece.size() > kMaxLongName) return kPathNotFound;
    std::string cut;
    // A device in its DOS spelling is what the services that look for
    // devices know.
    if (NamesDevice(piece)) {
      push(internal::UpperAscii(piece), false);
    } else if (names == Names::Either && CutDosName(piece, use == PathUse::Search && last, cut) && cut == piece) {
      push(std::move(cut), false);
    } else {
      push(std::string(piece), true);
    }
  }
  size_t full = 3;  // "C:\", then the parts and a backslash between each two
  for (const std::string& part : out.parts) full += part.size() + 1;
  if (!out.parts.empty()) --full;
  if (full > kMaxLongPath) return kPathNotFound;
  return kDosOk;
}

}  // namespace pc::dos
