#include "kit/line_editor.h"

#include "kit/command_table.h"

namespace kit {

bool EditAccepted(uint16_t command) { return command != cmd::kQuit; }

}  // namespace kit
