// The entry table KVN.OVR exports: the build it belongs to and the record
// of the overlaid modules' entry points.
#include "ovr/overlay_table.h"

#include "pc/overlay/overlay.h"

namespace kvn::ovr {

// The routines themselves, each defined in its own file of ovr/ under its
// name; a row whose body is missing or takes other parameters fails the link.
#define KVN_OVERLAID(name, result, parameters, arguments, fallback) result name parameters;
#include "core/overlaid.def"
#undef KVN_OVERLAID

// clang-format off
const OverlaidEntries kOverlaidEntries = {
  // Modules in their order; the others of the program have no
  // initialisation entry of their own yet.
  .moduleNames   = {"operations"},
  .moduleInit    = {nullptr},
  .moduleCount   = 1,
#define KVN_OVERLAID(name, result, parameters, arguments, fallback) .name = &::kvn::ovr::name,
#include "core/overlaid.def"
#undef KVN_OVERLAID
};
// clang-format on

}  // namespace kvn::ovr

extern "C" __attribute__((visibility("default")))
const OverlayTable kvn_overlay_table{sizeof(OverlayTable), pc::kOverlayAbiVersion, KVN_BUILD_ID,
                                     &kvn::ovr::kOverlaidEntries, sizeof(kvn::OverlaidEntries)};
