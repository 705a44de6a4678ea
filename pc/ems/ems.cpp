// The pages live outside the PC's megabyte; mapping copies a page into its
// 16 KB of the frame and, when another takes its place, copies the frame's
// bytes back, so what the program wrote through the frame is what the page
// holds.
#include "pc/ems/ems.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pc/internal/ems/start.h"
#include "pc/internal/machine/layout.h"
#include "pc/machine/memory.h"

namespace pc {
namespace {

constexpr uint16_t kMaxHandles = 255;  // 0 is the system's own handle

struct Mapping {
  uint16_t handle = 0;
  uint16_t logical = kEmsUnmap;
  bool Mapped() const { return logical != kEmsUnmap; }
};
using PageMap = std::array<Mapping, kEmsPhysicalPages>;

struct Handle {
  std::vector<uint8_t> bytes;  // pages × 16 KB
  std::optional<PageMap> saved;
  uint16_t Pages() const { return uint16_t(bytes.size() / kEmsPageBytes); }
};

struct Manager {
  bool present = false;
  uint16_t totalPages = 0;
  uint16_t freePages = 0;
  std::map<uint16_t, Handle> handles;
  PageMap map;
} ems;

uint8_t* Frame(int physical) { return Mem({uint16_t(layout::kEmsFrameSeg + physical * (kEmsPageBytes / 16)), 0}); }

uint8_t* PageBytes(const Mapping& m) {
  auto it = ems.handles.find(m.handle);
  if (it == ems.handles.end() || m.logical >= it->second.Pages()) return nullptr;
  return it->second.bytes.data() + size_t(m.logical) * kEmsPageBytes;
}

void WriteBack(int physical) {
  if (!ems.map[physical].Mapped()) return;
  if (uint8_t* page = PageBytes(ems.map[physical])) std::copy_n(Frame(physical), kEmsPageBytes, page);
}

void MapIn(int physical, Mapping m) {
  WriteBack(physical);
  // A page shown in two windows at once cannot stay coherent when copied:
  // the other window gives it up first.
  for (int p = 0; p < kEmsPhysicalPages; ++p) {
    if (p != physical && m.Mapped() && ems.map[p].handle == m.handle && ems.map[p].logical == m.logical) {
      WriteBack(p);
      ems.map[p] = {};
    }
  }
  ems.map[physical] = m;
  if (uint8_t* page = PageBytes(m)) std::copy_n(page, kEmsPageBytes, Frame(physical));
}

Handle* Find(uint16_t handle) {
  auto it = ems.handles.find(handle);
  return it == ems.handles.end() ? nullptr : &it->second;
}

}  // namespace

bool EmsPresent() { return ems.present; }

uint8_t EmsPageFrame(uint16_t& segment) {
  segment = 0;
  if (!ems.present) return kEmsNoManager;
  segment = layout::kEmsFrameSeg;
  return kEmsOk;
}

uint8_t EmsPageCounts(uint16_t& unallocated, uint16_t& total) {
  unallocated = total = 0;
  if (!ems.present) return kEmsNoManager;
  unallocated = ems.freePages;
  total = ems.totalPages;
  return kEmsOk;
}

uint8_t EmsAllocate(uint16_t pages, uint16_t& handle) {
  handle = 0;
  if (!ems.present) return kEmsNoManager;
  if (pages == 0) return kEmsZeroPages;
  if (pages > ems.totalPages) return kEmsTooManyPages;
  if (pages > ems.freePages) return kEmsNotEnoughPages;
  for (uint16_t h = 1; h < kMaxHandles; ++h) {
    if (ems.handles.count(h)) continue;
    ems.handles[h].bytes.assign(size_t(pages) * kEmsPageBytes, 0);
    ems.freePages = uint16_t(ems.freePages - pages);
    handle = h;
    return kEmsOk;
  }
  return kEmsNoMoreHandles;
}

uint8_t EmsMapPage(uint8_t physical, uint16_t logical, uint16_t handle) {
  if (!ems.present) return kEmsNoManager;
  Handle* h = Find(handle);
  if (!h) return kEmsInvalidHandle;
  if (physical >= kEmsPhysicalPages) return kEmsPhysicalOutOfRange;
  if (logical == kEmsUnmap) {
    WriteBack(physical);
    ems.map[physical] = {};
    return kEmsOk;
  }
  if (logical >= h->Pages()) return kEmsLogicalOutOfRange;
  MapIn(physical, {handle, logical});
  return kEmsOk;
}

uint8_t EmsFree(uint16_t handle) {
  if (!ems.present) return kEmsNoManager;
  Handle* h = Find(handle);
  if (!h || handle == 0) return kEmsInvalidHandle;
  if (h->saved) return kEmsMapContextError;  // as 4.0 managers do: restore first
  for (auto& m : ems.map)
    if (m.handle == handle) m = {};
  ems.freePages = uint16_t(ems.freePages + h->Pages());
  ems.handles.erase(handle);
  return kEmsOk;
}

uint8_t EmsSavePageMap(uint16_t handle) {
  if (!ems.present) return kEmsNoManager;
  Handle* h = Find(handle);
  if (!h) return kEmsInvalidHandle;
  if (h->saved) return kEmsContextSaved;
  h->saved = ems.map;
  return kEmsOk;
}

uint8_t EmsRestorePageMap(uint16_t handle) {
  if (!ems.present) return kEmsNoManager;
  Handle* h = Find(handle);
  if (!h) return kEmsInvalidHandle;
  if (!h->saved) return kEmsNoContextSaved;
  PageMap saved = *h->saved;
  h->saved.reset();
  for (int p = 0; p < kEmsPhysicalPages; ++p) WriteBack(p);
  for (int p = 0; p < kEmsPhysicalPages; ++p) {
    // A page of a handle freed since the save comes back unmapped.
    ems.map[p] = PageBytes(saved[p]) ? saved[p] : Mapping{};
    if (uint8_t* page = PageBytes(ems.map[p])) std::copy_n(page, kEmsPageBytes, Frame(p));
  }
  return kEmsOk;
}

uint8_t EmsHandleCount(uint16_t& handles) {
  handles = 0;
  if (!ems.present) return kEmsNoManager;
  handles = uint16_t(ems.handles.size());
  return kEmsOk;
}

namespace internal {

bool InitEms(const BootOptions& options, std::string&) {
  ems = {};
  ems.present = options.machine.emsPages > 0;
  ems.totalPages = uint16_t(options.machine.emsPages);
  // The pages the programs that started this one hold are not free here.
  ems.freePages = uint16_t(ems.totalPages - std::min<unsigned>(options.machine.emsHeld, ems.totalPages));
  if (ems.present) ems.handles[0];  // the system handle, with no pages
  return true;
}

// Whatever the program left allocated goes with it.
void ShutdownEms() { ems = {}; }

}  // namespace internal
}  // namespace pc
