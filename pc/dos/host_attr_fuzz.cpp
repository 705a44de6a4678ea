// Fuzz target: the user.DOSATTRIB value as another program left it.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "pc/internal/dos/host_attr.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<uint32_t> value = pc::dos::ParseDosAttrib(data, size);
  // The text form reads the same with or without its NUL.
  if (size > 0 && !std::memchr(data, 0, size)) {
    std::unique_ptr<uint8_t[]> withNul(new uint8_t[size + 1]);
    std::memcpy(withNul.get(), data, size);
    withNul[size] = 0;
    FUZZ_CHECK(pc::dos::ParseDosAttrib(withNul.get(), size + 1) == value);
  }
  return 0;
}
