// COMMAND.COM's internal commands.
#pragma once

#include <string_view>

#include "programs/command/interpreter.h"

namespace pc::command {

// Runs `line` when it is an internal command ("CD..", "ECHO." and "DIR/W"
// included, as DOS parses them); false when it is not one.
bool RunBuiltin(Session& session, std::string_view line);
bool IsBuiltinName(std::string_view upperName);

// SET NAME=value in the current environment block: names upper-cased as
// DOS sets them, an empty value removes the variable. False when the block
// cannot grow ("Out of environment space").
bool SetVariable(std::string_view name, std::string_view value);

}  // namespace pc::command
