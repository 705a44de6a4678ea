/*
 * Sends command text to DOS standard output, handle 1, and formats numbers with commas.
 */
#include "pc/command/output.h"

#include "pc/dos/files.h"

namespace pc::command {

Writer StdoutWriter() {
  return [](std::string_view text) {
    uint32_t done = 0;
    WriteFile(1, text.data(), uint32_t(text.size()), done);
  };
}

std::string WithSeparators(uint64_t value) {
  std::string digits = std::to_string(value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 becomes 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace pc::command
