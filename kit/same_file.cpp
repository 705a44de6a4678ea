/*
 * Decides by the identity of the host file behind each name, not by its spelling, once the
 * attributes of both could be read.
 */
#include "kit/same_file.h"

#include "pc/dos/errors.h"
#include "pc/dos/file_identity.h"
#include "pc/dos/files.h"

namespace kit {

bool SameFile(std::string_view name1, std::string_view name2, uint16_t& errorCode) {
  const uint16_t pending = pc::PeekDosError();
  errorCode = 0;
  bool same = false;
  uint8_t attr = 0;
  pc::HostFileId first, second;
  if (pc::GetFileAttr(name1, attr) != pc::kDosOk || pc::GetHostFileId(name1, first) != pc::kDosOk) {
    errorCode = 1;
  } else if (uint16_t rc = pc::GetFileAttr(name2, attr); rc != pc::kDosOk) {
    if (rc != pc::kFileNotFound) errorCode = 2;
  } else if (pc::GetHostFileId(name2, second) != pc::kDosOk) {
    errorCode = 2;
  } else {
    same = first == second;
  }
  // Undoes whatever error the calls above left behind, on the failing paths too.
  pc::SetDosError(pending);
  return same;
}

}  // namespace kit
