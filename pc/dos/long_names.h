// The long-file-name services (INT 21h function 71h) on names and
// directories, and the PC's own services on host names. The search is in
// long_find.h, the handles in long_files.h.
//
// A name given to these services is the host's own: up to 255 bytes, its
// case kept, any byte but NUL, `\` and `/` (the separators); a path holds
// up to 260 characters with its drive. Each part is looked up as it stands
// first; a part spelled as the 8.3 view shows names (NXDKWM~F.TXT, README.TXT)
// then stands for the entry DOS programs see under it; then a host name
// that differs in case alone (the first byte-wise of several); then an 8.3
// name in another case. So a program may mix host names and 8.3 names in
// one path. Where a call makes a name (7139h, the new name of 7156h, 716Ch
// that may create or truncate), the last part counts only as it stands:
// "a.txt" is made beside "A.TXT", never put in its place. A name that only
// its letters find among several (Foo.txt for foo.txt and FOO.TXT) is read,
// but never changed, replaced or removed, nor is anything made in a folder
// so found: that is error 5.
//
// "." and ".." work as in DOS, but a ".." above the drive's root is error
// 3, not the root. Devices (NUL, PRN, CON, AUX, COMn, LPTn, EMMXXXX0, in any
// case, with any extension) are what they are in the 8.3 services. A host
// name that cannot stand in a path (one holding a backslash, or a device's
// name) is reached by its 8.3 name. A name that is no name (empty, holding
// NUL, over 255 bytes) is error 3, and 5 as the new name of a rename, as
// DOS says of a forbidden name; one the host's file system will not hold
// (some take no `:` or `*`, some only UTF-8) is error 5, as the host
// refuses it.
//
// The 8.3 services see nothing of these: a drive keeps its 8.3 view, and the
// identity checks of a listing (a name acted on only while it stands for the
// file a search listed it for) hold for names listed by either search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// clang-format off
constexpr unsigned kMaxLongName = 255;  // bytes of one name
constexpr unsigned kMaxLongPath = 260;  // characters of a path, drive included
// clang-format on

// 7139h. Made on the host as given. Errors: 3 (missing parent, no name),
// 5 (the name exists, a device), 15, 19.
uint16_t LongMakeDir(std::string_view path);
// 713Ah. Errors: 3, 5 (not empty, a file, a link, a root, read-only, a name
// found by case among several), 16 (the current directory of its drive),
// 15, 19.
uint16_t LongRemoveDir(std::string_view path);
// 713Bh: sets the current directory of the path's drive, which the 8.3
// services see in its 8.3 names. Errors: 3 (also when those 8.3 names would
// make a path over 64 characters), 5, 15.
uint16_t LongChangeDir(std::string_view path);
// 7147h: the current directory of a drive in host names, in the form of
// GetCurrentDir: "C:\" or "C:\My Documents\Letters". Error 15.
uint16_t LongGetCurrentDir(uint8_t drive, std::string& out);

// 7141h (SI=0): one file; `*` and `?` are letters of its name here, as the
// host has them. Errors: 2, 3, 5 (read-only, open, a directory, a device, a
// name found by case among several), 19.
uint16_t LongDeleteFile(std::string_view name);
// 7143h BL=0 and BL=1, as GetFileAttr and SetFileAttr.
uint16_t LongGetFileAttr(std::string_view name, uint8_t& attr);
uint16_t LongSetFileAttr(std::string_view name, uint8_t attr);
// 7143h BL=4 and BL=5: the last write date and time (DosStamp); setting it
// sets the host modification time. Errors: 2, 3, 5 (setting it on a
// read-only file or a device), 13 (no real date), 19.
uint16_t LongGetWriteTime(std::string_view name, uint32_t& stamp);
uint16_t LongSetWriteTime(std::string_view name, uint32_t stamp);
// 7156h: files and directories, within one drive, into another directory
// too; never over an existing name, but a change of case of a name is a
// rename. Errors: 2, 3, 5 (the new name exists, a directory into itself or
// holding a current directory, an open file, a device), 17, 19.
uint16_t LongRenameFile(std::string_view oldName, std::string_view newName);

// 7160h: the forms of a name, as CL chooses them.
enum class NameForm : uint8_t {
  Full = 0,   // drive, root, "." and ".." resolved, names as given: need not exist
  Short = 1,  // every part the 8.3 name the drive shows ("C:\MYDOCU~K\LETTER.TXT")
  Long = 2,   // every part its host name ("C:\My Documents\Letter.txt")
};
// Errors: 2 and 3 for the short and long forms of what is not there, 3 (no
// name), 15.
uint16_t LongNameForm(std::string_view name, NameForm form, std::string& out);

// 71A0h: what a drive's file system keeps. `root` is the drive's root
// ("C:\").
struct VolumeInfo {
  // clang-format off
  static constexpr uint16_t kCaseSensitive = 0x0001;  // searches tell case
  static constexpr uint16_t kCasePreserved = 0x0002;  // names keep their case
  static constexpr uint16_t kUnicode       = 0x0004;
  static constexpr uint16_t kLongNames     = 0x4000;  // the 71h services work here
  static constexpr uint16_t kCompressed    = 0x8000;
  // clang-format on
  uint16_t flags = 0;
  uint16_t maxName = 0;    // bytes of one name
  uint16_t maxPath = 0;    // characters of a path
  std::string fileSystem;  // the host's, upper case: "EXT4", "TMPFS", "BTRFS"
};
// Errors: 3 (not a root), 15, 21 (the drive's folder is gone).
uint16_t GetVolumeInfo(std::string_view root, VolumeInfo& out);

// The PC's own: the host path of the entry a name stands for (for a status
// line that shows which host file NXDKWM~F.TXT is). As in ReplaceFile and
// the PC's other own services, a part written as the 8.3 view shows it is
// taken as DOS takes it, and any other as a host name, so the names of a
// DOS listing mean what the listing showed. Errors: 2, 3, 15.
uint16_t HostNameOf(std::string_view name, std::string& hostPath);

// The PC's own: a file or directory renamed to a path of another drive (or
// of its own) in one host rename, where both lie on one host file system;
// a move between such drives then keeps the file as it is. Names as the
// long services take them; never over an existing name. Errors as
// LongRenameFile's, and 17 where the host file systems differ: the caller
// then copies.
uint16_t MoveAcrossDrives(std::string_view oldName, std::string_view newName);

}  // namespace pc
