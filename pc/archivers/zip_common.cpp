/*
 * Turns a typed archive name into a full DOS path, opens the file through libzip and prints the
 * table of its members. DOS errors met on the archive's file travel beside libzip's own codes, so
 * both OpenZip and ZipFailure consult TakeArchiveDosError before they word a failure. ListZip
 * works on a handle that is already open and leaves it open.
 */
#include "pc/archivers/zip_common.h"

#include <cerrno>
#include <cstdio>

#include "pc/archivers/dos_io.h"
#include "pc/archivers/zip_source.h"
#include "pc/dos/dostime.h"
#include "pc/dos/paths.h"

namespace pc::archivers {

// Only the part after the last backslash or colon is searched for a dot: C:\V1.0\DATA still gets
// the extension, while "DATA." stays as typed.
std::string ArchiveName(const std::string& given, const char* defaultExt) {
  std::string name = given;
  size_t cut = name.find_last_of("\\:");
  std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
  if (last.find('.') == std::string::npos) name += defaultExt;
  std::string full;
  if (FullDosPath(name, full) != 0) return {};
  return full;
}

std::string ZipFailure(zip_error_t* error) {
  if (uint16_t rc = TakeArchiveDosError()) return DosErrorText(rc);
  return zip_error_code_zip(error) == ZIP_ER_CRC ? "CRC error, the member is damaged" : zip_error_strerror(error);
}

std::string ZipFailure(zip_t* za) { return ZipFailure(zip_get_error(za)); }

zip_t* OpenZip(const std::string& path, int flags, std::string& error) {
  // Throws away a DOS error left from earlier work, which would otherwise be blamed on this open.
  TakeArchiveDosError();
  zip_error_t zerr;
  zip_error_init(&zerr);
  zip_source_t* src = ArchiveSource(path, &zerr);
  zip_t* za = src ? zip_open_from_source(src, flags, &zerr) : nullptr;
  // A failed zip_open_from_source leaves the source with the caller, so the same src serves the
  // second try and is freed below when that fails too. On success the archive owns it.
  if (!za && src && (flags & ZIP_CHECKCONS) && zip_error_code_zip(&zerr) == ZIP_ER_EXISTS) {
    // Two members of one name: the check refuses the archive whole, while
    // its members are each as good as any (the later one wins).
    zip_error_fini(&zerr);
    zip_error_init(&zerr);
    za = zip_open_from_source(src, flags & ~ZIP_CHECKCONS, &zerr);
  }
  if (!za) {
    int code = zip_error_code_zip(&zerr);
    const uint16_t dos = TakeArchiveDosError();
    // DOS errors 2 and 3, file and path not found, fall through so that libzip's code picks the
    // message.
    if (dos != 0 && dos != 2 && dos != 3) error = DosErrorText(dos);
    else if (code == ZIP_ER_NOENT || (code == ZIP_ER_OPEN && !(flags & ZIP_CREATE)) ||
             (code == ZIP_ER_READ && zip_error_code_system(&zerr) == ENOENT))
      error = "archive not found";
    else if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS)
      error = "not a ZIP archive, or a damaged one";
    else
      error = zip_error_strerror(&zerr);
    if (src) zip_source_free(src);
  }
  zip_error_fini(&zerr);
  return za;
}

// No name is longer than seven characters, the width of its column in ListZip.
const char* MethodName(int method) {
  switch (method) {
    case ZIP_CM_STORE: return "Stored";
    case ZIP_CM_DEFLATE: return "DeflatN";
    case ZIP_CM_DEFLATE64: return "Deflt64";
    case ZIP_CM_BZIP2: return "BZip2";
    case 1: return "Shrunk";
    case 6: return "Implode";
    default: return "Unknown";
  }
}

// Rounds down: 1000 bytes packed to 333 give 66. The guard prevents a division by zero, and an
// unsigned wrap when packing made the member larger.
int SavedPercent(uint64_t size, uint64_t packed) {
  if (size == 0 || packed >= size) return 0;
  return int((size - packed) * 100 / size);
}

std::string ListStamp(uint32_t stamp) {
  DosStamp s(stamp);
  char text[32];
  std::snprintf(text, sizeof text, "%02u-%02u-%02u  %02u:%02u", s.month(), s.day(), s.year() % 100, s.hour(),
                s.minute());
  return text;
}

}  // namespace pc::archivers

namespace pc::archivers {

size_t ListZip(zip_t* za, const std::vector<std::string>& patterns) {
  Print(" Length  Method   Size  Ratio   Date    Time    CRC-32  Attr  Name\r\n");
  Print(" ------  ------   ----- -----   ----    ----   -------- ----  ----\r\n");
  uint64_t total = 0, packed = 0;
  size_t count = 0;
  zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    // The raw flag asks for the name's stored bytes without conversion. An entry that cannot be
    // read is left out of the count and totals.
    if (zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0) continue;
    if (!MatchesAny(st.name, patterns)) continue;
    uint8_t opsys = 0;
    uint32_t external = 0;
    zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &external);
    std::string attr = "----";
    // Members from other systems keep the dashes. For a DOS member, external 0x21 shows as "r--a".
    if (opsys == ZIP_OPSYS_DOS) {
      attr = std::string(1, external & 0x01 ? 'r' : 'w') + (external & 0x02 ? 'h' : '-') +
             (external & 0x04 ? 's' : '-') + (external & 0x20 ? 'a' : '-');
    }
    char line[160];
    std::snprintf(line, sizeof line, "%7llu  %-7s %7llu %3d%%  %s  %08x %s  ", (unsigned long long)st.size,
                  MethodName(st.comp_method), (unsigned long long)st.comp_size, SavedPercent(st.size, st.comp_size),
                  ListStamp(DosStampFromUnix(st.mtime)).c_str(), unsigned(st.crc), attr.c_str());
    std::string shown;
    // Control bytes in a name would break up the table. The name is joined outside the fixed
    // buffer, so a long one is not cut.
    for (unsigned char c : std::string_view(st.name)) shown += c < 0x20 || c == 0x7F ? '?' : char(c);
    Print(std::string(line) + shown + "\r\n");
    total += st.size;
    packed += st.comp_size;
    ++count;
  }
  char line[160];
  std::snprintf(line, sizeof line,
                " ------          ------  ---                                   -------\r\n"
                "%7llu         %7llu %3d%%                                %7zu\r\n",
                (unsigned long long)total, (unsigned long long)packed, SavedPercent(total, packed), count);
  Print(line);
  return count;
}

}  // namespace pc::archivers
