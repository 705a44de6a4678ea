#include "pc/internal/console/host_text.h"

#include "pc/video/cp437.h"

namespace pc::internal {

void HostText::Convert(std::string_view bytes, std::string& out, int& bells) {
  for (unsigned char c : bytes) {
    if (pendingCr_) {
      pendingCr_ = false;
      if (c != '\n') out += '\r';
    }
    switch (c) {
      case '\r': pendingCr_ = true; break;
      case '\n':
      case '\t':
      case '\b': out += char(c); break;
      case 0x07: ++bells; break;
      default:
        // Every other code is its glyph, control codes too, so that no byte
        // of a DOS program's output can steer the host terminal.
        AppendUtf8(out, Cp437ToUnicode(c));
        break;
    }
  }
}

void HostText::Finish(std::string& out) {
  if (pendingCr_) out += '\r';
  pendingCr_ = false;
}

}  // namespace pc::internal
