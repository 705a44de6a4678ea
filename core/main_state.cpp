/*
 * Holds the program's single state object, built at the first call.
 */
#include "core/main_state.h"

namespace kvn {

MainState& Main() {
  static MainState state;
  return state;
}

}  // namespace kvn
