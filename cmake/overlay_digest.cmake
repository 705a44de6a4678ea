# cmake -DOVERLAY=file -DOUT=source -P overlay_digest.cmake: writes a source
# file defining kvn::kOverlayDigest, the SHA-256 of the overlay file. The
# source is rewritten only when the digest changes.
file(SHA256 ${OVERLAY} digest)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${digest}")
file(CONFIGURE OUTPUT ${OUT} CONTENT "// Made by the build from KVN.OVR: ${digest}
#include \"main/overlay_digest.h\"

namespace kvn {
const pc::Sha256Digest kOverlayDigest = {${bytes}};
}  // namespace kvn
")
