#include "main/startup.h"

#include "core/overlaid.h"
#include "main/startup_screen.h"
#include "main/startup_steps.h"
#include "pc/overlay/overlay.h"
#include "run/swap_engine.h"
#include "settings/app_search.h"
#include "settings/config_block.h"
#include "settings/config_dialog.h"

namespace kvn {

int StartUp() {
  // The overlay file first: any module after it may be overlaid.
  if (int code = OpenOverlayFile(); code != kExitOk) return code;
  InitOverlaidModules();
  InitSwapEngine();
  // F7 at the settings prompts picks in the application search window.
  UseSearchWindowAsProgramPicker();

  if (!CheckDosVersion()) return kExitFailed;
  TakeStartDrive();
  // Nothing on the first screen needs the archivers: they are looked for
  // once it stands.
  CompleteArchiverSettingsLater();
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
