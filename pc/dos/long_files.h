// The long-name services on handles: the extended open and create (716Ch)
// and the information of an open file (71A6h). The handles are those of
// files.h: read, write, seek and close them there.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

// clang-format off
// 716Ch action (DX): what is done when the file is there, and when not.
constexpr uint16_t kActionOpen     = 0x0001;  // there: open it
constexpr uint16_t kActionTruncate = 0x0002;  // there: open it emptied
constexpr uint16_t kActionCreate   = 0x0010;  // not there: make it

// 716Ch mode (BX) beyond the open mode byte of files.h (access, sharing,
// no-inherit).
constexpr uint16_t kOpenReadNoAccessTime = 0x0004;  // read, as access 0
constexpr uint16_t kOpenNoBuffering      = 0x0100;  // the PC buffers nothing anyway
constexpr uint16_t kOpenNoCompress       = 0x0200;
constexpr uint16_t kOpenAliasHint        = 0x0400;  // DI's alias number: the 8.3 name is the drive's own
constexpr uint16_t kOpenNoCriticalError  = 0x2000;  // there is no INT 24h here to spare
constexpr uint16_t kOpenCommit           = 0x4000;  // every write reaches the disk before it returns

// 716Ch action taken (CX).
constexpr uint16_t kOpened    = 1;
constexpr uint16_t kCreated   = 2;
constexpr uint16_t kTruncated = 3;
// clang-format on

// 716Ch. `name` as the long services take it (long_names.h); `attr` the
// attributes of a file it makes (read-only, hidden, system, archive). A
// file is opened by any name that finds it; it is made, or truncated, only
// under the name exactly as given, so "a.txt" is made beside "A.TXT" and
// A.TXT stays as it is. Actions: 01h, 02h, 10h, 11h, 12h; any other is 1.
// Errors: 2 (not there, and no 10h), 3, 4, 5 (read-only file for writing
// or truncating, a directory, a name found by case among several), 12 (bad
// mode), 15, 19, 32, 80 (there, and 10h alone).
uint16_t LongOpenFile(std::string_view name, uint16_t mode, uint8_t attr, uint16_t action, uint16_t& handle,
                      uint16_t& taken);

// 71A6h: what the host says of an open file.
struct FileInfoByHandle {
  uint32_t attr = 0;     // FileAttr bits
  uint64_t created = 0;  // FileTimeOf (long_find.h); the write time where the host keeps no birth time
  uint64_t accessed = 0;
  uint64_t written = 0;
  uint32_t volumeSerial = 0;  // the host file system's device number
  uint64_t size = 0;
  uint32_t links = 0;      // host links to the file
  uint64_t fileIndex = 0;  // the host inode: one file, whatever its names
};
// Errors: 1 (a device), 6.
uint16_t GetFileInfoByHandle(uint16_t handle, FileInfoByHandle& out);

}  // namespace pc
