/*
 * Sends text unchanged to DOS handle 1, line ends included, and leaves digit grouping to the
 * shared programs helper.
 */
#include "programs/command/output.h"

#include "pc/dos/files.h"
#include "programs/digits.h"

namespace pc::command {

Writer StdoutWriter() {
  return [](std::string_view text) {
    uint32_t done = 0;
    WriteFile(1, text.data(), uint32_t(text.size()), done);
  };
}

std::string WithSeparators(uint64_t value) { return programs::WithSeparators(value); }

}  // namespace pc::command
