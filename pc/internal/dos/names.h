// The 8.3 names DOS sees for host names, and the names DOS asks to create.
// Private to pc/dos.
#pragma once

#include "pc/internal/inside_pc.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::dos {

// A character DOS allows inside the name or extension of an 8.3 name.
bool IsDosNameChar(unsigned char c);
// A device name of pc/dos/device_names.h, alone or with an extension, any case.
bool IsReservedDeviceName(std::string_view name);
// The name shown as it stands once upper-cased (1-8 name characters, then
// optionally a dot and 1-3 extension characters).
bool IsValid83(std::string_view hostName);

// The 31-bit hash of the mangled names: FNV-1 style over the bytes, after
// Unicode upper-casing of the UTF-8 text unless `exact`.
uint32_t MangleHash(std::string_view text, bool exact = false);
// UTF-8 text upper-cased by code point (ASCII, Latin-1, Latin Extended-A,
// Greek, Cyrillic); bytes that are not UTF-8 stay as they are.
std::string UpperUtf8(std::string_view text);
// The mangled 8.3 name of a host name. `exact` hashes the bytes as they
// stand; `counter` > 0 is appended to the hashed text, for a name that still
// collides.
std::string MangleName(std::string_view hostName, bool exact = false, unsigned counter = 0);

// The DOS name of one host entry before the directory makes it unique.
// `dotlessProgram`: a regular file with an execute bit and no dot.
std::string DosNameFor(std::string_view hostName, bool dotlessProgram);

// A name as DOS takes it from a caller: upper-cased, name cut to 8 and
// extension to 3 characters. False for an empty name, a forbidden character
// (wildcards only when `wildcards`), or a second dot. "." and ".." are not
// names here.
bool CutDosName(std::string_view given, bool wildcards, std::string& out);

}  // namespace pc::dos
