#include "pc/program/program_file.h"

#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "pc/dos/errors.h"
#include "pc/dos/paths.h"
#include "pc/internal/dos/fetch_pool.h"
#include "pc/internal/dos/host_error.h"
#include "pc/internal/dos/temp_files.h"
#include "pc/machine/host_calls.h"

namespace pc {

uint16_t ReplaceProgramFile(std::string_view newCopy, std::string_view original) {
  std::string copyHost, originalHost;
  uint16_t error = 0;
  if (!DosToHost(newCopy, copyHost, error) || !DosToHost(original, originalHost, error))
    return error ? error : uint16_t(kPathNotFound);
  // A program file reached through a link is replaced where it really is.
  char real[PATH_MAX];
  if (!realpath(originalHost.c_str(), real)) return dos::HostError(errno, dos::HostWork::Read);
  struct stat target, copy;
  if (stat(real, &target) != 0 || lstat(copyHost.c_str(), &copy) != 0)
    return dos::HostError(errno, dos::HostWork::Read);
  dos::NoteHostChange();
  if (hostcall::Chmod(copyHost.c_str(), target.st_mode & 07777) != 0)
    return dos::HostError(errno, dos::HostWork::Write);
  // A running program file cannot be written on Linux, but it can be
  // replaced: the one rename swaps the whole file at once, and the name
  // keeps its spelling.
  if (hostcall::Rename(copyHost.c_str(), real) != 0) return dos::HostError(errno, dos::HostWork::Write);
  dos::DisownTemp(copy.st_dev, copy.st_ino);
  return kDosOk;
}

}  // namespace pc
