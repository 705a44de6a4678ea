// LZH archives of every header level, made byte by byte for the tests and
// the corpus check: the archivers of other systems write levels and
// headers (Unix, OS/2, OS-9, Macintosh) that no tool of this machine can.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc::archivers::fixture {

struct LzhEntry {
  std::string name;                // "/" separated; a trailing "/" is a directory
  std::string data;                // the file's bytes (what the member unpacks to)
  int level = 0;                   // header level 0 to 3
  char os = 'M';                   // OS byte of levels 1 to 3
  std::string method = "-lh5-";    // -lh0-, -lh5-, -lz4-, -pm0- (stored methods store `data`)
  uint32_t dosStamp = 0x5A2E6B20;  // 14-01-2025 13:25:00
  // What the member holds when that is not `data` (a MacBinary file,
  // which unpacks to its data fork).
  std::string stored;
};

// The member as it lies in the archive.
std::vector<uint8_t> LzhMemberBytes(const LzhEntry& entry);

enum class Ending { ZeroByte, None, Padding };
std::vector<uint8_t> LzhArchiveBytes(const std::vector<LzhEntry>& entries, Ending ending = Ending::ZeroByte);

// `data` behind a MacBinary header as a Macintosh archiver stores it, with
// `resource` as its resource fork; padded to 128 bytes. `unixTime` is the
// member's time, which the header's local time is close to.
std::string MacBinary(const std::string& filename, const std::string& data, const std::string& resource,
                      int64_t unixTime);

// A set of archives covering the levels, systems, endings and methods, and
// long names of every level and of several systems.
struct FixtureArchive {
  std::string file;  // "l2_unix.lzh"
  std::vector<uint8_t> bytes;
};
std::vector<FixtureArchive> LzhFixtureSet();

}  // namespace pc::archivers::fixture
