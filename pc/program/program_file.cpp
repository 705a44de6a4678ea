#include "pc/program/program_file.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "pc/dos/errors.h"
#include "pc/dos/paths.h"

namespace pc {

namespace fs = std::filesystem;

uint16_t ReplaceProgramFile(std::string_view newCopy, std::string_view original) {
  std::string copyHost, originalHost;
  uint16_t error = 0;
  if (!DosToHost(newCopy, copyHost, error) || !DosToHost(original, originalHost, error))
    return error ? error : uint16_t(kPathNotFound);
  std::error_code ec;
  // A program file reached through a link is replaced where it really is.
  fs::path target = fs::canonical(originalHost, ec);
  if (ec) return kFileNotFound;
  fs::perms perms = fs::status(target, ec).permissions();
  if (ec) return kAccessDenied;
  fs::permissions(copyHost, perms, fs::perm_options::replace, ec);
  if (ec) return kAccessDenied;
  // A running program file cannot be written on Linux, but it can be
  // replaced: the rename swaps the whole file at once.
  fs::rename(copyHost, target, ec);
  return ec ? uint16_t(kAccessDenied) : uint16_t(0);
}

}  // namespace pc
