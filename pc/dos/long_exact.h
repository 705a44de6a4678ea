// The entry that stands under exactly a given host name. A program that is
// about to make or replace a name with the long services needs to know what
// those services would replace: the file of exactly that name, never the one
// an 8.3 name or another case of the same letters stands for (B.TXT beside
// b.txt is a name of its own, and making it leaves b.txt alone).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/dos/file_identity.h"

namespace pc {

struct ExactEntry {
  uint8_t attr = 0;   // FileAttr bits
  uint32_t time = 0;  // the packed DOS date and time the 8.3 search shows
  uint64_t size = 0;  // 0 for a directory
  HostFileId id;      // which host file it is
  // The 8.3 name the drive shows for it, only when asked for.
  std::string shortName;
};

// `path` as the long services take it (long_names.h); only its last part is
// taken exactly as it stands. 0 and the entry; 2 when no entry has exactly
// that name (one of another case may stand there); 3 when its directory is
// not there; 5 when the directory was found by the letters of a name alone
// among several (nothing may be made in it), 15. The pending error is set
// as by every service.
uint16_t LongFindExact(std::string_view path, ExactEntry& out, bool withShortName = false);

// HostNameOf (long_names.h) for a name a directory search listed, as a
// copy takes it before it reads the file: 34 when the name stands for
// another host file now than the one it was listed for (another program
// renamed that one away, and a second host name took the 8.3 name), 2 when
// that file is gone; errors 2, 3, 15 as HostNameOf's.
uint16_t ListedHostName(std::string_view name, std::string& hostPath);

// What OpenListedFile found.
struct ListedFile {
  uint8_t attr = 0;  // FileAttr bits (for a directory refused: kDirectory)
  HostFileId id;
  HostFileState state;  // what the open saw (GetHostFileState gives it once more)
};
// The file a directory search listed under `name`, opened for reading as a
// copy takes its source, with one look at it: the open cannot be kept
// waiting nor follow a link the name has become (a FIFO or device put
// there meanwhile is refused, 5), and with `checkListed` what it opened is
// checked against the listing before anything is read: 34 when it is
// another host file than the one listed (the handle is not kept), 2 when
// that one is gone. `out.attr` is what the listing showed where the file's
// change time says nothing changed since, else read from the open file.
// The handle's first GetHostFileState gives what the open saw, with no
// second look. Errors: 2, 3, 4, 5 (a directory, a device, not a regular
// file), 15, 32, 34, and a read of its attributes that failed as a read
// fails (a failing disk: no attributes are guessed).
uint16_t OpenListedFile(std::string_view name, bool checkListed, uint16_t& handle, ListedFile& out);

}  // namespace pc
