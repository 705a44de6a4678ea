/*
 * Lists the members of a ZIP or LZH archive and unpacks a single one chosen by its index. The
 * leading bytes pick the route: ZIP goes through libzip, everything else to the LZH reader, which
 * pulls its bytes from a DOS handle through three small callbacks. Both extraction routes meet in
 * one copy routine, handed to WriteWholeFile together with a context that says where the bytes
 * come from. No state is kept between calls, so each one opens the archive afresh.
 */
#include "pc/archivers/members.h"

#include <lha_input_stream.h>
#include <lha_reader.h>
#include <zip.h>

#include <cstring>

#include "pc/archivers/dos_io.h"
#include "pc/archivers/lh5_encoder.h"
#include "pc/archivers/zip_common.h"
#include "pc/dos/dostime.h"
#include "pc/dos/files.h"

namespace pc::archivers {

namespace {

// Besides the local header mark "PK\3\4" this takes "PK\5\6", the end record that an archive
// without members starts with. A file that cannot be opened or is shorter than four bytes counts
// as not ZIP, so the LZH route then reports the error.
bool IsZip(const std::string& archive) {
  uint16_t h = 0;
  if (OpenFile(archive, kOpenRead | kShareDenyNone, h) != 0) return false;
  uint8_t head[4] = {};
  uint32_t done = 0;
  ReadFile(h, head, 4, done);
  CloseFile(h);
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
    case 2: case 3: case 4: case 5: return "Reduced";
    case 6: return "Imploded";
    default: return "Unknown";
  }
}

struct LzhStream {
  uint16_t handle = 0;
};
// The LZH library expects a negative result for a failure, while 0 is the normal end of the data.
int LzhRead(void* h, void* buf, size_t len) {
  uint32_t done = 0;
  if (ReadFile(static_cast<LzhStream*>(h)->handle, buf, uint32_t(len), done) != 0) return -1;
  return int(done);
}
// The result is the reverse of a DOS code: nonzero means the skip worked, hence the comparison
// with 0.
int LzhSkip(void* h, size_t bytes) {
  uint32_t position = 0;
  return SeekFile(static_cast<LzhStream*>(h)->handle, int32_t(bytes), kSeekCurrent, position) == 0;
}
// Does nothing because WalkLzh opened the handle and hands it to its own DosFile.
void LzhClose(void*) {}
const LHAInputStreamType kLzhStream = {LzhRead, LzhSkip, LzhClose};

// Walks the LZH archive; `visit` gets each header and may read its data.
template <typename Visit>
bool WalkLzh(const std::string& archive, std::string& error, Visit visit) {
  LzhStream s;
  if (OpenFile(archive, kOpenRead | kShareDenyWrite, s.handle) != 0) {
    error = "cannot open the archive";
    return false;
  }
  DosFile file(s.handle);
  LHAInputStream* in = lha_input_stream_new(&kLzhStream, &s);
  LHAReader* reader = in ? lha_reader_new(in) : nullptr;
  if (!reader) {
    if (in) lha_input_stream_free(in);
    error = "out of memory";
    return false;
  }
  // Directories come as plain entries in stored order. Listing and extraction both count entries
  // in this one loop, so an index means the same entry in both.
  lha_reader_set_dir_policy(reader, LHA_READER_DIR_PLAIN);
  size_t index = 0;
  bool any = false, ok = true;
  while (const LHAFileHeader* h = lha_reader_next_file(reader)) {
    any = true;
    // A visitor returns false to stop early, which is not always a failure: ExtractMember does so
    // after a successful copy too. The visitor sets `error` itself, and callers that stop early
    // must judge by that text.
    if (!visit(reader, h, index++)) {
      ok = false;
      break;
    }
  }
  lha_reader_free(reader);
  lha_input_stream_free(in);
  if (!any && ok) {
    error = "not a ZIP or LZH archive, or a damaged one";
    return false;
  }
  return ok;
}

// For header levels 0 and 1 the name is taken from the raw header: its length is byte 21 and its
// text starts at byte 22. The bounds check comes first, so a 10-byte name needs at least 32 raw
// bytes. Both "\" and 0xFF become "/", so "DOCS\A.TXT" reads "DOCS/A.TXT". Level 1 also puts the
// library's path in front.
std::string LzhName(const LHAFileHeader* h) {
  std::string name = std::string(h->path ? h->path : "") + (h->filename ? h->filename : "");
  if (h->header_level <= 1 && h->raw_data && h->raw_data_len >= 22 && 22u + h->raw_data[21] <= h->raw_data_len) {
    std::string raw(reinterpret_cast<const char*>(h->raw_data) + 22, h->raw_data[21]);
    for (char& c : raw)
      if (c == '\\' || c == '\xff') c = '/';
    name = (h->header_level == 1 && h->path ? std::string(h->path) : "") + raw;
  }
  return name;
}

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
      m.name = st.name;
      m.size = st.size;
      m.packed = st.comp_size;
      m.method = ZipMethod(st.comp_method);
      m.stamp = DosStampFromUnix(st.mtime);
      m.directory = !m.name.empty() && m.name.back() == '/';
      members.push_back(std::move(m));
    }
    zip_discard(za);
    return true;
  }
  return WalkLzh(archive, error, [&](LHAReader*, const LHAFileHeader* h, size_t) {
    ArchiveMember m;
    m.name = LzhName(h);
    m.size = h->length;
    m.packed = h->compressed_length;
    m.method.assign(h->compress_method, strnlen(h->compress_method, 5));
    m.directory = m.method == LHA_COMPRESS_TYPE_DIR;
    // Old headers hold the packed DOS stamp itself, low byte first, so no time conversion is
    // needed: bytes 00 60 21 5A give 0x5A216000. Newer levels carry a Unix time.
    m.stamp = h->header_level <= 1 && h->raw_data_len >= 19
                  ? uint32_t(h->raw_data[15] | h->raw_data[16] << 8 | h->raw_data[17] << 16 | uint32_t(h->raw_data[18]) << 24)
                  : DosStampFromUnix(h->timestamp);
    members.push_back(std::move(m));
    return true;
  });
}

namespace {

// Exactly one of `zf` and `reader` is set, and that choice selects the source in CopyOut. `crc` is
// used for LZH only, as libzip checks its own.
struct Copy {
  zip_file_t* zf = nullptr;
  LHAReader* reader = nullptr;
  uint64_t size = 0;
  uint16_t crc = 0;
};

bool CopyOut(void* context, uint16_t handle, std::string& error) {
  auto& c = *static_cast<Copy*>(context);
  std::vector<uint8_t> buf(64 * 1024);
  uint64_t total = 0;
  uint16_t crc = 0;
  for (;;) {
    int64_t n = c.zf ? zip_fread(c.zf, buf.data(), buf.size()) : int64_t(lha_reader_read(c.reader, buf.data(), buf.size()));
    if (n < 0) {
      // Only the ZIP source can get here: the LZH reader returns an unsigned count, so damage
      // there shows up as an early end and is caught by the size or CRC test below.
      zip_error_t* e = zip_file_get_error(c.zf);
      error = zip_error_code_zip(e) == ZIP_ER_CRC ? "CRC error, the member is damaged" : zip_error_strerror(e);
      return false;
    }
    if (n == 0) break;
    if (c.reader) crc = LzhCrc(crc, buf.data(), size_t(n));
    total += uint64_t(n);
    uint32_t done = 0;
    // DOS reports a full disk as a successful write of fewer bytes, so the count has to be
    // compared as well.
    if (WriteFile(handle, buf.data(), uint32_t(n), done) != 0 || done != uint32_t(n)) {
      error = "disk full";
      return false;
    }
  }
  if (total != c.size) {
    error = "the member is damaged";
    return false;
  }
  if (c.reader && crc != c.crc) {
    error = "CRC error, the member is damaged";
    return false;
  }
  return true;
}

}  // namespace

std::string ExtractMember(const std::string& archive, size_t index, const std::string& path) {
  std::string error;
  if (IsZip(archive)) {
    zip_t* za = OpenZip(archive, ZIP_RDONLY | ZIP_CHECKCONS, error);
    if (!za) return error;
    zip_stat_t st;
    if (zip_stat_index(za, index, 0, &st) != 0) {
      zip_discard(za);
      return "no such member";
    }
    Copy c{.zf = zip_fopen_index(za, index, 0), .size = st.size};
    if (!c.zf) {
      error = zip_strerror(za);
      zip_discard(za);
      return error;
    }
    error = WriteWholeFile(path, true, DosStampFromUnix(st.mtime), 0x20, CopyOut, &c);
    zip_fclose(c.zf);
    zip_discard(za);
    return error;
  }
  bool found = false;
  WalkLzh(archive, error, [&](LHAReader* reader, const LHAFileHeader* h, size_t i) {
        if (i != index) return true;
        found = true;
        std::string method(h->compress_method, strnlen(h->compress_method, 5));
        // Accepts "-lh0-" to "-lh7-". A directory entry, "-lhd-", fails on its fourth character,
        // and "-lz5-" on its third.
        if (method.size() != 5 || method.compare(0, 3, "-lh") != 0 || method[3] < '0' || method[3] > '7') {
          error = "method " + method + " is not supported";
          return false;
        }
        Copy c{.reader = reader, .size = h->length, .crc = h->crc};
        error = WriteWholeFile(path, true, DosStampFromUnix(h->timestamp), 0x20, CopyOut, &c);
        return false;
      });
  // The walk's own result is ignored, since it is false after a good copy as well. An empty
  // `error` without a hit means the index lies past the last entry.
  if (!found && error.empty()) return "no such member";
  return error;
}

}  // namespace pc::archivers
