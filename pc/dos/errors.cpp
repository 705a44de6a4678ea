/*
 * Keeps one process-wide pending code, which a later failure overwrites; Fail also returns the
 * code, so a service can record and return it in one statement.
 */
#include "pc/dos/errors.h"

#include "pc/internal/dos/dos_state.h"

namespace pc {

namespace {
uint16_t pendingError = 0;
}  // namespace

uint16_t DosError() {
  uint16_t code = pendingError;
  pendingError = 0;
  return code;
}

uint16_t PeekDosError() { return pendingError; }

void SetDosError(uint16_t code) { pendingError = code; }

namespace dos {

uint16_t Fail(uint16_t code) {
  pendingError = code;
  return code;
}

}  // namespace dos
}  // namespace pc
