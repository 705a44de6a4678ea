// The one door of the PC's host calls on files and directories: every
// open, read, write, rename, delete, sync and change of attributes or times
// the PC makes for the programs it runs, and every call of a directory's
// reading (pc/internal/dos/dir_calls.h: its opening, its names, the looks
// at its entries), goes through one of the calls below, each of a kind.
//
// At the door stands one hook, which a test sets: it sees each call before
// it is made, on whatever thread makes it, and may have it fail with an
// errno of its choice, end the process right there (as kill -9 would: no
// exit handler, nothing flushed) or change a file on the host first. With
// no hook (the programs never set one: no variable, no key) a call costs
// one load and one test.
//
// The hook a test most often wants is given here: the calls counted by
// their kind, so that the Nth call of a kind fails or ends the process
// (FailAt, EndAt, RunAt, Calls). It counts the calls of the thread that
// armed it, the PC's own, which runs the programs one step after another;
// the read-ahead workers, which read directories beside the walk in an
// order of their own and change nothing, pass it uncounted. A test that
// wants to see the workers' calls too sets a hook of its own (SetHook),
// safe on any thread, in its place.
//
// The calls take and give what the host calls do (-1 and errno on failure).
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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
  // A directory's reading (pc/internal/dos/dir_calls.h).
  OpenDir,    // a directory opened to be read
  StatDir,    // the look at an open directory itself
  ReadDir,    // a batch of its names (getdents64)
  StatEntry,  // the look at one of its entries
  DosAttrib,  // an entry's DOS attributes read (or an open file's)
  CanEnter,   // whether it may be entered
  kKinds,
};

// A hook: called before every call, on the thread that makes it, with the
// call's kind and the path or name it is of ("" for a call on an open
// file). Returns the errno the call is to fail with, or 0 to let it be
// made; it may end the process or change the host first.
using Hook = int (*)(Kind kind, const char* name);
// Sets the hook (null: none), in place of any set or armed before.
void SetHook(Hook hook);

namespace detail {
extern std::atomic<Hook> hook;
extern bool afresh;
extern bool changesOld;
}  // namespace detail

// Before a host call of the kind: true (with errno set) when it is to fail
// instead of being made. May end the process.
inline bool Fails(Kind kind, const char* name = "") {
  const Hook h = detail::hook.load(std::memory_order_relaxed);
  if (__builtin_expect(h == nullptr, true)) return false;
  const int error = h(kind, name);
  if (error == 0) return false;
  errno = error;
  return true;
}

// The calls.
inline int Open(const char* path, int flags, mode_t mode = 0) {
  return Fails(flags & (O_CREAT | O_TRUNC) ? Kind::Create : Kind::Open, path) ? -1 : ::open(path, flags, mode);
}
inline int OpenAt(int dirFd, const char* name, int flags, mode_t mode = 0) {
  return Fails(flags & (O_CREAT | O_TRUNC) ? Kind::Create : Kind::Open, name) ? -1 : ::openat(dirFd, name, flags, mode);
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
  return Fails(Kind::Rename, from) ? -1 : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}
inline int Link(const char* file, const char* name) { return Fails(Kind::Link, file) ? -1 : ::link(file, name); }
inline int Unlink(const char* path) { return Fails(Kind::Unlink, path) ? -1 : ::unlink(path); }
inline int UnlinkAt(int dirFd, const char* name) { return Fails(Kind::Unlink, name) ? -1 : ::unlinkat(dirFd, name, 0); }
inline int Mkdir(const char* path, mode_t mode) { return Fails(Kind::Mkdir, path) ? -1 : ::mkdir(path, mode); }
inline int Rmdir(const char* path) { return Fails(Kind::Rmdir, path) ? -1 : ::rmdir(path); }
inline int Chmod(const char* path, mode_t mode) { return Fails(Kind::Chmod, path) ? -1 : ::chmod(path, mode); }
inline int ChmodFd(int fd, mode_t mode) { return Fails(Kind::Chmod) ? -1 : ::fchmod(fd, mode); }
inline int SetXattr(const char* path, const char* name, const void* value, size_t size) {
  return Fails(Kind::SetXattr, path) ? -1 : ::setxattr(path, name, value, size, 0);
}
// The DOS attributes kept beside an open file (fgetxattr).
inline ssize_t GetXattrFd(int fd, const char* name, void* value, size_t size) {
  return Fails(Kind::DosAttrib) ? -1 : ::fgetxattr(fd, name, value, size);
}
inline int SetTimes(const char* path, const struct timespec times[2]) {
  return Fails(Kind::SetTime, path) ? -1 : ::utimensat(AT_FDCWD, path, times, 0);
}
inline int SetTimesFd(int fd, const struct timespec times[2]) {
  return Fails(Kind::SetTime) ? -1 : ::futimens(fd, times);
}

// The counted hook, for tests. The `nth` call of the kind from now on (1
// the next one) of this thread fails, ends the process, or has the action
// run just before it is made.
void FailAt(Kind kind, unsigned nth, int error);
void EndAt(Kind kind, unsigned nth);
void RunAt(Kind kind, unsigned nth, std::function<void()> action);
// Forgets what was armed and sets every count to 0: from now on the calls
// of this thread are counted (the counted hook is set).
void Reset();
// Calls of the kind this thread made since the last Reset.
unsigned Calls(Kind kind);
// A name for messages ("rename").
const char* KindName(Kind kind);

// For tests: the PC trusts nothing it keeps of a directory (no mapping
// kept for a moment, none read ahead) and looks at it again at every look,
// so that the calls an operation makes do not depend on how long ago its
// directories last changed. It makes more calls, never other results.
void LookAfreshAlways(bool on);
inline bool LooksAfresh() { return detail::afresh; }

// For tests: every file's last change counts as older, at a listing, than
// the grain of its file system's times, as the files of a user's folder
// mostly are by the time they are listed; so what a listing saw of a file
// made just now is trusted as it is of one made a while ago, and no test
// waits for its files to age. Where the host gives every change a time of
// its own it changes no result.
void ChangesLookOld(bool on);
inline bool ChangesLookOldNow() { return detail::changesOld; }

}  // namespace pc::hostcall
