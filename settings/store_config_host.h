// The one step of the store that DOS has no service for: putting a finished
// copy of the program file in place of the original, with the original's
// host permissions, in one rename.
#pragma once

#include <string_view>

namespace kvn::internal {

// Both names are DOS names of files on the same drive. False, with the
// original untouched, when the host refuses.
bool ReplaceProgramFile(std::string_view newCopy, std::string_view original);

}  // namespace kvn::internal
