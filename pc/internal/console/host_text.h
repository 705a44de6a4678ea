// DOS output bytes as the host terminal's text: CP437 turned into UTF-8 the
// way the screen draws the cells, DOS line ends into host line ends.
#pragma once

#include "pc/internal/inside_pc.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::internal {

class HostText {
 public:
  // Appends the text of `bytes`; a CR at the end waits for what follows it.
  // Bells (07h) are left out and counted.
  void Convert(std::string_view bytes, std::string& out, int& bells);
  // The text still held back (a final CR).
  void Finish(std::string& out);

 private:
  bool pendingCr_ = false;
};

}  // namespace pc::internal
