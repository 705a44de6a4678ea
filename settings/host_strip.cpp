#include "settings/host_strip.h"

#include "pc/dos/errors.h"
#include "pc/dos/long_names.h"
#include "pc/video/video.h"

namespace kvn {

void ShowHostNameOf(const std::string& dosPath, bool found) {
  const bool driveRoot = dosPath.size() == 3 && dosPath[1] == ':' && dosPath[2] == '\\';
  if (!found && !driveRoot) {
    ClearHostName();
    return;
  }
  std::string host;
  const uint16_t pending = pc::PeekDosError();
  // The 8.3 names of the pane, taken as DOS takes them: the host file the
  // pane's entry stands for.
  const bool known = pc::HostNameOf(dosPath, host) == pc::kDosOk;
  pc::SetDosError(pending);
  pc::SetHostLine(known ? host : std::string());
}

void ClearHostName() { pc::SetHostLine({}); }

}  // namespace kvn
