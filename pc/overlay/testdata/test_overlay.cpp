// A tiny overlay file for the overlay manager's tests. Built three ways: as
// the program's own build, with another build id, and without a table.
#include "pc/overlay/overlay.h"

#ifndef TEST_OVERLAY_BUILD_ID
#define TEST_OVERLAY_BUILD_ID KVN_BUILD_ID
#endif

namespace {
struct Entries {
  int (*answer)();
};
int Answer() { return 42; }
const Entries kEntries{&Answer};
}  // namespace

#ifndef TEST_OVERLAY_NO_TABLE
extern "C" __attribute__((visibility("default"))) const OverlayTable kvn_overlay_table{
    sizeof(OverlayTable), pc::kOverlayAbiVersion, TEST_OVERLAY_BUILD_ID, &kEntries, sizeof kEntries};
#endif
