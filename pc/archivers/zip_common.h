// What the ZIP archivers share.
#pragma once

#include <zip.h>

#include <string>
#include <vector>

namespace pc::archivers {

// The archive name as given, ".ZIP" added when it has no extension, as a
// full DOS name; empty when it is no valid name.
std::string ArchiveName(const std::string& given, const char* defaultExt);
// Opens the archive (flags of zip_open); null with a message.
zip_t* OpenZip(const std::string& path, int flags, std::string& error);
// Why the library's last call on the archive failed: the DOS error of its
// file where that was the cause, else the library's own words.
std::string ZipFailure(zip_t* za);
std::string ZipFailure(zip_error_t* error);
// The method's name as the list shows it.
const char* MethodName(int method);
// The list line's ratio: the part saved, in percent.
int SavedPercent(uint64_t size, uint64_t packed);
// "MM-DD-YY  HH:MM" of a packed DOS stamp.
std::string ListStamp(uint32_t stamp);

}  // namespace pc::archivers

namespace pc::archivers {

// Prints the members of an open archive that match `patterns` with their
// totals, as -v does; returns how many were listed.
size_t ListZip(zip_t* za, const std::vector<std::string>& patterns);

}  // namespace pc::archivers
