// The entry table KVN.OVR exports: the build it belongs to and the record
// of the overlaid modules' entry points.
#include "ovr/overlay_table.h"

#include "ovr/choose_drive.h"
#include "ovr/date_time_attr.h"
#include "ovr/dir_and_mask.h"
#include "ovr/file_transfer.h"
#include "ovr/marked_files.h"
#include "ovr/delete_entry.h"
#include "ovr/first_word.h"
#include "ovr/keys.h"
#include "ovr/rename_entry.h"
#include "ovr/startup_setup.h"
#include "pc/overlay/overlay.h"

namespace kvn::ovr {

namespace {

uint8_t Flags(FileOpResult r) { return uint8_t((r.filesChanged ? kFilesChanged : 0) | (r.treeChanged ? kTreeChanged : 0)); }
uint8_t CopyMarkedEntry() { return Flags(CopyMarked()); }
uint8_t MoveMarkedEntry() { return Flags(MoveMarked()); }
uint8_t MoveOneFileEntry() { return Flags(MoveOneFile()); }
uint8_t DeleteMarkedEntry() { return Flags(DeleteMarked()); }
uint8_t CopyMoveDirectoryEntry(bool move) { return Flags(CopyMoveDirectory(move)); }
uint8_t CopyCurrentFileEntry(uint8_t pane) { return Flags(CopyCurrentFile(pane)); }

}  // namespace

// clang-format off
const OverlaidEntries kOverlaidEntries = {
  // Modules in their order; the others of the program have no
  // initialisation entry of their own yet.
  .moduleNames   = {"operations"},
  .moduleInit    = {nullptr},
  .moduleCount   = 1,
  .StartupSetup  = &StartupSetup,
  .BindAltKeys   = &BindAltKeys,
  .BindPlainKeys = &BindPlainKeys,
  .ChooseDrive   = &ChooseDrive,
  .RenameEntry   = &RenameEntry,
  .DeleteEntry   = &DeleteEntry,
  .FirstWord     = &FirstWord,
  .CopyMarked         = &CopyMarkedEntry,
  .MoveMarked         = &MoveMarkedEntry,
  .MoveOneFile        = &MoveOneFileEntry,
  .DeleteMarked       = &DeleteMarkedEntry,
  .CopyMoveDirectory  = &CopyMoveDirectoryEntry,
  .CopyCurrentFile    = &CopyCurrentFileEntry,
  .TransferOneFile    = &TransferOneFile,
  .MoveOneTracked     = &MoveOneTracked,
  .DeleteOneFile      = &DeleteOneFile,
  .AskDateTimeAttr    = &AskDateTimeAttr,
  .ApplyDateTimeAttr  = &ApplyDateTimeAttr,
  .ChangeDateTimeAttr = &ChangeDateTimeAttr,
  .Operation206       = &Operation206,
  .Operation200       = &Operation200,
};
// clang-format on

}  // namespace kvn::ovr

extern "C" __attribute__((visibility("default"))) const OverlayTable kvn_overlay_table{
    sizeof(OverlayTable), pc::kOverlayAbiVersion, KVN_BUILD_ID, &kvn::ovr::kOverlaidEntries,
    sizeof(kvn::OverlaidEntries)};
