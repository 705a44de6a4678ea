// DOS file handles (3Ch-46h, 5Bh, 57h, 68h, 44h): files of the drives and the
// devices NUL, PRN, LPT1, AUX and EMMXXXX0. Handles 0 to 4 are standard
// input, output, error, auxiliary and printer; writes to 1 and 2 go to the
// screen or the host terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// clang-format off
// Open mode byte: access in bits 0-2, sharing in bits 4-6, bit 7 private.
constexpr uint8_t kOpenRead      = 0x00;
constexpr uint8_t kOpenWrite     = 0x01;
constexpr uint8_t kOpenReadWrite = 0x02;
constexpr uint8_t kShareCompat   = 0x00;
constexpr uint8_t kShareDenyAll  = 0x10;
constexpr uint8_t kShareDenyWrite= 0x20;
constexpr uint8_t kShareDenyRead = 0x30;
constexpr uint8_t kShareDenyNone = 0x40;
constexpr uint8_t kOpenNoInherit = 0x80;

// Seek origins (42h).
constexpr uint8_t kSeekStart   = 0;
constexpr uint8_t kSeekCurrent = 1;
constexpr uint8_t kSeekEnd     = 2;

// Device information word bits (4400h).
constexpr uint16_t kDevIsDevice  = 0x0080;  // a character device, not a file
constexpr uint16_t kDevIsStdin   = 0x0001;
constexpr uint16_t kDevIsStdout  = 0x0002;
constexpr uint16_t kDevIsNul     = 0x0004;
constexpr uint16_t kDevIsClock   = 0x0008;
constexpr uint16_t kFileNotWritten = 0x0040;  // for files: not written since opened
constexpr uint16_t kRemoteHandle = 0x8000;    // 440Ah: handle on a network
// clang-format on

// Up to this many handles are open at once (the FILES= of the PC), 0 to 4
// included.
constexpr int kMaxHandles = 20;

// 3Dh. Errors: 2, 3, 4, 5 (read-only file opened for writing, a directory,
// not a regular file), 12 (bad access code), 15, 32, 19 (writing on a
// read-only drive).
uint16_t OpenFile(std::string_view name, uint8_t mode, uint16_t& handle);
// 3Ch: creates or truncates, opened read/write. `attr` takes read-only,
// hidden, system and archive. Errors: 3, 4, 5 (existing read-only file, a
// directory, a forbidden name), 15, 19.
uint16_t CreateFile(std::string_view name, uint8_t attr, uint16_t& handle);
// 5Bh: as CreateFile, but 80 when the file exists.
uint16_t CreateNewFile(std::string_view name, uint8_t attr, uint16_t& handle);
// 5Ah: a new file of a name no entry of the directory `dir` has, made as
// CreateNewFile makes it, so never through a link; `name` gets its full DOS
// name, ~KVxxxxx.$$$ (x a hex digit). `dir` may be written in host names
// (long_names.h, HostNameOf); `name` then names the file as the host holds
// it (~kvxxxxx.$$$). The PC holds it as this program's until it is renamed
// or removed, and the first one made in a folder removes the files of that
// pattern no running program holds (what killed programs left). Errors as
// CreateNewFile's.
uint16_t CreateTempFile(std::string_view dir, uint8_t attr, std::string& name, uint16_t& handle);
// What the first temporary file made in a folder does, on demand: the files
// of the pattern in the directory `dir` that no running program holds go
// (and nothing else). Errors: 3, 15, 19.
uint16_t SweepTempFiles(std::string_view dir);
// 3Fh: `done` < count at the end of the file.
uint16_t ReadFile(uint16_t handle, void* buffer, uint32_t count, uint32_t& done);
// 40h: `done` < count on a full disk. Count 0 sets the file's length to the
// current position. Errors: 5 (not open for writing), 6, 21 (printer absent).
uint16_t WriteFile(uint16_t handle, const void* buffer, uint32_t count, uint32_t& done);
// The PC's own: up to `count` bytes from the position of `from` to that of
// `to`, both files of a drive, moved by the host without passing through
// memory; both positions advance by `done`. `done` < count at the end of
// `from`. Any failure (a device, a host that cannot, a read error, a full
// disk) is error 1 with `done` what got across: ReadFile and WriteFile
// then carry on from there and tell what went wrong.
uint16_t CopyFileData(uint16_t from, uint16_t to, uint32_t count, uint32_t& done);
// 42h: the new position from the start.
uint16_t SeekFile(uint16_t handle, int32_t offset, uint8_t origin, uint32_t& position);
// 45h.
uint16_t DupHandle(uint16_t handle, uint16_t& newHandle);
// 3Eh.
uint16_t CloseFile(uint16_t handle);
// 68h: data written so far reaches the disk. Errors: 6, 29 (the disk
// failed it), 39.
uint16_t CommitFile(uint16_t handle);
// The PC's own: data written so far begins to go to the disk, without
// waiting for it; a CommitFile later waits for less (a batch of new files
// is synced after the last is written).
uint16_t StartCommit(uint16_t handle);
// 5700h/5701h: packed DOS date and time; setting it sets the host
// modification time (kept when the handle is closed after writes).
uint16_t GetFileTime(uint16_t handle, uint32_t& stamp);
uint16_t SetFileTime(uint16_t handle, uint32_t stamp);
// 41h. Errors: 2, 3, 5 (read-only, a directory, a device name), 19.
uint16_t DeleteFile(std::string_view name);
// 56h: files and directories, across directories of one drive. Errors: 2,
// 3, 5 (target exists, forbidden new name, read-only parent...), 17 (another
// drive), 19.
uint16_t RenameFile(std::string_view oldName, std::string_view newName);
// 4300h/4301h. Setting takes read-only, hidden, system and archive;
// setting hidden, system or archive where the host cannot store them is 5.
uint16_t GetFileAttr(std::string_view name, uint8_t& attr);
uint16_t SetFileAttr(std::string_view name, uint8_t attr);
// The PC's own: whether the host file system of the file `name` (8.3 or
// host names) can store hidden, system and archive; a file system that
// cannot still keeps read-only. True when it cannot be told.
bool KeepsDosAttributes(std::string_view name);

// 4400h, 4407h, 440Ah.
uint16_t IoctlDeviceInfo(uint16_t handle, uint16_t& info);
uint16_t IoctlOutputStatus(uint16_t handle, uint8_t& status);     // FFh ready, 0 not ready
uint16_t IoctlHandleRemote(uint16_t handle, uint16_t& attrWord);  // kRemoteHandle bit

}  // namespace pc
