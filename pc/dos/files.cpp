// Handles: open, create, read, write, seek, duplicate, close, commit, time
// stamps and IOCTL.
#include "pc/dos/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>

#include "pc/dos/attr.h"
#include "pc/dos/device_names.h"
#include "pc/dos/dostime.h"
#include "pc/dos/errors.h"
#include "pc/dos/long_exact.h"
#include "pc/internal/console/streams.h"
#include "pc/internal/dos/dos_path.h"
#include "pc/internal/dos/fetch_pool.h"
#include "pc/internal/dos/handles.h"
#include "pc/internal/dos/host_attr.h"
#include "pc/internal/dos/host_error.h"
#include "pc/internal/dos/listed.h"
#include "pc/internal/dos/named_services.h"
#include "pc/internal/dos/names.h"
#include "pc/internal/dos/temp_files.h"
#include "pc/machine/host_calls.h"

namespace pc {

namespace dos {

namespace {

// The index is the DOS handle and an empty slot is a free one. Duplicates share one OpenFile,
// which closes its host file when the last slot lets go.
std::array<std::shared_ptr<OpenFile>, kMaxHandles> handles;

// The access mode asked for is not passed in: PRN opened for writing still gets a read/write
// entry. A print job that could not be started does not fail the open; WriteFile tries again and
// reports it.
std::shared_ptr<OpenFile> MakeDevice(Device device) {
  auto f = std::make_shared<OpenFile>();
  f->device = device;
  f->access = kOpenReadWrite;
  if (device == Device::Printer) f->job = pc::internal::StartPrintJob();
  return f;
}

// A device name wherever it stands, with any extension, as DOS takes it.
Device DeviceNamed(const DosPath& path) {
  if (path.parts.empty()) return Device::None;
  switch (DosDeviceNamed(path.parts.back())) {
    case DosDevice::None: return Device::None;
    case DosDevice::Con: return Device::Con;
    case DosDevice::Printer: return Device::Printer;
    case DosDevice::Nul: return Device::Nul;
    case DosDevice::Ems: return Device::Ems;
    // The other ports and the clock are there as names, with nothing behind them.
    case DosDevice::NoDevice: return Device::Aux;
  }
  return Device::None;
}

// Takes the lowest free slot. When the table is full, `handle` is left alone and `f` dies with
// this call, which closes a host file it holds.
uint16_t Install(std::shared_ptr<OpenFile> f, uint16_t& handle) {
  for (uint16_t h = 0; h < kMaxHandles; ++h) {
    if (!handles[h]) {
      handles[h] = std::move(f);
      handle = h;
      return kDosOk;
    }
  }
  return kTooManyOpenFiles;
}

bool Writes(uint8_t access) { return access == kOpenWrite || access == kOpenReadWrite; }

// Deny-all and deny-write between the PC's own handles.
bool ShareConflict(dev_t dev, ino_t ino, uint8_t access, uint8_t share) {
  for (const auto& f : handles) {
    // Devices take no part in sharing. Files are matched by device and inode, so two DOS names of
    // one host file still conflict.
    if (!f || f->device != Device::None || f->hostDev != dev || f->ino != ino) continue;
    if (f->share == kShareDenyAll || share == kShareDenyAll) return true;
    // Deny-write has to be tested both ways: the earlier handle may forbid the new writer, or the
    // new one may forbid a writer already there. Compatibility and deny-read opens forbid nothing
    // here.
    if (f->share == kShareDenyWrite && Writes(access)) return true;
    if (share == kShareDenyWrite && Writes(f->access)) return true;
  }
  return false;
}

// Writing through DOS sets the archive bit; without the attribute the file
// shows archive anyway.
void MarkArchive(const std::string& hostPath) {
  std::optional<uint32_t> value = ReadDosAttrib(hostPath);
  if (value && !(*value & FileAttr::kArchive)) WriteDosAttrib(hostPath, uint8_t((*value | FileAttr::kArchive) & 0xFF));
}

// The host open of an entry looked up: the descriptor, or -1 and the DOS
// error.
int OpenFd(const HostEntry& entry, int flags, uint16_t& error) {
  // An entry that was no link when looked up must not turn into one that
  // leads off the drive before it is opened.
  if (!entry.link) flags |= O_NOFOLLOW;
  const bool changes = flags & (O_CREAT | O_TRUNC);
  if (changes) NoteHostChange();
  int fd = hostcall::Open(entry.path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd >= 0) return fd;
  if (errno == EEXIST && (flags & O_EXCL)) {
    // Made exclusively, the name was taken since it was looked up.
    error = kFileExists;
  } else if (errno == ELOOP) {
    // A name that became a link since it was looked up is no file to open.
    error = kAccessDenied;
  } else {
    error = HostError(errno, changes || (flags & O_ACCMODE) != O_RDONLY ? HostWork::Write : HostWork::Read);
  }
  return -1;
}

// The one look at a file just opened: all that its handle keeps of it, and
// which file it is.
bool LookAtFd(int fd, struct statx& sx) {
  constexpr unsigned kMask =
      STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME;
  return statx(fd, "", AT_EMPTY_PATH, kMask, &sx) == 0;
}

int64_t ChangedAt(const struct statx& sx) {
  return int64_t(sx.stx_ctime.tv_sec) * 1'000'000'000 + sx.stx_ctime.tv_nsec;
}

// The file open as `fd` (what its open saw: `sx`) gets a handle: a regular
// file (5 else) that no handle of the PC keeps others from (32). The
// descriptor is closed on failure, and a temporary file let go.
uint16_t Adopt(int fd, const struct statx& sx, const HostEntry& entry, int drive, uint8_t access, uint8_t share,
               uint16_t& handle, bool temp) {
  const dev_t dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  auto refuse = [&](uint16_t error) {
    if (temp) DisownTemp(dev, sx.stx_ino);
    close(fd);
    return error;
  };
  if (!S_ISREG(sx.stx_mode)) return refuse(kAccessDenied);
  if (ShareConflict(dev, sx.stx_ino, access, share)) return refuse(kSharingViolation);
  auto f = std::make_shared<OpenFile>();
  f->fd = fd;
  f->access = access;
  f->share = share;
  f->hostDev = dev;
  f->ino = sx.stx_ino;
  f->mode = sx.stx_mode;
  f->atOpen = HostFileState{
      .size = uint64_t(sx.stx_size), .changedNs = ChangedAt(sx), .modifiedSec = int64_t(sx.stx_mtime.tv_sec)};
  f->hostPath = entry.path;
  f->drive = drive;
  if (uint16_t error = Install(std::move(f), handle)) {
    // The descriptor went with the file the table did not take.
    if (temp) DisownTemp(dev, sx.stx_ino);
    return error;
  }
  return kDosOk;
}

uint16_t OpenHost(const HostEntry& entry, int drive, int flags, uint8_t access, uint8_t share, uint16_t& handle,
                  bool temp = false) {
  uint16_t error = 0;
  int fd = OpenFd(entry, flags, error);
  if (fd < 0) return error;
  // A temporary file's lock before the look, which then tells a sweep that
  // took the name first.
  const int lockFd = temp ? HoldTemp(fd) : -1;
  struct statx sx {};
  if (!LookAtFd(fd, sx)) {
    if (lockFd >= 0) close(lockFd);
    close(fd);
    return kAccessDenied;
  }
  if (temp && !OwnTemp(lockFd, makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino, sx.stx_nlink)) {
    close(fd);
    return kFileExists;
  }
  return Adopt(fd, sx, entry, drive, access, share, handle, temp);
}

}  // namespace

uint16_t Create(std::string_view name, uint8_t attr, bool mustBeNew, uint16_t& handle, const OpenHow& how) {
  DosPath path;
  if (uint16_t error = ParseDosPath(name, PathUse::File, path, how.names)) return Fail(error);
  if (Device device = DeviceNamed(path); device != Device::None) return Fail(Install(MakeDevice(device), handle));
  if (path.parts.empty()) return Fail(kAccessDenied);
  if (State().drives[path.drive].described.readOnly) return Fail(kWriteProtected);
  if (attr & (FileAttr::kVolume | FileAttr::kDirectory)) return Fail(kAccessDenied);
  HostEntry entry;
  if (uint16_t error = ResolveEntry(path, entry, Purpose::Make)) return Fail(error);
  if (entry.exists) {
    if (mustBeNew) return Fail(kFileExists);
    if (entry.kind != EntryKind::File) return Fail(kAccessDenied);
    if (uint16_t error = CheckListed(entry, path.parts.back())) return Fail(error);
    EntryInfo info;
    if (!InfoOfPath(entry.path, entry.kind, info)) return Fail(kFileNotFound);
    if (FileAttr(info.attr).ReadOnly()) return Fail(kAccessDenied);
    struct stat st;
    if (stat(entry.path.c_str(), &st) == 0 && ShareConflict(st.st_dev, st.st_ino, how.access, how.share))
      return Fail(kSharingViolation);
    if (uint16_t error =
            OpenHost(entry, path.drive, HostAccess(how.access) | how.flags | O_TRUNC, how.access, how.share, handle))
      return Fail(error);
    MarkArchive(entry.path);
    handles[handle]->written = true;
    return kDosOk;
  }
  if (uint16_t error = OpenHost(entry, path.drive, HostAccess(how.access) | how.flags | O_CREAT | O_EXCL, how.access,
                                how.share, handle, how.temp))
    return Fail(error == kFileExists && !mustBeNew ? kAccessDenied : error);
  NoteCreated(entry.parent, HostBaseName(entry.path), path.parts.back(), EntryKind::File);
  ForgetListed(entry.parent, path.parts.back());
  handles[handle]->written = true;
  uint8_t keep = attr & (FileAttr::kHidden | FileAttr::kSystem);
  // Hidden or system that cannot be stored is no file of the kind asked for.
  if (keep && !WriteDosAttrib(entry.path, uint8_t(keep | FileAttr::kArchive))) {
    const int cause = errno;
    if (how.temp) DisownTemp(handles[handle]->hostDev, handles[handle]->ino);
    handles[handle].reset();
    hostcall::Unlink(entry.path.c_str());
    NoteRemoved(entry.parent, HostBaseName(entry.path));
    return Fail(HostError(cause, HostWork::Write));
  }
  // Read-only takes effect on the name; this handle stays writable, as in DOS.
  if (attr & FileAttr::kReadOnly) {
    struct stat st;
    if (fstat(handles[handle]->fd, &st) == 0 && hostcall::ChmodFd(handles[handle]->fd, st.st_mode & ~0222) == 0)
      handles[handle]->mode = st.st_mode & ~0222;
  }
  return kDosOk;
}

OpenFile::~OpenFile() {
  if (fd >= 0) {
    if (stampSet && writtenSinceStamp) {
      struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(*stampSet), 0}};
      dos::NoteHostChange();
      hostcall::SetTimesFd(fd, times);
    }
    close(fd);
  }
}

OpenFile* Get(uint16_t handle) {
  OpenFile* f = handle < kMaxHandles ? handles[handle].get() : nullptr;
  // Anything done through the handle may change what the open saw.
  if (f && f->atOpen) f->atOpen.reset();
  return f;
}

bool TakeOpenState(uint16_t handle, HostFileState& state) {
  OpenFile* f = handle < kMaxHandles ? handles[handle].get() : nullptr;
  if (!f || !f->atOpen) return false;
  state = *f->atOpen;
  f->atOpen.reset();
  return true;
}

bool HostFileOpen(dev_t dev, ino_t ino) {
  for (const auto& f : handles)
    if (f && f->device == Device::None && f->hostDev == dev && f->ino == ino) return true;
  return false;
}

// Old entries go first, closing their files. With 0 to 4 filled, the first open gets handle 5, but
// a standard handle that is closed later is a free slot like any other.
void ResetHandles() {
  for (auto& h : handles) h.reset();
  handles[0] = MakeDevice(Device::StdIn);
  handles[1] = MakeDevice(Device::StdOut);
  handles[2] = MakeDevice(Device::StdErr);
  handles[3] = MakeDevice(Device::Aux);
  handles[4] = std::make_shared<OpenFile>();
  handles[4]->device = Device::Printer;  // its job starts at the first byte printed
  handles[4]->access = kOpenReadWrite;
}

}  // namespace dos

using dos::Fail;

uint16_t dos::OpenNamed(std::string_view name, uint8_t mode, uint16_t& handle, const OpenHow& how) {
  uint8_t access = mode & 0x07;
  uint8_t share = mode & 0x70;
  if (access > kOpenReadWrite || share > kShareDenyNone) return Fail(kInvalidAccessCode);
  dos::DosPath path;
  if (uint16_t error = dos::ParseDosPath(name, dos::PathUse::File, path, how.names)) return Fail(error);
  if (dos::Device device = dos::DeviceNamed(path); device != dos::Device::None)
    return Fail(dos::Install(dos::MakeDevice(device), handle));
  if (path.parts.empty()) return Fail(kAccessDenied);
  dos::HostEntry entry;
  if (uint16_t error = dos::ResolveEntry(path, entry)) return Fail(error);
  if (!entry.exists) return Fail(kFileNotFound);
  if (entry.kind != dos::EntryKind::File) return Fail(kAccessDenied);
  if (dos::Writes(access)) {
    if (dos::State().drives[path.drive].described.readOnly) return Fail(kWriteProtected);
    if (uint16_t error = dos::CheckListed(entry, path.parts.back())) return Fail(error);
    dos::EntryInfo info;
    if (!dos::InfoOfPath(entry.path, entry.kind, info)) return Fail(kFileNotFound);
    if (FileAttr(info.attr).ReadOnly()) return Fail(kAccessDenied);
  }
  int flags = dos::HostAccess(access);
  if (uint16_t error = dos::OpenHost(entry, path.drive, flags | how.flags, access, share, handle)) return Fail(error);
  return kDosOk;
}

uint16_t OpenFile(std::string_view name, uint8_t mode, uint16_t& handle) {
  return dos::OpenNamed(name, mode, handle, {});
}

uint16_t OpenListedFile(std::string_view name, bool checkListed, uint16_t& handle, ListedFile& out) {
  out = {};
  dos::DosPath path;
  if (uint16_t error = dos::ParseDosPath(name, dos::PathUse::File, path, dos::Names::Either)) return Fail(error);
  if (path.parts.empty() || dos::DeviceNamed(path) != dos::Device::None) return Fail(kAccessDenied);
  dos::HostEntry entry;
  if (uint16_t error = dos::ResolveEntry(path, entry)) return Fail(error);
  if (!entry.exists) return Fail(kFileNotFound);
  if (entry.kind != dos::EntryKind::File) {
    // No file to open: whether it is the one listed, then what it is.
    if (checkListed)
      if (uint16_t error = dos::CheckListed(entry, path.parts.back())) return Fail(error);
    if (entry.kind == dos::EntryKind::Dir) out.attr = FileAttr::kDirectory;
    return Fail(kAccessDenied);
  }
  // Nothing put under the name since it was looked up (a FIFO, a device)
  // can keep the open waiting: the check of what is open comes after it.
  uint16_t openError = 0;
  int fd = dos::OpenFd(entry, O_RDONLY | O_NONBLOCK, openError);
  if (fd < 0) return Fail(openError);
  struct statx sx {};
  if (!dos::LookAtFd(fd, sx)) {
    close(fd);
    return Fail(kAccessDenied);
  }
  const dos::SeenFile seen{.dev = uint64_t(makedev(sx.stx_dev_major, sx.stx_dev_minor)),
                           .ino = uint64_t(sx.stx_ino),
                           .born = dos::BornNs(sx),
                           .changed = dos::ChangedAt(sx)};
  std::optional<uint8_t> listedAttr;
  if (checkListed) {
    if (uint16_t error = dos::CheckListedOpen(entry, path.parts.back(), seen, listedAttr)) {
      close(fd);
      return Fail(error);
    }
  }
  if (S_ISDIR(sx.stx_mode)) out.attr = FileAttr::kDirectory;
  // Where the listing cannot vouch for the attributes: those of the file
  // open, not of whatever its name holds by now.
  uint8_t attr = listedAttr.value_or(0);
  if (!listedAttr && S_ISREG(sx.stx_mode)) {
    std::optional<uint32_t> xattr;
    if (!dos::ReadDosAttribFd(fd, xattr)) {
      const int cause = errno;
      close(fd);
      return Fail(dos::HostError(cause, dos::HostWork::Read));
    }
    attr = dos::DosAttrOf(dos::EntryKind::File, sx.stx_mode, dos::HostBaseName(entry.path)[0] == '.', xattr);
  }
  if (uint16_t error = dos::Adopt(fd, sx, entry, path.drive, kOpenRead, kShareCompat, handle, false))
    return Fail(error);
  out.attr = attr;
  out.id = {.device = seen.dev, .inode = seen.ino, .born = seen.born};
  out.state = *dos::handles[handle]->atOpen;
  return kDosOk;
}

uint16_t CreateFile(std::string_view name, uint8_t attr, uint16_t& handle) {
  return dos::Create(name, attr, false, handle);
}

uint16_t CreateNewFile(std::string_view name, uint8_t attr, uint16_t& handle) {
  return dos::Create(name, attr, true, handle);
}

uint16_t ReadFile(uint16_t handle, void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  dos::OpenFile* f = dos::Get(handle);
  if (!f) return Fail(kInvalidHandle);
  if (f->access == kOpenWrite) return Fail(kAccessDenied);
  if (f->device != dos::Device::None) return kDosOk;  // devices here have nothing to read
  auto* out = static_cast<uint8_t*>(buffer);
  while (done < count) {
    ssize_t n = hostcall::Read(f->fd, out + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // What was read before a failure is handed over: the position is past
    // it, and the next read tells the failure.
    if (n < 0 && done > 0) break;
    if (n < 0) return Fail(dos::HostError(errno, dos::HostWork::Read));
    if (n == 0) break;
    done += uint32_t(n);
  }
  return kDosOk;
}

uint16_t CopyFileData(uint16_t from, uint16_t to, uint32_t count, uint32_t& done) {
  done = 0;
  dos::OpenFile* in = dos::Get(from);
  dos::OpenFile* out = dos::Get(to);
  if (!in || !out) return Fail(kInvalidHandle);
  if (in->access == kOpenWrite || out->access == kOpenRead || in->device != dos::Device::None ||
      out->device != dos::Device::None || count == 0)
    return Fail(kInvalidFunction);
  dos::NoteHostChange();
  out->writtenSinceStamp = true;
  if (!out->written) {
    out->written = true;
    dos::MarkArchive(out->hostPath);
  }
  while (done < count) {
    ssize_t n = hostcall::CopyRange(in->fd, out->fd, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(kInvalidFunction);
    if (n == 0) break;
    done += uint32_t(n);
  }
  return kDosOk;
}

uint16_t WriteFile(uint16_t handle, const void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  dos::OpenFile* f = dos::Get(handle);
  if (!f) return Fail(kInvalidHandle);
  if (f->access == kOpenRead) return Fail(kAccessDenied);
  switch (f->device) {
    case dos::Device::None: break;
    case dos::Device::StdOut:
    case dos::Device::StdErr:
    case dos::Device::Con:
      internal::WriteStdStream(f->device == dos::Device::StdErr ? 2 : 1, static_cast<const uint8_t*>(buffer), count);
      done = count;
      return kDosOk;
    case dos::Device::Printer:
      if (!f->job) f->job = pc::internal::StartPrintJob();
      if (!f->job || !pc::internal::PrintBytes(*f->job, buffer, count)) return Fail(kDriveNotReady);
      done = count;
      return kDosOk;
    case dos::Device::Aux: return Fail(kDriveNotReady);  // no serial port on this PC
    default: done = count; return kDosOk;
  }
  dos::NoteHostChange();
  f->writtenSinceStamp = true;
  if (!f->written) {
    f->written = true;
    dos::MarkArchive(f->hostPath);
  }
  if (count == 0) {
    // A write of nothing sets the length to the position, as DOS does.
    off_t at = lseek(f->fd, 0, SEEK_CUR);
    if (at < 0 || hostcall::Truncate(f->fd, at) != 0) return Fail(dos::HostError(errno, dos::HostWork::Write));
    return kDosOk;
  }
  auto* in = static_cast<const uint8_t*>(buffer);
  while (done < count) {
    ssize_t n = hostcall::Write(f->fd, in + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) break;  // a full disk: a short write
    if (n < 0) return Fail(dos::HostError(errno, dos::HostWork::Write));
    done += uint32_t(n);
  }
  return kDosOk;
}

uint16_t SeekFile(uint16_t handle, int32_t offset, uint8_t origin, uint32_t& position) {
  dos::OpenFile* f = dos::Get(handle);
  if (!f) return Fail(kInvalidHandle);
  if (origin > kSeekEnd) return Fail(kInvalidFunction);
  if (f->device != dos::Device::None) {
    position = 0;
    return kDosOk;
  }
  int whence = origin == kSeekStart ? SEEK_SET : origin == kSeekCurrent ? SEEK_CUR : SEEK_END;
  // DOS takes the offset from the start as unsigned.
  off_t off = origin == kSeekStart ? off_t(uint32_t(offset)) : off_t(offset);
  // An offset of -1 means 4294967295 from the start, but one byte back from the position or the
  // end. A result before the start fails and leaves the position where it was.
  off_t at = lseek(f->fd, off, whence);
  if (at < 0) return Fail(kInvalidFunction);
  // DOS has 32 bits for the answer, so a position beyond them is reported as the largest value;
  // the host's own position is not cut.
  position = at > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(at);
  return kDosOk;
}

// Both slots point to one OpenFile, so position, access, written flags and time stamp are common
// to them.
uint16_t DupHandle(uint16_t handle, uint16_t& newHandle) {
  if (!dos::Get(handle)) return Fail(kInvalidHandle);
  return Fail(dos::Install(dos::handles[handle], newHandle));
}

// Only this slot is emptied; the host file stays open while a duplicate remains.
uint16_t CloseFile(uint16_t handle) {
  if (!dos::Get(handle)) return Fail(kInvalidHandle);
  dos::handles[handle].reset();
  return kDosOk;
}

uint16_t StartCommit(uint16_t handle) {
  dos::OpenFile* f = dos::Get(handle);
  if (!f) return Fail(kInvalidHandle);
  if (f->fd >= 0) sync_file_range(f->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  return kDosOk;
}

uint16_t CommitFile(uint16_t handle) {
  dos::OpenFile* f = dos::Get(handle);
  if (!f) return Fail(kInvalidHandle);
  if (f->fd < 0) return kDosOk;
  if (hostcall::DataSync(f->fd) != 0) {
    // A file system that keeps nothing to sync has nothing to report.
    if (errno == EINVAL || errno == EROFS) return kDosOk;
    return Fail(dos::HostError(errno, dos::HostWork::Write));
  }
  return kDosOk;
}

uint16_t GetFileTime(uint16_t handle, uint32_t& stamp) {
  dos::OpenFile* f = dos::Get(handle);
  if (!f) return Fail(kInvalidHandle);
  if (f->fd < 0) {
    stamp = DosStampFromUnix(time(nullptr));
    return kDosOk;
  }
  struct stat st;
  if (fstat(f->fd, &st) != 0) return Fail(dos::HostError(errno, dos::HostWork::Read));
  stamp = DosStampFromUnix(f->stampSet ? *f->stampSet : st.st_mtim.tv_sec);
  return kDosOk;
}

uint16_t SetFileTime(uint16_t handle, uint32_t stamp) {
  dos::OpenFile* f = dos::Get(handle);
  if (!f) return Fail(kInvalidHandle);
  int64_t seconds = 0;
  if (!UnixFromDosStamp(stamp, seconds)) return Fail(kInvalidData);
  if (f->fd < 0) return kDosOk;
  if (dos::State().drives[f->drive].described.readOnly) return Fail(kWriteProtected);
  struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), 0}};
  dos::NoteHostChange();
  if (hostcall::SetTimesFd(f->fd, times) != 0) return Fail(dos::HostError(errno, dos::HostWork::Write));
  // Writes after this would move it again; the close then puts it back.
  f->stampSet = seconds;
  f->writtenSinceStamp = false;
  return kDosOk;
}

}  // namespace pc
