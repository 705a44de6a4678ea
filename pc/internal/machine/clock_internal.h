// The clock's bring-up, for boot.cpp.
#pragma once

namespace pc::internal {

void RestartClock();

}  // namespace pc::internal
