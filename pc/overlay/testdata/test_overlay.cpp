// A tiny overlay file for the overlay manager's tests. Built four ways: as
// the program's own build, with another build id, without a table, and with
// code that runs as soon as the file is loaded (it makes the file named by
// KVN_TEST_OVERLAY_MARKER, and answers 43). Each keeps a symbol of its own
// the loader may never unload again, as the program's C++ overlay does.
#include "pc/overlay/overlay.h"

#ifdef TEST_OVERLAY_MARKER
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void LeaveMarker() {
  if (const char* path = std::getenv("KVN_TEST_OVERLAY_MARKER"))
    if (std::FILE* f = std::fopen(path, "w")) std::fclose(f);
}
#endif

#ifndef TEST_OVERLAY_BUILD_ID
#define TEST_OVERLAY_BUILD_ID KVN_BUILD_ID
#endif

#ifdef TEST_OVERLAY_MARKER
#define TEST_OVERLAY_ANSWER 43
#else
#define TEST_OVERLAY_ANSWER 42
#endif

// An inline static member is a unique symbol: its object stays loaded.
// (The first definition loaded serves the whole process, so the answer
// itself is not kept in it.)
struct KeptLoaded {
  static inline int loads = 0;
};

namespace {
struct Entries {
  int (*answer)();
};
int Answer() { return ++KeptLoaded::loads > 0 ? TEST_OVERLAY_ANSWER : 0; }
const Entries kEntries{&Answer};
}  // namespace

#ifndef TEST_OVERLAY_NO_TABLE
extern "C" __attribute__((visibility("default"))) const OverlayTable kvn_overlay_table{
    sizeof(OverlayTable), pc::kOverlayAbiVersion, TEST_OVERLAY_BUILD_ID, &kEntries, sizeof kEntries};
#endif
