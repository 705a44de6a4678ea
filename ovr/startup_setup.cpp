#include "ovr/startup_setup.h"

#include "kit/command_table.h"
#include "pc/dos/paths.h"

namespace kvn::ovr {

void StartupSetup() {
  kit::ResetCommandTables();
  pc::SetFullNameLimit(79);
}

}  // namespace kvn::ovr
