// Host names beside the 8.3 names: whether a drive has the long-name
// services, a host name as the screen shows it and a typed name as the host
// spells it, and the pieces of paths that hold host names. A host name is
// the bytes the host keeps (UTF-8 as a rule, but any byte but NUL and the
// separators); the screen and the keyboard speak code page 437.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Whether the drive of `path` (its letter, else the current drive) offers
// the long-name services, as its volume information says. The pending DOS
// error is left as it was.
bool LongNamesOn(std::string_view path);
// For tests: every drive with (true) or without (false) them, or (nullopt)
// as the PC says.
void SetLongNamesForTesting(std::optional<bool> on);

// The last part of a path of host names, whole (FilePart stops at 64
// characters), and the part before it as DirPart gives it ("C:\" for a
// root). Only a backslash, and the colon of a drive, end a part: a host
// name may hold a colon.
std::string HostFilePart(std::string_view path);
std::string HostDirPart(std::string_view path);
// The last part of a path as the host writes it (with slashes, as
// pc::HostNameOf gives it): the host name of the file itself.
std::string HostBaseName(std::string_view hostPath);
// `dir` and `name` with one backslash between them ("C:" + "X" is "C:X").
std::string JoinPath(std::string_view dir, std::string_view name);

// What the user typed, as the host spells it: ASCII and control characters
// as they are, every other character as its glyph in UTF-8 (a typed é, 82h,
// is the host's é).
std::string HostSpelling(std::string_view typed);
// A host name as the screen shows it: printable ASCII as it is, a UTF-8
// character that code page 437 has as its code, and anything else (control
// characters, other characters, bytes that are no UTF-8) as "?".
std::string ScreenSpelling(std::string_view host);
// Whether ScreenSpelling shows the name exactly: HostSpelling of what it
// shows gives the name back.
bool ShownExactly(std::string_view host);

// Whether the last part of `path` (FilePart) is a character device's name
// (NUL, PRN, CON ...), which stands for the device whatever directory it is
// written in and with whatever extension.
bool IsDeviceName(std::string_view path);

// Whether the long services can be given `name` as one part of a path:
// 1 to 255 bytes, no NUL, backslash or slash, no "." or "..", and not the
// name of a device (NUL, CON, AUX.C ...), which the services take for the
// device.
bool UsableHostName(std::string_view name);

// The name a saved file's old contents are kept under: its last extension
// replaced by "bak" ("Notes From Meeting.txt" gives "Notes From
// Meeting.bak"), or ".bak" added where it has none ("README" gives
// "README.bak", ".bashrc" gives ".bashrc.bak"). An extension in capitals
// gets capitals: "TWO.TXT" gives "TWO.BAK".
std::string HostBackupName(std::string_view hostName);

}  // namespace kit
