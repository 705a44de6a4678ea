#include "main/startup.h"

#include "core/overlaid.h"
#include "main/startup_screen.h"
#include "main/startup_steps.h"
#include "pc/overlay/overlay.h"
#include "run/swap_engine.h"
#include "settings/config_block.h"

namespace kvn {

int StartUp() {
  // The overlay file first: any module after it may be overlaid.
  if (int code = OpenOverlayFile(); code != kExitOk) return code;
  InitOverlaidModules();
  InitSwapEngine();

  if (!CheckDosVersion()) return kExitFailed;
  CompleteArchiverSettings();
  MoveToRoot();
  StartupSetup();
  if (Config().KeyMode == 0) {
    BindAltKeys();
  } else {
    BindPlainKeys();
  }
  int code = RunMainScreen();
  pc::OvrDone();
  return code;
}

}  // namespace kvn
