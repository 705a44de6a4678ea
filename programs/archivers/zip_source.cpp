/*
 * Lets libzip read and write files through DOS handles. ArchiveSource and MemberSource each
 * allocate a Source and register Callback with it; from then on the library drives everything by
 * sending commands. Reads run through a buffer and then the patches, while a seek for reading only
 * changes the position kept in the Source. Writes go to a temporary file between BEGIN_WRITE and
 * COMMIT_WRITE or ROLLBACK_WRITE, and the commit puts it in the archive's place. Failures are
 * stored in the Source for the library to fetch, with the DOS code noted separately.
 */
#include "programs/archivers/zip_source.h"

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <vector>

#include "pc/dos/dostime.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "programs/archivers/dos_io.h"

namespace pc::archivers {

namespace {

// The state behind one libzip source. The library holds it from the moment the source is created
// until ZIP_SOURCE_FREE deletes it.
struct Source {
  std::string path;
  bool writable = false;
  bool known = false;      // a member source: size and stamp given
  bool longNames = false;  // `path` is host-named
  uint32_t size = 0, stamp = 0;
  uint16_t handle = 0;
  bool open = false;
  // Separate from `handle`, so the old archive can still be read while the new one is written. It
  // and `temp` mean something only while `writing` is set.
  uint16_t writeHandle = 0;
  bool writing = false;
  bool existed = false;  // the archive was there when writing began
  std::string temp;
  zip_error_t error;
  // Reads go through a buffer: the library reads each member's header in
  // pieces of a few bytes.
  std::vector<uint8_t> buf;
  // `at` is the position the library sees, `physical` where the DOS handle really stands, and
  // `end` the size found at opening. The buffer holds `bufLen` bytes of the file from `bufStart`
  // on; a length of 0 makes it empty.
  uint64_t bufStart = 0, at = 0, physical = 0, end = 0;
  size_t bufLen = 0;
  std::vector<std::pair<uint64_t, uint8_t>> patches;  // bytes read in place of the file's
};

// Puts the patches that fall in [from, from + n) into what was read there.
void Patch(const Source& s, uint64_t from, uint8_t* data, size_t n) {
  // Finds the first patch at `from` or later, which needs the list sorted. With patches at 99, 105
  // and 110, a read of 10 bytes from 100 changes data[5] alone.
  auto it = std::lower_bound(s.patches.begin(), s.patches.end(), std::pair<uint64_t, uint8_t>{from, 0});
  for (; it != s.patches.end() && it->first < from + n; ++it) data[it->first - from] = it->second;
}

constexpr size_t kReadBuffer = 64 * 1024;

// `dos`: the DOS error behind it, kept for the archiver's line.
zip_int64_t Fail(Source& s, int zipError, int system = 0, uint16_t dos = 0) {
  // The -1 tells libzip that the command failed; it then asks for the stored error with
  // ZIP_SOURCE_ERROR.
  zip_error_set(&s.error, zipError, system);
  if (dos != 0) NoteArchiveDosError(dos);
  return -1;
}

// A file that is not there is one the library may make; any other failure
// to open it is no such file (an archive that cannot be read is never taken
// for a new, empty one).
zip_int64_t OpenFailed(Source& s, int zipError, uint16_t rc) {
  return rc == kFileNotFound || rc == kPathNotFound ? Fail(s, zipError, ENOENT, rc) : Fail(s, zipError, EIO, rc);
}

// Moves the handle by relative steps, as one DOS seek takes a signed 32-bit distance: from 0 to
// 3,000,000,000 it goes 2,147,483,647 and then 852,516,353. No call is made when the handle
// already stands there.
bool PlaceHandle(Source& s, uint64_t position) {
  while (s.physical != position) {
    int64_t delta = int64_t(position) - int64_t(s.physical);
    int32_t step = int32_t(std::clamp<int64_t>(delta, INT32_MIN, INT32_MAX));
    uint32_t now = 0;
    if (SeekFile(s.handle, step, kSeekCurrent, now) != 0) return false;
    s.physical = now;
    if (step == 0) break;
  }
  return true;
}

// Each turn of the loop either copies from the buffer, reads a large piece straight to the caller,
// or refills the buffer for the next turn to copy from. At the end of the file it returns fewer
// bytes than asked, down to 0.
zip_int64_t ReadBuffered(Source& s, void* data, zip_uint64_t len) {
  auto* out = static_cast<uint8_t*>(data);
  zip_uint64_t done = 0;
  while (done < len && s.at < s.end) {
    if (s.at >= s.bufStart && s.at < s.bufStart + s.bufLen) {
      size_t n = size_t(std::min<uint64_t>(len - done, s.bufStart + s.bufLen - s.at));
      std::memcpy(out + done, s.buf.data() + (s.at - s.bufStart), n);
      done += n;
      s.at += n;
      continue;
    }
    if (!PlaceHandle(s, s.at)) return Fail(s, ZIP_ER_SEEK, EINVAL);
    zip_uint64_t want = len - done;
    uint32_t got = 0;
    // A request this large gains nothing from the buffer, whose old contents stay valid as
    // `bufStart` still describes them. The cap keeps the count within 32 bits, and the loop
    // fetches the rest.
    if (want >= kReadBuffer) {
      if (uint16_t rc = ReadFile(s.handle, out + done, uint32_t(std::min<zip_uint64_t>(want, 0x10000000)), got))
        return Fail(s, ZIP_ER_READ, EIO, rc);
      s.physical += got;
      if (got == 0) break;
      done += got;
      s.at += got;
      continue;
    }
    s.buf.resize(kReadBuffer);
    if (uint16_t rc = ReadFile(s.handle, s.buf.data(), uint32_t(kReadBuffer), got))
      return Fail(s, ZIP_ER_READ, EIO, rc);
    s.physical += got;
    s.bufStart = s.at;
    s.bufLen = got;
    // The file gave less than `end` promised; without this stop the loop would never finish.
    if (got == 0) break;
  }
  return zip_int64_t(done);
}

zip_int64_t SeekRead(Source& s, void* data, zip_uint64_t len) {
  // Works out the new position from the library's arguments and refuses one outside the file. The
  // DOS handle is not moved until a read misses the buffer.
  zip_int64_t position = zip_source_seek_compute_offset(s.at, s.end, data, len, &s.error);
  if (position < 0) return -1;
  s.at = uint64_t(position);
  return 0;
}

zip_int64_t Seek(Source& s, uint16_t handle, void* data, zip_uint64_t len) {
  auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &s.error);
  if (!args) return -1;
  uint8_t origin = args->whence == SEEK_SET ? kSeekStart : args->whence == SEEK_CUR ? kSeekCurrent : kSeekEnd;
  if (args->offset > INT32_MAX || args->offset < INT32_MIN) return Fail(s, ZIP_ER_SEEK, EOVERFLOW);
  uint32_t position = 0;
  if (SeekFile(handle, int32_t(args->offset), origin, position) != 0) return Fail(s, ZIP_ER_SEEK, EINVAL);
  return 0;
}

zip_int64_t Tell(Source& s, uint16_t handle) {
  uint32_t position = 0;
  // A seek by nothing from the current place reports that place.
  if (SeekFile(handle, 0, kSeekCurrent, position) != 0) return Fail(s, ZIP_ER_TELL, EINVAL);
  return position;
}

zip_int64_t Callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  Source& s = *static_cast<Source*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN: {
      if (uint16_t rc = OpenForReading(s.path, s.longNames, kOpenRead | kShareDenyWrite, s.handle))
        return OpenFailed(s, ZIP_ER_OPEN, rc);
      s.open = true;
      uint32_t end = 0;
      SeekFile(s.handle, 0, kSeekEnd, end);
      // Measuring the size left the handle at the end, so `physical` says so and the first read
      // seeks back to 0.
      s.end = s.physical = end;
      s.at = s.bufStart = 0;
      s.bufLen = 0;
      return 0;
    }
    case ZIP_SOURCE_READ: {
      // Taken before ReadBuffered moves `at`. The patches go into the caller's copy and not the
      // buffer, so a second read of the same bytes is patched again.
      const uint64_t from = s.at;
      zip_int64_t n = ReadBuffered(s, data, len);
      if (n > 0 && !s.patches.empty()) Patch(s, from, static_cast<uint8_t*>(data), size_t(n));
      return n;
    }
    case ZIP_SOURCE_CLOSE:
      if (s.open) CloseFile(s.handle);
      s.open = false;
      s.buf.clear();
      // clear() alone would keep the 64 KB, and sources of added files can wait in numbers until
      // the archive is closed.
      s.buf.shrink_to_fit();
      s.bufLen = 0;
      return 0;
    case ZIP_SOURCE_SEEK: return SeekRead(s, data, len);
    case ZIP_SOURCE_TELL: return zip_int64_t(s.at);
    case ZIP_SOURCE_STAT: {
      auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s.error);
      if (!st) return -1;
      zip_stat_init(st);
      uint32_t size = s.size, stamp = s.stamp;
      if (!s.known && s.open) {
        // Asked again for every member read: the size is known, and the
        // archive's own time is of no use there.
        zip_stat_init(st);
        st->size = s.end;
        st->valid = ZIP_STAT_SIZE;
        return sizeof(*st);
      }
      if (!s.known) {
        uint16_t h = 0;
        // A stat before the source is opened uses a handle of its own. A missing file gives
        // ZIP_ER_READ with ENOENT, by which libzip knows that there is no archive yet.
        if (uint16_t rc = OpenForReading(s.path, s.longNames, kOpenRead | kShareDenyNone, h))
          return OpenFailed(s, ZIP_ER_READ, rc);
        uint32_t end = 0;
        SeekFile(h, 0, kSeekEnd, end);
        GetFileTime(h, stamp);
        CloseFile(h);
        size = end;
      }
      int64_t seconds = 0;
      st->size = size;
      st->valid = ZIP_STAT_SIZE;
      // A stamp that cannot be converted leaves the time unmarked, and the library gets the size
      // alone.
      if (UnixFromDosStamp(stamp, seconds)) {
        st->mtime = time_t(seconds);
        st->valid |= ZIP_STAT_MTIME;
      }
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&s.error, data, len);
    case ZIP_SOURCE_FREE:
      if (s.open) CloseFile(s.handle);
      if (s.writing) {
        CloseFile(s.writeHandle);
        DeleteFile(s.temp);
      }
      zip_error_fini(&s.error);
      delete &s;
      return 0;
    case ZIP_SOURCE_BEGIN_WRITE: {
      uint8_t attr = 0;
      const uint16_t looked = GetFileAttr(s.path, attr);
      if (looked != 0 && looked != kFileNotFound) return Fail(s, ZIP_ER_READ, EIO, looked);
      s.existed = looked == 0;
      size_t cut = s.path.find_last_of('\\');
      // The temporary file is made in the archive's own directory, so that a rename can put it in
      // place: for C:\ZIPS\A.ZIP that is C:\ZIPS\.
      if (uint16_t rc = CreateTempFile(s.path.substr(0, cut + 1), 0, s.temp, s.writeHandle))
        return Fail(s, ZIP_ER_TMPOPEN, rc == 5 ? EACCES : EIO, rc);
      s.writing = true;
      return 0;
    }
    case ZIP_SOURCE_WRITE: {
      uint32_t done = 0;
      uint16_t rc = WriteFile(s.writeHandle, data, uint32_t(len), done);
      // DOS reports a full disk as a successful write of fewer bytes, so the count is checked as
      // well as the code.
      if (rc != 0 || done != len) return Fail(s, ZIP_ER_WRITE, ENOSPC, rc != 0 ? rc : uint16_t(kDiskFull));
      return done;
    }
    case ZIP_SOURCE_SEEK_WRITE: return Seek(s, s.writeHandle, data, len);
    case ZIP_SOURCE_TELL_WRITE: return Tell(s, s.writeHandle);
    case ZIP_SOURCE_COMMIT_WRITE: {
      // Cleared first, because the handle and the temporary file are dealt with below on each
      // path; a later rollback or free must not close or delete them again.
      s.writing = false;
      // The new archive's data reaches the disk before it takes the old
      // one's place, by one rename over it: a crash leaves one of them.
      uint16_t commit = s.existed ? CommitFile(s.writeHandle) : 0;
      // Closed even when the flush failed, since the file cannot be deleted while open; the
      // flush's error is the one reported.
      uint16_t closed = CloseFile(s.writeHandle);
      if (closed != 0 || commit != 0) {
        DeleteFile(s.temp);
        return Fail(s, ZIP_ER_WRITE, EIO, commit != 0 ? commit : closed);
      }
      if (uint16_t rc = PutInPlace(s.temp, s.path, s.existed)) {
        DeleteFile(s.temp);
        return Fail(s, ZIP_ER_RENAME, EACCES, rc);
      }
      return 0;
    }
    case ZIP_SOURCE_ROLLBACK_WRITE:
      if (s.writing) {
        CloseFile(s.writeHandle);
        DeleteFile(s.temp);
      }
      s.writing = false;
      return 0;
    case ZIP_SOURCE_REMOVE:
      if (uint16_t rc = DeleteFile(s.path)) return Fail(s, ZIP_ER_REMOVE, EACCES, rc);
      return 0;
    case ZIP_SOURCE_ACCEPT_EMPTY: return 0;  // a file of no bytes is no archive
    case ZIP_SOURCE_SUPPORTS:
      // ACCEPT_EMPTY is in neither ready-made set, so it is added by hand; -1 ends the list.
      return (s.writable ? ZIP_SOURCE_SUPPORTS_WRITABLE : ZIP_SOURCE_SUPPORTS_SEEKABLE) |
             zip_source_make_command_bitmap(ZIP_SOURCE_ACCEPT_EMPTY, -1);
    default: return Fail(s, ZIP_ER_OPNOTSUPP);
  }
}

}  // namespace

zip_source_t* ArchiveSource(const std::string& path, zip_error_t* error,
                            std::vector<std::pair<uint64_t, uint8_t>> patches) {
  auto* s = new Source{.path = path, .writable = true};
  s->patches = std::move(patches);
  zip_error_init(&s->error);
  zip_source_t* src = zip_source_function_create(Callback, s, error);
  // No source was made, so no ZIP_SOURCE_FREE will come and the state is deleted here.
  if (!src) {
    zip_error_fini(&s->error);
    delete s;
  }
  return src;
}

// With `known` set, a stat is answered from the given size and stamp without touching the file,
// which is opened only when the library begins to read it.
zip_source_t* MemberSource(zip_t* archive, const std::string& path, bool longNames, uint32_t size, uint32_t stamp) {
  auto* s = new Source{.path = path, .known = true, .longNames = longNames, .size = size, .stamp = stamp};
  zip_error_init(&s->error);
  zip_source_t* src = zip_source_function(archive, Callback, s);
  if (!src) {
    zip_error_fini(&s->error);
    delete s;
  }
  return src;
}

}  // namespace pc::archivers
