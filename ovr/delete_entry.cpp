#include "ovr/delete_entry.h"

#include <string>

#include "common/ask_yes_no.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "ovr/rename_entry.h"
#include "pc/dos/attr.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"

namespace kvn::ovr {

namespace {

bool HoldsEntries(std::string_view dir) {
  const uint16_t pending = pc::PeekDosError();
  pc::SearchRec rec;
  bool holds = false;
  for (uint16_t err = pc::FindFirst(kit::AddBackslash(dir) + "*.*", 0x37, rec); err == pc::kDosOk && !holds;
       err = pc::FindNext(rec))
    holds = rec.name != "." && rec.name != "..";
  pc::FindClose(rec);
  pc::SetDosError(pending);
  return holds;
}

}  // namespace

bool DeleteEntry(uint8_t pane, std::string_view name) {
  const std::string file = kit::FilePart(name);
  // Nothing, a drive, a root, or the list's way up.
  if (name.empty() || file.empty() || file == "." || file == "..") return false;
  uint8_t bits = 0;
  uint16_t err = pc::GetFileAttr(name, bits);
  pc::DosError();
  if (err != pc::kDosOk) {
    EntryFailure(" UNABLE TO DELETE " + file + ": " + DosErrorText(err) + " ! ");
    return ListingOutOfDate(err);
  }
  const pc::FileAttr attr(bits);
  bool escaped = false;
  const std::string question =
      attr.Directory() ? "   Delete the directory " + file + " ?" : "   Delete the file " + file + " ?";
  bool yes = common::AskYesNo(escaped, question);
  kit::FullScreenWindow();
  if (!yes) return false;

  if (attr.Directory()) {
    err = pc::RemoveDir(name);
    pc::DosError();
    // DOS gives 5 for a directory that still holds entries, and for one
    // the host refuses to remove.
    if (err == pc::kAccessDenied && HoldsEntries(name)) {
      EntryFailure(" UNABLE TO DELETE " + file + ": THE DIRECTORY IS NOT EMPTY ! ");
      return false;
    }
  } else {
    if (attr.ReadOnly()) {
      EntryFailure(" UNABLE TO DELETE " + file + ": THE FILE IS READ-ONLY ! ");
      return false;
    }
    err = pc::DeleteFile(name);
    pc::DosError();
  }
  if (err != pc::kDosOk) {
    EntryFailure(" UNABLE TO DELETE " + file + ": " + DosErrorText(err) + " ! ");
    return ListingOutOfDate(err);
  }
  return true;
}

}  // namespace kvn::ovr
