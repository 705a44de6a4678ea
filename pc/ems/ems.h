// The expanded-memory manager (INT 67h, LIM EMS 4.0): 16 KB logical pages
// owned by handles, mapped into the four physical pages of a 64 KB page
// frame in the PC's memory, where the program reads and writes them.
// DOSEMS=0 means no manager: every call answers kEmsNoManager.
#pragma once

#include <cstdint>

namespace pc {

// clang-format off
// Status                              Code  EMS meaning
constexpr uint8_t kEmsOk                = 0x00;
constexpr uint8_t kEmsNoManager         = 0x80;  // internal error: here, no manager at all
constexpr uint8_t kEmsInvalidHandle     = 0x83;
constexpr uint8_t kEmsUndefinedFunction = 0x84;
constexpr uint8_t kEmsNoMoreHandles     = 0x85;
constexpr uint8_t kEmsMapContextError   = 0x86;
constexpr uint8_t kEmsTooManyPages      = 0x87;  // more than the PC has at all
constexpr uint8_t kEmsNotEnoughPages    = 0x88;  // more than are free now
constexpr uint8_t kEmsZeroPages         = 0x89;
constexpr uint8_t kEmsLogicalOutOfRange = 0x8A;
constexpr uint8_t kEmsPhysicalOutOfRange= 0x8B;
constexpr uint8_t kEmsContextSaved      = 0x8D;  // the handle's map is saved already
constexpr uint8_t kEmsNoContextSaved    = 0x8E;
// clang-format on

constexpr uint32_t kEmsPageBytes = 16384;
constexpr int kEmsPhysicalPages = 4;
constexpr uint16_t kEmsUnmap = 0xFFFF;  // logical page that unmaps a physical one

// The manager is there (DOSEMS above 0 on a booted PC).
bool EmsPresent();

uint8_t EmsPageFrame(uint16_t& segment);                        // 41h
uint8_t EmsPageCounts(uint16_t& unallocated, uint16_t& total);  // 42h
uint8_t EmsAllocate(uint16_t pages, uint16_t& handle);          // 43h
// 44h: logical page `logical` of `handle` into physical page 0..3 of the
// frame; kEmsUnmap takes the physical page away from the handle.
uint8_t EmsMapPage(uint8_t physical, uint16_t logical, uint16_t handle);
uint8_t EmsFree(uint16_t handle);            // 45h
uint8_t EmsSavePageMap(uint16_t handle);     // 47h
uint8_t EmsRestorePageMap(uint16_t handle);  // 48h
uint8_t EmsHandleCount(uint16_t& handles);   // 4Bh: open handles, 0 included

}  // namespace pc
