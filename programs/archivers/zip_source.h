// libzip sources whose bytes go through the PC's DOS file handles: the
// archive itself (read, and written through a temporary file of its
// directory that replaces it only when complete), and a file to add.
#pragma once

#include <zip.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pc::archivers {

// The archive `path` (full DOS name); may not exist yet. `patches` (file
// offset and byte, sorted) are read in place of the archive's own bytes
// (ZipScan of zip_scan.h).
zip_source_t* ArchiveSource(const std::string& path, zip_error_t* error,
                            std::vector<std::pair<uint64_t, uint8_t>> patches = {});
// A file to add (a DOS name, or a host-named path with `longNames`): its
// size and stamp as DOS lists them.
zip_source_t* MemberSource(zip_t* archive, const std::string& path, bool longNames, uint32_t size, uint32_t stamp);

}  // namespace pc::archivers
