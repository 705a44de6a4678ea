// What a ZIP archive's central directory says of its members' names that
// libzip does not tell: the name's length (libzip reads a NUL byte in a
// name as a blank), and a name flagged UTF-8 that is no UTF-8 (libzip then
// refuses the whole archive). Read through the PC's DOS handles.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pc::archivers {

struct ZipScan {
  bool ok = false;  // the central directory was found and read whole
  // The DOS error of an open or a read of the archive that failed (0:
  // none): what the directory says of the names is then not known.
  uint16_t error = 0;
  // Per entry, in the order of the central directory (libzip's indexes).
  std::vector<bool> nulInName;
  // Bytes to give libzip in place of the archive's, so that it reads a
  // name flagged UTF-8 that is no UTF-8 as the bytes of a Unix name (the
  // flag cleared in the central and the local header, the system said to
  // be Unix): file offset and the byte. Sorted by offset.
  std::vector<std::pair<uint64_t, uint8_t>> patches;
};

// Reads the central directory of `path` (a DOS name, or host-named with
// `longNames`). An archive of another layout than the one its end record
// gives (a self-extracting one) is taken with its offsets moved as the end
// record's place says.
ZipScan ScanZip(const std::string& path, bool longNames);

}  // namespace pc::archivers
