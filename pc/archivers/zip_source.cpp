/*
 * Lets libzip read and write through DOS file handles, with one callback serving both archives and
 * files to be added. A heap-allocated Source carries the state from command to command. Reads use
 * one handle on the original file, while writes go through a second handle to a temporary file
 * that a commit renames into place and a rollback deletes. The Source lives until libzip sends the
 * free command.
 */
#include "pc/archivers/zip_source.h"

#include <cerrno>
#include <cstring>

#include "pc/dos/dostime.h"
#include "pc/dos/files.h"

namespace pc::archivers {

namespace {

// `handle` is valid only while `open` is true, and `writeHandle` only while `writing` is. Both can
// be open together, since libzip copies unchanged members out of the old archive while it writes
// the new one.
struct Source {
  std::string path;
  bool writable = false;
  bool known = false;  // a member source: size and stamp given
  uint32_t size = 0, stamp = 0;
  uint16_t handle = 0;
  bool open = false;
  uint16_t writeHandle = 0;
  bool writing = false;
  std::string temp;
  zip_error_t error;
};

// Stores the error in the Source, where libzip fetches it with ZIP_SOURCE_ERROR after seeing the
// -1.
zip_int64_t Fail(Source& s, int zipError, int system = 0) {
  zip_error_set(&s.error, zipError, system);
  return -1;
}

zip_int64_t Seek(Source& s, uint16_t handle, void* data, zip_uint64_t len) {
  auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &s.error);
  if (!args) return -1;
  uint8_t origin = args->whence == SEEK_SET ? kSeekStart : args->whence == SEEK_CUR ? kSeekCurrent : kSeekEnd;
  // The DOS seek takes a signed 32-bit offset. Without this check the cast would turn 80000000h
  // into a negative one.
  if (args->offset > INT32_MAX || args->offset < INT32_MIN) return Fail(s, ZIP_ER_SEEK, EOVERFLOW);
  uint32_t position = 0;
  if (SeekFile(handle, int32_t(args->offset), origin, position) != 0) return Fail(s, ZIP_ER_SEEK, EINVAL);
  return 0;
}

zip_int64_t Tell(Source& s, uint16_t handle) {
  uint32_t position = 0;
  if (SeekFile(handle, 0, kSeekCurrent, position) != 0) return Fail(s, ZIP_ER_TELL, EINVAL);
  return position;
}

zip_int64_t Callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  Source& s = *static_cast<Source*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      if (OpenFile(s.path, kOpenRead | kShareDenyWrite, s.handle) != 0) return Fail(s, ZIP_ER_OPEN, ENOENT);
      s.open = true;
      return 0;
    case ZIP_SOURCE_READ: {
      uint32_t done = 0;
      // The cap makes the length fit the 32-bit count. A short read is allowed; a count of 0 means
      // the end of the file.
      if (len > 0x10000000) len = 0x10000000;
      if (ReadFile(s.handle, data, uint32_t(len), done) != 0) return Fail(s, ZIP_ER_READ, EIO);
      return done;
    }
    case ZIP_SOURCE_CLOSE:
      if (s.open) CloseFile(s.handle);
      s.open = false;
      return 0;
    case ZIP_SOURCE_SEEK:
      return Seek(s, s.handle, data, len);
    case ZIP_SOURCE_TELL:
      return Tell(s, s.handle);
    case ZIP_SOURCE_STAT: {
      auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s.error);
      if (!st) return -1;
      zip_stat_init(st);
      uint32_t size = s.size, stamp = s.stamp;
      // An archive is measured through a handle of its own, so this works whether or not the
      // source is open.
      if (!s.known) {
        uint16_t h = 0;
        // libzip takes exactly this pair, ZIP_ER_READ with ENOENT, to mean that the archive does
        // not exist yet; ZIP_CREATE depends on it.
        if (OpenFile(s.path, kOpenRead | kShareDenyNone, h) != 0) return Fail(s, ZIP_ER_READ, ENOENT);
        uint32_t end = 0;
        SeekFile(h, 0, kSeekEnd, end);
        GetFileTime(h, stamp);
        CloseFile(h);
        size = end;
      }
      int64_t seconds = 0;
      st->size = size;
      st->valid = ZIP_STAT_SIZE;
      if (UnixFromDosStamp(stamp, seconds)) {
        st->mtime = time_t(seconds);
        st->valid |= ZIP_STAT_MTIME;
      }
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s.error, data, len);
    case ZIP_SOURCE_FREE:
      // Cleans up whatever an unfinished read or write left behind. The Source is gone after this
      // command.
      if (s.open) CloseFile(s.handle);
      if (s.writing) {
        CloseFile(s.writeHandle);
        DeleteFile(s.temp);
      }
      zip_error_fini(&s.error);
      delete &s;
      return 0;
    case ZIP_SOURCE_BEGIN_WRITE: {
      // The temporary file goes into the archive's own directory, because a DOS rename cannot
      // cross drives. For "C:\WORK\A.ZIP" that is "C:\WORK\".
      size_t cut = s.path.find_last_of('\\');
      if (uint16_t rc = CreateTempFile(s.path.substr(0, cut + 1), 0, s.temp, s.writeHandle))
        return Fail(s, ZIP_ER_TMPOPEN, rc == 5 ? EACCES : EIO);
      s.writing = true;
      return 0;
    }
    case ZIP_SOURCE_WRITE: {
      uint32_t done = 0;
      // DOS reports a full disk as a successful write of fewer bytes, so the count must be checked
      // too.
      if (WriteFile(s.writeHandle, data, uint32_t(len), done) != 0 || done != len) return Fail(s, ZIP_ER_WRITE, ENOSPC);
      return done;
    }
    case ZIP_SOURCE_SEEK_WRITE:
      return Seek(s, s.writeHandle, data, len);
    case ZIP_SOURCE_TELL_WRITE:
      return Tell(s, s.writeHandle);
    case ZIP_SOURCE_COMMIT_WRITE: {
      // Cleared first, so that a later rollback or free does not close the handle a second time.
      // The failure branches below therefore delete the temporary file themselves.
      s.writing = false;
      if (CloseFile(s.writeHandle) != 0) {
        DeleteFile(s.temp);
        return Fail(s, ZIP_ER_WRITE, EIO);
      }
      uint8_t attr = 0;
      // A DOS rename fails if the target exists, so the old archive has to go first. The attribute
      // call only asks whether there is one.
      if (GetFileAttr(s.path, attr) == 0 && DeleteFile(s.path) != 0) {
        DeleteFile(s.temp);
        return Fail(s, ZIP_ER_RENAME, EACCES);
      }
      if (RenameFile(s.temp, s.path) != 0) {
        DeleteFile(s.temp);
        return Fail(s, ZIP_ER_RENAME, EACCES);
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
      if (DeleteFile(s.path) != 0) return Fail(s, ZIP_ER_REMOVE, EACCES);
      return 0;
    case ZIP_SOURCE_ACCEPT_EMPTY:
      return 0;  // a file of no bytes is no archive
    case ZIP_SOURCE_SUPPORTS:
      // The ready-made masks do not include ZIP_SOURCE_ACCEPT_EMPTY, so its bit is added; -1 ends
      // the argument list.
      return (s.writable ? ZIP_SOURCE_SUPPORTS_WRITABLE : ZIP_SOURCE_SUPPORTS_SEEKABLE) |
             zip_source_make_command_bitmap(ZIP_SOURCE_ACCEPT_EMPTY, -1);
    default:
      return Fail(s, ZIP_ER_OPNOTSUPP);
  }
}

}  // namespace

// Once created, the libzip source owns the Source and frees it through the callback. If creation
// fails no free command comes, so it is deleted here.
zip_source_t* ArchiveSource(const std::string& path, zip_error_t* error) {
  auto* s = new Source{.path = path, .writable = true};
  zip_error_init(&s->error);
  zip_source_t* src = zip_source_function_create(Callback, s, error);
  if (!src) {
    zip_error_fini(&s->error);
    delete s;
  }
  return src;
}

// Setting `known` makes a stat answer from the given size and stamp without opening the file.
// Ownership works as in ArchiveSource.
zip_source_t* MemberSource(zip_t* archive, const std::string& path, uint32_t size, uint32_t stamp) {
  auto* s = new Source{.path = path, .known = true, .size = size, .stamp = stamp};
  zip_error_init(&s->error);
  zip_source_t* src = zip_source_function(archive, Callback, s);
  if (!src) {
    zip_error_fini(&s->error);
    delete s;
  }
  return src;
}

}  // namespace pc::archivers
