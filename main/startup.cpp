#include "main/startup.h"

#include "main/startup_steps.h"

namespace kvn {

int StartUp() {
  if (!CheckDosVersion()) return kExitFailed;
  CompleteArchiverSettings();
  MoveToRoot();
  return kExitOk;
}

}  // namespace kvn
