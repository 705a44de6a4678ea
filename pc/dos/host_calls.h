// The one door of the PC's host calls on files: every open, read, write,
// rename, delete, sync and change of attributes or times the PC makes for
// the programs it runs goes through one of the calls below, each counted by
// its kind, so that a test can make the Nth call of a kind fail with an
// error of its choice, end the process right there (as kill -9 would: no
// exit handler, nothing flushed), or change a file on the host just before
// it. Nothing in the programs arms it (no variable, no key): tests arm it
// in-process. With nothing armed a call costs one counter and one test.
//
// The calls take and give what the host calls do (-1 and errno on failure).
// Reads of directories by the read-ahead workers are not counted: they run
// on threads of their own, and change nothing.
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace pc::hostcall {

enum class Kind : uint8_t {
  Open,       // a file or directory opened as it is
  Create,     // a file opened to be made or truncated (O_CREAT, O_TRUNC)
  Read,       // data read from a file
  Write,      // data written into a file, or its length set
  CopyRange,  // data copied from file to file by the host (copy_file_range)
  Sync,       // fdatasync, fsync, syncfs
  Rename,     // rename, exchange
  Link,       // a second name for a file
  Unlink,
  Mkdir,
  Rmdir,
  Chmod,     // permissions
  SetXattr,  // the DOS attributes kept beside the file
  SetTime,
  kKinds,
};

namespace detail {
extern unsigned counts[size_t(Kind::kKinds)];
extern bool armed;
extern bool afresh;
// The armed call's turn: true (with errno set) when it is to fail. May end
// the process or run an action first.
bool Act(Kind kind, unsigned n);
}  // namespace detail

// Before a host call of the kind: true (with errno set) when it is to fail
// instead of being made. May end the process.
inline bool Fails(Kind kind) {
  const unsigned n = ++detail::counts[size_t(kind)];
  return __builtin_expect(detail::armed, false) && detail::Act(kind, n);
}

// The calls.
inline int Open(const char* path, int flags, mode_t mode = 0) {
  return Fails(flags & (O_CREAT | O_TRUNC) ? Kind::Create : Kind::Open) ? -1 : ::open(path, flags, mode);
}
inline int OpenAt(int dirFd, const char* name, int flags, mode_t mode = 0) {
  return Fails(flags & (O_CREAT | O_TRUNC) ? Kind::Create : Kind::Open) ? -1 : ::openat(dirFd, name, flags, mode);
}
inline ssize_t Read(int fd, void* buffer, size_t count) { return Fails(Kind::Read) ? -1 : ::read(fd, buffer, count); }
inline ssize_t Write(int fd, const void* buffer, size_t count) {
  return Fails(Kind::Write) ? -1 : ::write(fd, buffer, count);
}
inline int Truncate(int fd, off_t length) { return Fails(Kind::Write) ? -1 : ::ftruncate(fd, length); }
inline ssize_t CopyRange(int in, int out, size_t count) {
  return Fails(Kind::CopyRange) ? -1 : ::copy_file_range(in, nullptr, out, nullptr, count, 0);
}
inline int DataSync(int fd) { return Fails(Kind::Sync) ? -1 : ::fdatasync(fd); }
inline int FileSync(int fd) { return Fails(Kind::Sync) ? -1 : ::fsync(fd); }
inline int FileSystemSync(int fd) { return Fails(Kind::Sync) ? -1 : ::syncfs(fd); }
// renameat2 with its flags (RENAME_NOREPLACE, RENAME_EXCHANGE), 0 a rename.
inline int Rename(const char* from, const char* to, unsigned flags = 0) {
  return Fails(Kind::Rename) ? -1 : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}
inline int Link(const char* file, const char* name) { return Fails(Kind::Link) ? -1 : ::link(file, name); }
inline int Unlink(const char* path) { return Fails(Kind::Unlink) ? -1 : ::unlink(path); }
inline int UnlinkAt(int dirFd, const char* name) { return Fails(Kind::Unlink) ? -1 : ::unlinkat(dirFd, name, 0); }
inline int Mkdir(const char* path, mode_t mode) { return Fails(Kind::Mkdir) ? -1 : ::mkdir(path, mode); }
inline int Rmdir(const char* path) { return Fails(Kind::Rmdir) ? -1 : ::rmdir(path); }
inline int Chmod(const char* path, mode_t mode) { return Fails(Kind::Chmod) ? -1 : ::chmod(path, mode); }
inline int ChmodFd(int fd, mode_t mode) { return Fails(Kind::Chmod) ? -1 : ::fchmod(fd, mode); }
inline int SetXattr(const char* path, const char* name, const void* value, size_t size) {
  return Fails(Kind::SetXattr) ? -1 : ::setxattr(path, name, value, size, 0);
}
inline int SetTimes(const char* path, const struct timespec times[2]) {
  return Fails(Kind::SetTime) ? -1 : ::utimensat(AT_FDCWD, path, times, 0);
}
inline int SetTimesFd(int fd, const struct timespec times[2]) {
  return Fails(Kind::SetTime) ? -1 : ::futimens(fd, times);
}

// For tests. The `nth` call of the kind from now on (1 the next one).
void FailAt(Kind kind, unsigned nth, int error);
void EndAt(Kind kind, unsigned nth);
void RunAt(Kind kind, unsigned nth, std::function<void()> action);
// Forgets what was armed and sets every count to 0.
void Reset();
// Calls of the kind since the last Reset.
unsigned Calls(Kind kind);
// A name for messages ("rename").
const char* KindName(Kind kind);

// For tests: the PC trusts nothing it keeps of a directory (no mapping
// kept for a moment, none read ahead) and looks at it again at every look,
// so that the calls an operation makes do not depend on how long ago its
// directories last changed. It makes more calls, never other results.
void LookAfreshAlways(bool on);
inline bool LooksAfresh() { return detail::afresh; }

}  // namespace pc::hostcall
