#include "ovr/edit_file.h"

#include <string>

#include "kit/colors.h"
#include "kit/dos_services.h"
#include "kit/paths.h"
#include "kit/strings.h"
#include "ovr/rename_entry.h"
#include "ovr/view_file.h"
#include "pc/dos/errors.h"
#include "settings/config_block.h"

namespace kvn::ovr {

void EditFile(std::string_view name) {
  if (name.empty()) return;
  // The bar on "..", a directory or a drive: nothing to edit.
  if (!kit::FileExists(name)) {
    EntryFailure(" " + kit::CutTo(name, 60) + " IS NOT A FILE ! ");
    return;
  }
  kit::TextEditor editor;
  uint16_t err = editor.Open(name);
  if (err == pc::kNotEnoughMemory) {
    // Within the 80 columns of the row with the longest 8.3 name.
    EntryFailure(" " + kit::FilePart(name) + " IS TOO LARGE TO EDIT (ROOM FOR " +
                 kit::NumberText(kit::TextBuffer::LargestFile()) + " BYTES): IN THE BROWSER ");
    ViewFile(name);
    return;
  }
  if (err != pc::kDosOk) {
    EntryFailure(" UNABLE TO EDIT " + kit::FilePart(name) + ": " + DosErrorText(err) + " ! ");
    return;
  }
  if (!editor.Run(FullScreenColors()))
    EntryFailure(" UNABLE TO EDIT " + kit::FilePart(name) + ": NOT ENOUGH MEMORY ! ");
}

}  // namespace kvn::ovr
