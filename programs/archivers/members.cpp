/*
 * Maps stored member names to paths below a target, and reads ZIP and LZH archives so that a
 * caller can list their members or unpack one. SafeMemberPath takes a name part by part and either
 * joins the parts with "\" or returns nothing and sets a reason. ReadMembers and ExtractMember
 * look at the archive's first bytes to choose between libzip and the LZH reader. Each call opens
 * the archive anew, so no state passes between them; the bytes of an unpacked member reach the
 * disk through a callback given to WriteWholeFile.
 */
#include "programs/archivers/members.h"

#include <zip.h>

#include "pc/dos/attr.h"
#include "pc/dos/device_names.h"
#include "pc/dos/dostime.h"
#include "pc/dos/files.h"
#include "pc/dos/long_names.h"
#include "pc/dos/paths.h"
#include "pc/machine/ascii_case.h"
#include "pc/video/cp437.h"
#include "programs/archivers/dos_io.h"
#include "programs/archivers/lzh_read.h"
#include "programs/archivers/zip_common.h"

namespace pc::archivers {

namespace {

// The dot is refused too: DosComponent has split off the extension by then, so a dot still in the
// name part becomes "_".
bool DosNameChar(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return false;
  if (c >= 0x80) return c <= 0xA5;  // the accented letters of code page 437
  return std::string_view("\"*+,/:;<=>?[\\]|. ").find(char(c)) == std::string_view::npos;
}

std::string DosComponent(std::string_view part) {
  // The last dot splits the part: "archive.tar.gz" gives the name "archive.tar", cut to
  // "ARCHIVE_", and the extension "GZ".
  size_t dot = part.find_last_of('.');
  std::string_view name = part.substr(0, dot), ext = dot == std::string_view::npos ? "" : part.substr(dot + 1);
  auto clean = [](std::string_view s, size_t max) {
    std::string r;
    for (unsigned char c : s) {
      if (r.size() == max) break;
      // One byte in gives one byte out, so a UTF-8 letter of two bytes, such as C3 A9, becomes
      // "__" and uses two of the eight places.
      r += DosNameChar(c) ? UpperAscii(char(c)) : '_';
    }
    return r;
  };
  std::string out = clean(name, 8);
  // ".profile" has nothing before its dot and becomes "_.PRO".
  if (out.empty()) out = "_";
  std::string e = clean(ext, 3);
  if (!e.empty()) out += "." + e;
  return out;
}

// A name the PC opens as a device, in any case and whatever the
// extension: no file can have it, under the 8.3 services or the long ones.
bool DeviceName(std::string_view component) { return IsDosDeviceName(component); }

}  // namespace

bool IsDeviceName(std::string_view name) { return DeviceName(name); }

std::string SafeMemberPath(std::string_view member, std::string& why) {
  return SafeMemberPath(member, NameRules::Dos, why);
}

// `why` is written only on a refusal and not cleared on success, so a caller that tests it must
// pass it in empty.
std::string SafeMemberPath(std::string_view member, NameRules rules, std::string& why, size_t maxName) {
  std::string out;
  size_t at = 0;
  // With `<=` a trailing separator costs one more turn: "dir/" yields "dir", then an empty part at
  // 4, which is skipped, and `at` = 5 ends the loop.
  while (at <= member.size()) {
    size_t end = member.find_first_of("/\\", at);
    if (end == std::string_view::npos) end = member.size();
    std::string_view part = member.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    // A ".." is refused, not resolved, so even "a/../b", which would stay below the target, is
    // turned down.
    if (part == "..") {
      why = "leaves the target directory";
      return {};
    }
    // A drive letter before the first name, also behind the separators and
    // the "." parts that are dropped ("/C:/x", "./C:x").
    if (out.empty() && part.size() >= 2 && part[1] == ':' && (part[0] | 0x20) >= 'a' && (part[0] | 0x20) <= 'z') {
      // Judged on the stored part, because DosComponent would hide the drive by making "C:x" into
      // "C_X". Once a part has been kept, a colon further on no longer counts as a drive.
      why = "names a drive";
      return {};
    }
    std::string name;
    if (rules == NameRules::Dos) {
      name = DosComponent(part);
    } else if (part.find('\0') != std::string_view::npos) {
      why = "its name holds a NUL byte, which no host name can";
      return {};
    } else if (part.size() > maxName) {
      why = "a name in it is longer than the host takes (" + std::to_string(maxName) + " bytes)";
      return {};
    } else {
      name = part;
    }
    // Tested on the finished name, since that is what the PC would be asked to open.
    if (DeviceName(name)) {
      why = "is the name of a DOS device";
      return {};
    }
    if (!out.empty()) out += '\\';
    out += name;
  }
  // Reached with nothing kept when the name had only separators and "." parts, as "" and "./" do.
  if (out.empty()) why = "empty name";
  return out;
}

std::string PathTooLong(std::string_view full, NameRules rules) {
  if (rules == NameRules::Long) {
    if (full.size() > kMaxLongPath)
      return "its path is longer than the long-name services take (" + std::to_string(kMaxLongPath) + " bytes)";
    return {};
  }
  // As DOS counts them: the directory without its drive ("\DOS\UTIL"),
  // and the whole name.
  size_t cut = full.find_last_of('\\');
  // The drive's two characters are left out: in "C:\DOS\UTIL\A.TXT" the last "\" is at 11, so
  // `dir` is 9, the length of "\DOS\UTIL".
  size_t dir = cut == std::string_view::npos || cut < 2 ? 1 : cut - 2;
  if (dir > kMaxDirPathLength)
    return "its directory's path is longer than DOS takes (" + std::to_string(kMaxDirPathLength) + " characters)";
  if (full.size() > FullNameLimit())
    return "its path is longer than DOS takes (" + std::to_string(FullNameLimit()) + " characters)";
  return {};
}

std::string Cp437NameToUtf8(std::string_view cp437) {
  std::string out;
  for (unsigned char c : cp437) {
    if (c < 0x80) out += char(c);
    else AppendUtf8(out, Cp437ToUnicode(c));
  }
  return out;
}

std::string ZipHostName(std::string_view raw, std::string_view strict, uint8_t madeBy) {
  // Equal readings mean a flagged name or one of plain ASCII, where the maker does not matter.
  // Past this line the name is unflagged and has bytes from 80h up.
  if (raw == strict) return std::string(raw);
  // No UTF-8 flag. Archivers of DOS (FAT) and OS/2 (HPFS) store their
  // code page, CP437 by the format, and unzip takes those names as CP437;
  // the others store their file system's bytes, which unzip keeps as they
  // stand, and so do we.
  if (madeBy == ZIP_OPSYS_DOS || madeBy == ZIP_OPSYS_OS_2) return Cp437NameToUtf8(raw);
  return std::string(raw);
}

namespace {

// A file that cannot be opened also gives false, so the callers go on to LzhArchive::Open and
// return its error.
bool IsZip(const std::string& archive) {
  uint16_t h = 0;
  if (OpenFile(archive, kOpenRead | kShareDenyNone, h) != 0) return false;
  uint8_t head[4] = {};
  uint32_t done = 0;
  ReadFile(h, head, 4, done);
  CloseFile(h);
  // A ZIP begins with a local file header (3, 4) or, when it has no members, with the end record
  // (5, 6). A short read leaves `done` below 4 and fails here.
  return done == 4 && head[0] == 'P' && head[1] == 'K' &&
         ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
}

const char* ZipMethod(int method) {
  switch (method) {
    case ZIP_CM_STORE: return "Stored";
    case ZIP_CM_DEFLATE: return "Deflated";
    case ZIP_CM_DEFLATE64: return "Defl64";
    case ZIP_CM_BZIP2: return "BZip2";
    case 1: return "Shrunk";
    case 2:
    case 3:
    case 4:
    case 5: return "Reduced";
    case 6: return "Imploded";
    default: return "Unknown";
  }
}

constexpr const char* kNoArchive = "not a ZIP or LZH archive, or a damaged one";

}  // namespace

bool ReadMembers(const std::string& archive, std::vector<ArchiveMember>& members, std::string& error) {
  members.clear();
  if (IsZip(archive)) {
    zip_t* za = OpenZip(archive, ZIP_RDONLY | ZIP_CHECKCONS, error);
    if (!za) return false;
    for (zip_int64_t i = 0, n = zip_get_num_entries(za, 0); i < n; ++i) {
      zip_stat_t st;
      if (zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0) continue;
      ArchiveMember m;
      // What the archive holds: its names as host names, as the members
      // are unpacked by.
      m.name = ZipMemberName(za, zip_uint64_t(i), true);
      m.size = st.size;
      m.packed = st.comp_size;
      m.method = ZipMethod(st.comp_method);
      m.stamp = DosStampFromUnix(st.mtime);
      // A directory is told by the final "/" of its name alone.
      m.directory = !m.name.empty() && m.name.back() == '/';
      members.push_back(std::move(m));
    }
    zip_discard(za);
    return true;
  }
  LzhArchive lzh;
  if (!lzh.Open(archive, error)) return false;
  for (LzhMember m; lzh.Next(m);) members.push_back({m.name, m.size, m.packed, m.method, m.stamp, m.dir});
  // No members is an error only for an empty file or one with a damaged end; otherwise it is an
  // empty archive, and the list stays empty.
  if (lzh.NoMembers() && (lzh.FileSize() == 0 || lzh.EndsDamaged())) {
    error = kNoArchive;
    return false;
  }
  return true;
}

namespace {

// What CopyZipMember gets through its `void*`. ExtractMember opens `file` and closes it again;
// `size` is the unpacked size the archive states.
struct ZipCopy {
  zip_file_t* file = nullptr;
  uint64_t size = 0;
};

bool CopyZipMember(void* context, uint16_t handle, std::string& error) {
  auto& c = *static_cast<ZipCopy*>(context);
  std::vector<uint8_t> buf(64 * 1024);
  uint64_t total = 0;
  for (;;) {
    zip_int64_t n = zip_fread(c.file, buf.data(), buf.size());
    if (n < 0) {
      zip_error_t* e = zip_file_get_error(c.file);
      error = ZipFailure(e);
      return false;
    }
    // The loop has to read up to this zero, because libzip compares the CRC only at the end of the
    // data and reports a mismatch as a negative count.
    if (n == 0) break;
    total += uint64_t(n);
    if (!WriteAll(handle, buf.data(), size_t(n), error)) return false;
  }
  if (total != c.size) {
    error = "the member is damaged";
    return false;
  }
  return true;
}

}  // namespace

std::string ExtractMember(const std::string& archive, size_t index, const std::string& path) {
  std::string error;
  NewFile file{.path = path, .replacing = true};
  if (IsZip(archive)) {
    zip_t* za = OpenZip(archive, ZIP_RDONLY | ZIP_CHECKCONS, error);
    if (!za) return error;
    zip_stat_t st;
    if (zip_stat_index(za, index, 0, &st) != 0) {
      zip_discard(za);
      return "no such member";
    }
    ZipCopy c{.file = zip_fopen_index(za, index, 0), .size = st.size};
    if (!c.file) {
      // The error text is taken before zip_discard, which frees the archive that holds it.
      error = ZipFailure(za);
      zip_discard(za);
      return error;
    }
    file.stamp = DosStampFromUnix(st.mtime);
    error = WriteWholeFile(file, CopyZipMember, &c);
    // The member is closed before the archive it reads from, whether or not the writing worked.
    zip_fclose(c.file);
    zip_discard(za);
    return error;
  }
  LzhArchive lzh;
  if (!lzh.Open(archive, error)) return error;
  LzhMember m;
  // LZH members are reached by walking from the first. When `i` meets `index`, `lzh` stands at
  // that member, which is why the archive itself is the context for ProduceLzhMember.
  for (size_t i = 0; lzh.Next(m); ++i) {
    if (i != index) continue;
    // Checked before WriteWholeFile, so an unsupported method leaves an existing file at `path`
    // untouched.
    if (!LzhArchive::Decodes(m.method)) return "method " + m.method + " is not supported";
    file.stamp = m.stamp;
    return WriteWholeFile(file, ProduceLzhMember, &lzh);
  }
  return "no such member";
}

}  // namespace pc::archivers
