#include "settings/host_strip.h"

#include "pc/dos/errors.h"
#include "pc/dos/paths.h"
#include "pc/video/video.h"

namespace kvn {

void ShowHostNameOf(const std::string& dosPath, bool found) {
  const bool driveRoot = dosPath.size() == 3 && dosPath[1] == ':' && dosPath[2] == '\\';
  if (!found && !driveRoot) {
    ClearHostName();
    return;
  }
  // "C:\" and "C:\DIR\" name directories: "." after the backslash makes
  // them a name the look-up takes.
  std::string name = dosPath;
  if (!name.empty() && name.back() == '\\') name += '.';
  std::string host;
  uint16_t error = 0;
  const uint16_t pending = pc::PeekDosError();
  // The one place the host's name of a listed entry is asked for.
  const bool known = pc::DosToHost(name, host, error);
  pc::SetDosError(pending);
  pc::SetHostLine(known ? host : std::string());
}

void ClearHostName() { pc::SetHostLine({}); }

}  // namespace kvn
