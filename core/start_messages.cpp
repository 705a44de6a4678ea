/*
 * Sends a message to DOS standard output, copying the text first so that CR LF can be added.
 */
#include "core/start_messages.h"

#include <string>

#include "pc/dos/files.h"

namespace kvn {
namespace {
constexpr uint16_t kStdOut = 1;
}  // namespace

void WriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  uint32_t done = 0;
  pc::WriteFile(kStdOut, line.data(), uint32_t(line.size()), done);
}

}  // namespace kvn
