// The record of the overlaid modules' entry points that KVN.OVR's table
// points at; tests that link the modules directly use it as it stands.
#pragma once

#include "core/overlaid.h"

namespace kvn::ovr {

extern const OverlaidEntries kOverlaidEntries;

}  // namespace kvn::ovr
