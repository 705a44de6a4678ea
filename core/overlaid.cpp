#include "core/overlaid.h"

#include <string>

#include "core/start_messages.h"
#include "pc/overlay/overlay.h"

namespace kvn {
namespace {

const OverlaidEntries* entries = nullptr;

void OverlayFailure(int code) {
  WriteLine("Error: " + std::to_string(code));
  if (code == pc::kOvrError) WriteLine("Error with KVN.OVR overlay!");
  if (code == pc::kOvrNotFound) WriteLine("KV overlay file \"KVN.OVR\" not found!");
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
    case pc::kOvrError: WriteLine("Error with KVN.ovr overlay!"); return kExitFailed;
    case pc::kOvrNotFound: WriteLine("KV overlay file \"KVN.OVR\" not found!"); return kExitFailed;
    default: break;
  }
  entries = static_cast<const OverlaidEntries*>(pc::OverlayEntries()->entries);
  return kExitOk;
}

void InitOverlaidModules() {
  if (!entries) return;
  int count = entries->moduleCount < 0 ? 0 : entries->moduleCount;
  if (count > kMaxOverlaidModules) count = kMaxOverlaidModules;
  for (int i = 0; i < count; ++i)
    if (entries->moduleInit[i]) entries->moduleInit[i]();
}

const OverlaidEntries* Overlaid() { return entries; }
void UseOverlaidEntries(const OverlaidEntries* e) { entries = e; }

#define KVN_OVERLAID(name, result, parameters, arguments, fallback) \
  result name parameters {                                          \
    if (entries && entries->name) return entries->name arguments;   \
    return result(fallback);                                        \
  }
#include "core/overlaid.def"
#undef KVN_OVERLAID

}  // namespace kvn
