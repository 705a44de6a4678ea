/*
 * Decides whether two names are one file by comparing host file identities, once both names'
 * attributes could be read.
 */
#include "kit/same_file.h"

#include "pc/dos/errors.h"
#include "pc/dos/file_identity.h"
#include "pc/dos/files.h"

namespace kit {

bool SameFile(std::string_view name1, std::string_view name2, uint16_t& errorCode, uint16_t* dosError) {
  const uint16_t pending = pc::PeekDosError();
  errorCode = 0;
  uint16_t rc = pc::kDosOk;
  bool same = false;
  uint8_t attr = 0;
  pc::HostFileId first, second;
  if ((rc = pc::GetFileAttr(name1, attr)) != pc::kDosOk || (rc = pc::GetHostFileId(name1, first)) != pc::kDosOk) {
    errorCode = 1;
  } else if ((rc = pc::GetFileAttr(name2, attr)) != pc::kDosOk) {
    if (rc != pc::kFileNotFound) errorCode = 2;
  } else if ((rc = pc::GetHostFileId(name2, second)) != pc::kDosOk) {
    errorCode = 2;
  } else {
    same = first == second;
  }
  // A second file that is not found leaves rc set but errorCode 0, so the caller gets kDosOk here.
  if (dosError) *dosError = errorCode != 0 ? rc : uint16_t(pc::kDosOk);
  pc::SetDosError(pending);
  return same;
}

}  // namespace kit
