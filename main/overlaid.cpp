/*
 * Forwards calls by name to routines in a separately opened overlay, through one shared pointer to
 * a record of function pointers. OpenOverlayFile checks the overlay's table and sets that pointer
 * as its last step; InitOverlaidModules then runs the module entries, and the wrappers below reach
 * the rest. UseOverlaidEntries sets the same pointer directly, with no check of the record.
 */
#include "main/overlaid.h"

#include <string>

#include "main/startup_steps.h"
#include "pc/overlay/overlay.h"

namespace kvn {
namespace {

// Not owned: the record belongs to the overlay's table or to the caller of UseOverlaidEntries, and
// must outlive its use here.
const OverlaidEntries* entries = nullptr;

// A code other than the two tested gets the number line alone.
void OverlayFailure(int code) {
  WriteLine("Error: " + std::to_string(code));
  if (code == pc::kOvrError) WriteLine("Error with KVN.OVR overlay!");
  if (code == pc::kOvrNotFound) WriteLine("KV overlay file \"KVN.OVR\" not found!");
}

// A call through the record; `fallback` when the entry is not there.
template <typename Result, typename Entry, typename... Args>
Result Call(Entry OverlaidEntries::*entry, Result fallback, Args&&... args) {
  // Result is deduced from `fallback`, not from the entry's signature, so callers write uint8_t(0)
  // or std::string() to match the entry's return type.
  if (!entries || !(entries->*entry)) return fallback;
  return (entries->*entry)(std::forward<Args>(args)...);
}

// Arguments are forwarded as references, so an entry writes straight into the caller's variable; a
// skipped call leaves that variable untouched.
template <typename Entry, typename... Args>
void CallVoid(Entry OverlaidEntries::*entry, Args&&... args) {
  if (entries && entries->*entry) (entries->*entry)(std::forward<Args>(args)...);
}

}  // namespace

int OpenOverlayFile() {
  int result = pc::OvrInit("KVN.OVR");
  if (result == pc::kOvrOk) {
    const OverlayTable* table = pc::OverlayEntries();
    // The build id matched; a record of another size would still be another
    // program's.
    if (!table || !table->entries || table->entriesSize != sizeof(OverlaidEntries)) {
      pc::OvrDone();
      // A rejected table takes the same report and exit path as a failed OvrInit.
      result = pc::kOvrError;
    }
  }
  if (result != pc::kOvrOk) {
    OverlayFailure(result);
    return kExitFailed;
  }
  // Expanded memory is only a place for the code: no manager, or too little
  // room in it, leaves the code in the file.
  switch (pc::OvrInitEms()) {
    case pc::kOvrError:
      WriteLine("Error with KVN.ovr overlay!");
      return kExitFailed;
    case pc::kOvrNotFound:
      WriteLine("KV overlay file \"KVN.OVR\" not found!");
      return kExitFailed;
    default:
      break;
  }
  // Set after the last failing return, so a failure above leaves `entries` as it was.
  entries = static_cast<const OverlaidEntries*>(pc::OverlayEntries()->entries);
  return kExitOk;
}

void InitOverlaidModules() {
  if (!entries) return;
  // The count comes from the record, so it is held to the array's bounds: -1 runs nothing, 12 runs
  // the first 8.
  int count = entries->moduleCount < 0 ? 0 : entries->moduleCount;
  if (count > kMaxOverlaidModules) count = kMaxOverlaidModules;
  for (int i = 0; i < count; ++i)
    if (entries->moduleInit[i]) entries->moduleInit[i]();
}

const OverlaidEntries* Overlaid() { return entries; }
void UseOverlaidEntries(const OverlaidEntries* e) { entries = e; }

void StartupSetup() { CallVoid(&OverlaidEntries::StartupSetup); }
void BindAltKeys() { CallVoid(&OverlaidEntries::BindAltKeys); }
void BindPlainKeys() { CallVoid(&OverlaidEntries::BindPlainKeys); }
void ChooseDrive(char& drive) { CallVoid(&OverlaidEntries::ChooseDrive, drive); }
bool RenameEntry(std::string_view name) { return Call(&OverlaidEntries::RenameEntry, false, name); }
bool DeleteEntry(uint8_t pane, std::string_view name) { return Call(&OverlaidEntries::DeleteEntry, false, pane, name); }
std::string FirstWord(std::string_view text, int number) {
  return Call(&OverlaidEntries::FirstWord, std::string(), text, number);
}

// Zero has neither kFilesChanged nor kTreeChanged set, so a missing entry reports nothing to read
// again.
uint8_t CopyMarked() { return Call(&OverlaidEntries::CopyMarked, uint8_t(0)); }
uint8_t MoveMarked() { return Call(&OverlaidEntries::MoveMarked, uint8_t(0)); }
uint8_t MoveOneFile() { return Call(&OverlaidEntries::MoveOneFile, uint8_t(0)); }
uint8_t DeleteMarked() { return Call(&OverlaidEntries::DeleteMarked, uint8_t(0)); }
uint8_t CopyMoveDirectory(bool move) { return Call(&OverlaidEntries::CopyMoveDirectory, uint8_t(0), move); }
uint8_t CopyCurrentFile(uint8_t pane) { return Call(&OverlaidEntries::CopyCurrentFile, uint8_t(0), pane); }
void TransferOneFile(uint8_t mode, std::string_view source, std::string_view dest, bool ask) {
  CallVoid(&OverlaidEntries::TransferOneFile, mode, source, dest, ask);
}
// `moved` is cleared first, so it reads false when the entry is missing or does not set it.
void MoveOneTracked(std::string_view source, std::string_view dest, bool ask, bool& moved) {
  moved = false;
  CallVoid(&OverlaidEntries::MoveOneTracked, source, dest, ask, moved);
}
void DeleteOneFile(std::string_view name, bool ask, bool& deleted) {
  deleted = false;
  CallVoid(&OverlaidEntries::DeleteOneFile, name, ask, deleted);
}
// The entry starts from an empty `changeSpec`, and text from an earlier call does not survive a
// skipped one.
void AskDateTimeAttr(std::string_view name, std::string& changeSpec, uint8_t apply) {
  changeSpec.clear();
  CallVoid(&OverlaidEntries::AskDateTimeAttr, name, changeSpec, apply);
}
void ApplyDateTimeAttr(std::string_view name, std::string_view changeSpec, uint8_t askEach) {
  CallVoid(&OverlaidEntries::ApplyDateTimeAttr, name, changeSpec, askEach);
}
bool ChangeDateTimeAttr(uint8_t onlyAsk) { return Call(&OverlaidEntries::ChangeDateTimeAttr, false, onlyAsk); }
bool Operation206() { return Call(&OverlaidEntries::Operation206, false); }
void Operation200(uint8_t pane) { CallVoid(&OverlaidEntries::Operation200, pane); }

}  // namespace kvn
