// Reading LZH archives through the PC's DOS handles: liblhasa's header
// reader over a buffered stream (the library's decoders ask for a few bytes
// at a time), each member's place in the file, its data decoded with the
// length and CRC the library's decoder keeps, and the MacBinary header that
// Macintosh archivers put before a file's data taken off, as other
// extractors take it off.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pc::archivers {

struct LzhMember {
  // Path and file name, "/" separated, as liblhasa and lhasa take them: the
  // bytes as stored, the names of MS-DOS and OS/2 archivers that are all in
  // capitals in lower case.
  std::string name;
  bool nulInName = false;  // the stored name holds a NUL byte, where the name above ends
  bool climbs = false;     // the stored name has a ".." part (the library leaves those out of the name above)
  std::string method;      // "-lh5-", "-lhd-" for a directory or a link
  std::string linkTarget;  // a symbolic link's target (`link`)
  uint64_t size = 0, packed = 0;
  uint32_t stamp = 0;   // packed DOS date and time
  uint8_t attr = 0x20;  // DOS attributes where the archive has them (levels 0 and 1 of MS-DOS, the 40h extension)
  uint16_t crc = 0;
  uint8_t level = 0;  // header level, 0 to 3
  bool dir = false;
  bool link = false;
  uint32_t headerStart = 0, dataStart = 0;  // where the member lies in the file
};

class LzhArchive {
 public:
  LzhArchive();
  ~LzhArchive();
  LzhArchive(const LzhArchive&) = delete;
  LzhArchive& operator=(const LzhArchive&) = delete;

  // False with "archive not found" or "cannot open the archive".
  bool Open(const std::string& path, std::string& error);
  // The next member; false after the last one.
  bool Next(LzhMember& member);
  // True when the library decodes the method (and it is no directory).
  static bool Decodes(const std::string& method);
  // Decodes the member Next gave last, handing the file's bytes to `sink`
  // (false from it stops); "" when the length and CRC are right, else what
  // is wrong.
  using Sink = std::function<bool(const uint8_t*, size_t)>;
  std::string Decode(const Sink& sink);
  // After Next gave false: true when no member could be read although the
  // file does not start with the end mark, or when the last member runs
  // past the end of the file or a member's header follows that could not
  // be read. An archive that ends without its closing zero byte, or with
  // bytes after its members that are no member (padding), is whole.
  bool NoMembers() const { return count_ == 0; }
  // The DOS error of the last read of the archive that failed (0: none): an
  // archive that could not be read is no damaged one.
  uint16_t ReadError() const;
  uint64_t FileSize() const;
  bool EndsDamaged();

 private:
  struct State;
  std::unique_ptr<State> s_;
  size_t count_ = 0;
};

// What a header's extensions (levels 1 to 3) and its stored name say that
// the library leaves out: a NUL byte in the name, a ".." part, the MS-DOS
// attributes.
// `raw` is the whole header as stored.
struct LzhHeaderExtras {
  bool nulInName = false;
  bool climbs = false;
  bool hasAttr = false;
  uint8_t attr = 0;
};
LzhHeaderExtras ReadHeaderExtras(const uint8_t* raw, size_t size, uint8_t level);

// What WriteWholeFile (dos_io.h) takes to write the member the archive
// `context` (an LzhArchive) gave last.
bool ProduceLzhMember(void* context, uint16_t handle, std::string& error);

}  // namespace pc::archivers
