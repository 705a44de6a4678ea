/*
 * Opens ZIP archives with libzip over a source that reads DOS file handles, words the failures,
 * and prints the member list. OpenZip tries the archive as it is and, for two kinds of refusal,
 * opens it again in another way before it settles on a message. DOS errors met below the library
 * are noted aside and collected with TakeArchiveDosError, so OpenZip drops an old one first and
 * asks for a new one before it words the library's code. ListZip takes the matching entries
 * through the small formatting functions to build its lines.
 */
#include "programs/archivers/zip_common.h"

#include <cerrno>
#include <cstdio>

#include "pc/dos/dostime.h"
#include "pc/dos/paths.h"
#include "programs/archivers/dos_io.h"
#include "programs/archivers/members.h"
#include "programs/archivers/zip_scan.h"
#include "programs/archivers/zip_source.h"

namespace pc::archivers {

std::string ArchiveName(const std::string& given, const char* defaultExt) {
  std::string name = given;
  // Only the part after the last backslash or colon is searched for a dot, so a dotted directory
  // does not count: C:\A.B\FOO gets the extension, C:\A.B\FOO.X does not.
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

zip_t* OpenZip(const std::string& path, int flags, std::string& error, ZipScan* scan) {
  // Called for its effect alone: a DOS error noted earlier must not be taken for the cause of this
  // opening's failure.
  TakeArchiveDosError();
  zip_error_t zerr;
  zip_error_init(&zerr);
  ZipScan scanned;
  if (scan) scanned = ScanZip(path, false);
  zip_source_t* src = ArchiveSource(path, &zerr);
  zip_t* za = src ? zip_open_from_source(src, flags, &zerr) : nullptr;
  if (!za && src && (flags & ZIP_RDONLY) && zip_error_code_zip(&zerr) == ZIP_ER_INCONS) {
    // A name flagged UTF-8 that is not, perhaps: the library refuses the
    // archive whole; read through the scan's patches, its members come out.
    if (!scan) scanned = ScanZip(path, false);
    // An archive the scan could not read is said to be one that cannot be read.
    if (scanned.error) NoteArchiveDosError(scanned.error);
    if (scanned.ok && !scanned.patches.empty()) {
      // A failed zip_open_from_source leaves the source with the caller, so the old one is freed
      // before the patched one takes its place. If that one cannot be made, src is null and the
      // steps below pass it by.
      zip_source_free(src);
      zip_error_fini(&zerr);
      zip_error_init(&zerr);
      src = ArchiveSource(path, &zerr, scanned.patches);
      za = src ? zip_open_from_source(src, flags, &zerr) : nullptr;
    }
  }
  if (scan) *scan = std::move(scanned);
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
    // DOS errors 2 and 3 (no such file, no such path) are left to the library's codes below, which
    // give the plainer "archive not found".
    if (dos != 0 && dos != 2 && dos != 3) error = DosErrorText(dos);
    else if (code == ZIP_ER_NOENT || (code == ZIP_ER_OPEN && !(flags & ZIP_CREATE)) ||
             (code == ZIP_ER_READ && zip_error_code_system(&zerr) == ENOENT))
      error = "archive not found";
    else if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS) error = "not a ZIP archive, or a damaged one";
    else error = zip_error_strerror(&zerr);
    if (src) zip_source_free(src);
  }
  zip_error_fini(&zerr);
  return za;
}

std::string ZipMemberName(zip_t* za, zip_uint64_t index, bool longNames) {
  const char* raw = zip_get_name(za, index, ZIP_FL_ENC_RAW);
  if (!raw) return {};
  if (!longNames) return raw;
  std::string_view r(raw);
  bool ascii = true;
  for (unsigned char c : r) ascii = ascii && c < 0x80;
  if (ascii) return std::string(r);
  // Strict decoding gives the name as UTF-8 text, by the entry's flag or from code page 437; where
  // it gives none, the raw bytes stand in.
  const char* strict = zip_get_name(za, index, ZIP_FL_ENC_STRICT);
  uint8_t opsys = 0;
  uint32_t external = 0;
  zip_file_get_external_attributes(za, index, 0, &opsys, &external);
  return ZipHostName(r, strict ? std::string_view(strict) : r, opsys);
}

uint8_t DosAttrOf(uint8_t opsys, uint32_t external) {
  switch (opsys) {
    case ZIP_OPSYS_DOS:
    case ZIP_OPSYS_OS_2:
    case ZIP_OPSYS_WINDOWS_NTFS:
    case ZIP_OPSYS_MVS:
    // 0x27 keeps read-only, hidden, system and archive, and drops the volume and directory bits:
    // 0x31 becomes 0x21.
    case ZIP_OPSYS_VFAT: return uint8_t(external & 0x27);
    case ZIP_OPSYS_UNIX:
      // No mode: the DOS attributes stand where DOS archivers put them.
      if ((external >> 16) == 0) return uint8_t(external & 0x27);
      // The Unix mode is in the upper 16 bits, and 0200 is the owner's write bit: mode 0644 gives
      // 0x20, mode 0444 gives 0x21.
      return uint8_t(0x20 | ((external >> 16) & 0200 ? 0 : 0x01));
    default: return 0x20;
  }
}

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

int SavedPercent(uint64_t size, uint64_t packed) {
  // Keeps the division from a zero size, and the unsigned subtraction from wrapping when packing
  // made the member larger.
  if (size == 0 || packed >= size) return 0;
  // The fraction is cut off: 1000 bytes packed to 333 give 66.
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

size_t ListZip(zip_t* za, const std::vector<std::string>& patterns, bool longNames) {
  Print(" Length  Method   Size  Ratio   Date    Time    CRC-32  Attr  Name\r\n");
  Print(" ------  ------   ----- -----   ----    ----   -------- ----  ----\r\n");
  uint64_t total = 0, packed = 0;
  size_t count = 0;
  zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0) continue;
    const std::string name = ZipMemberName(za, zip_uint64_t(i), longNames);
    // Passed over before the sums, so the totals cover just the lines printed.
    if (!MatchesAny(name, patterns, longNames)) continue;
    uint8_t opsys = 0;
    uint32_t external = 0;
    zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &external);
    const uint8_t a = DosAttrOf(opsys, external);
    const std::string attr =
        std::string(1, a & 0x01 ? 'r' : 'w') + (a & 0x02 ? 'h' : '-') + (a & 0x04 ? 's' : '-') + (a & 0x20 ? 'a' : '-');
    char line[160];
    std::snprintf(line, sizeof line, "%7llu  %-7s %7llu %3d%%  %s  %08x %s  ", (unsigned long long)st.size,
                  MethodName(st.comp_method), (unsigned long long)st.comp_size, SavedPercent(st.size, st.comp_size),
                  ListStamp(DosStampFromUnix(st.mtime)).c_str(), unsigned(st.crc), attr.c_str());
    Print(std::string(line) + Shown(name) + "\r\n");
    total += st.size;
    packed += st.comp_size;
    ++count;
  }
  // The ratio comes from the sums and is no average of the lines: 1000 packed to 500 and 10 to 10
  // give 49%.
  char line[160];
  std::snprintf(line, sizeof line,
                " ------          ------  ---                                   -------\r\n"
                "%7llu         %7llu %3d%%                                %7zu\r\n",
                (unsigned long long)total, (unsigned long long)packed, SavedPercent(total, packed), count);
  Print(line);
  return count;
}

}  // namespace pc::archivers
