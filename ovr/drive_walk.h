// A walk through a directory and every directory below it, through the
// PC's find first and next.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pc/dos/find.h"

namespace kvn::ovr {

// Called for every directory entered (its full path) and every file in it;
// returning false from either stops the walk. Hidden and system entries
// are included.
struct WalkVisitor {
  std::function<bool(const std::string& dir)> directory;
  std::function<bool(const std::string& dir, const pc::SearchRec& file)> file;
};

// False when the walk was stopped.
bool WalkBranch(std::string_view dir, const WalkVisitor& visitor);

// True while the user has not pressed Esc; other keys are thrown away.
bool NoEscape();

}  // namespace kvn::ovr
