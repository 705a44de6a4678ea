// The SHA-256 of the overlay file KVN.EXE was built with. Defined in a source
// the build makes from the finished KVN.OVR, and linked into KVN.EXE alone.
#pragma once

#include "pc/overlay/sha256.h"

namespace kvn {
extern const pc::Sha256Digest kOverlayDigest;
}  // namespace kvn
