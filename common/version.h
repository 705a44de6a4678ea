// The release this build is. The build names it (KVN_VERSION, major.minor);
// the programs show it as DOS programs show theirs, V1.00.
#pragma once

#include <string_view>

#if !defined(KVN_VERSION) || !defined(KVN_DOS_VERSION)
#error "the build names the version (KVN_VERSION and KVN_DOS_VERSION)"
#endif

namespace common {

inline constexpr std::string_view kVersion = KVN_VERSION;         // "1.0"
inline constexpr std::string_view kDosVersion = KVN_DOS_VERSION;  // "1.00"

}  // namespace common
