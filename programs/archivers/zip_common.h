// What the ZIP archivers share.
#pragma once

#include <zip.h>

#include <string>
#include <vector>

namespace pc::archivers {

// The archive name as given, ".ZIP" added when it has no extension, as a
// full DOS name; empty when it is no valid name.
std::string ArchiveName(const std::string& given, const char* defaultExt);
struct ZipScan;
// Opens the archive (flags of zip_open); null with a message. An archive
// for reading that the library refuses for a name flagged UTF-8 that is no
// UTF-8 is read with that name taken as the bytes of a Unix name. `scan`,
// when given, gets what the central directory says of the names.
zip_t* OpenZip(const std::string& path, int flags, std::string& error, ZipScan* scan = nullptr);
// Why the library's last call on the archive failed: the DOS error of its
// file where that was the cause, else the library's own words.
std::string ZipFailure(zip_t* za);
std::string ZipFailure(zip_error_t* error);
// Member `index`'s name as a host name (ZipHostName of members.h); with
// `longNames` false, the bytes as stored, which the 8.3 names are made of.
std::string ZipMemberName(zip_t* za, zip_uint64_t index, bool longNames);
// The DOS attributes of a member: as stored by DOS, OS/2 and Windows
// archivers, read-only from the owner's write permission of a Unix one,
// else the archive bit alone.
uint8_t DosAttrOf(uint8_t opsys, uint32_t external);
// The method's name as the list shows it.
const char* MethodName(int method);
// The list line's ratio: the part saved, in percent.
int SavedPercent(uint64_t size, uint64_t packed);
// "MM-DD-YY  HH:MM" of a packed DOS stamp.
std::string ListStamp(uint32_t stamp);

}  // namespace pc::archivers

namespace pc::archivers {

// Prints the members of an open archive that match `patterns` with their
// totals, as -v does, under the names they are unpacked by (host names
// with `longNames`); returns how many were listed.
size_t ListZip(zip_t* za, const std::vector<std::string>& patterns, bool longNames);

}  // namespace pc::archivers
