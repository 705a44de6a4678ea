#include "settings/store_config_host.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "pc/dos/paths.h"

namespace kvn::internal {

namespace fs = std::filesystem;

bool ReplaceProgramFile(std::string_view newCopy, std::string_view original) {
  std::string copyHost, originalHost;
  uint16_t error = 0;
  if (!pc::DosToHost(newCopy, copyHost, error) || !pc::DosToHost(original, originalHost, error)) return false;
  std::error_code ec;
  // A program file reached through a link is replaced where it really is.
  fs::path target = fs::canonical(originalHost, ec);
  if (ec) return false;
  fs::perms perms = fs::status(target, ec).permissions();
  if (ec) return false;
  fs::permissions(copyHost, perms, fs::perm_options::replace, ec);
  if (ec) return false;
  // A running program file cannot be written on Linux, but it can be
  // replaced: the rename swaps the whole file at once.
  fs::rename(copyHost, target, ec);
  return !ec;
}

}  // namespace kvn::internal
