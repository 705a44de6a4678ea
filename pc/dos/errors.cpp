/*
 * Holds the one pending DOS error of the process and translates host errno values into DOS codes.
 * HostError only translates: its result becomes pending once it goes through Fail or SetDosError.
 */
#include "pc/dos/errors.h"

#include <cerrno>

#include "pc/internal/dos/dos_state.h"
#include "pc/internal/dos/host_error.h"

namespace pc {

namespace {
// A plain variable without a lock; a later failure overwrites an unread one.
uint16_t pendingError = 0;
}  // namespace

uint16_t DosError() {
  uint16_t code = pendingError;
  pendingError = 0;
  return code;
}

uint16_t PeekDosError() { return pendingError; }

void SetDosError(uint16_t code) { pendingError = code; }

namespace dos {

// Hands the code back so that a service can record and return it in one statement.
uint16_t Fail(uint16_t code) {
  pendingError = code;
  return code;
}

// `notFound` lets the caller say whether ENOENT means a missing file or a missing path.
uint16_t HostError(int error, HostWork work, uint16_t notFound) {
  switch (error) {
    case ENOENT: return notFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EEXIST:  // DOS renames and makes nothing over an existing name
    case ENOTEMPTY:
    case EISDIR:
    case EINVAL:
    case EILSEQ:  // a name the host's file system will not hold
    case EOPNOTSUPP: return kAccessDenied;
    case EROFS: return kWriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EIO: return work == HostWork::Read ? kReadFault : kWriteFault;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EBUSY:
    case ETXTBSY: return kSharingViolation;
    case EXDEV: return kNotSameDevice;
    case ENOMEM: return kNotEnoughMemory;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return kDriveNotReady;
    default: return kGeneralFailure;
  }
}

}  // namespace dos
}  // namespace pc
