// IOCTL on handles (4400h, 4407h, 440Ah): what a program asks to tell a
// device from a file and a local handle from a network one.
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/internal/dos/dos_state.h"
#include "pc/internal/dos/handles.h"
#include "pc/printer/printer.h"

namespace pc {

using dos::Fail;

uint16_t IoctlDeviceInfo(uint16_t handle, uint16_t& info) {
  dos::OpenFile* f = dos::Get(handle);
  if (!f) return Fail(kInvalidHandle);
  // clang-format off
  // device              information word
  switch (f->device) {
    case dos::Device::None:    info = uint16_t(f->drive | (f->written ? 0 : kFileNotWritten)); break;
    case dos::Device::StdIn:   info = 0x80D1; break;
    case dos::Device::StdOut:
    case dos::Device::StdErr:
    case dos::Device::Con:     info = 0x80D2; break;
    case dos::Device::Aux:     info = 0x80C0; break;
    case dos::Device::Nul:     info = 0x8084; break;
    case dos::Device::Printer: info = 0xA8C0; break;
    case dos::Device::Ems:     info = 0xC0C0; break;
  }
  // clang-format on
  return kDosOk;
}

uint16_t IoctlOutputStatus(uint16_t handle, uint8_t& status) {
  dos::OpenFile* f = dos::Get(handle);
  if (!f) return Fail(kInvalidHandle);
  status = 0xFF;
  if (f->device == dos::Device::Printer && !PrinterReady()) status = 0;
  if (f->device == dos::Device::Aux) status = 0;
  return kDosOk;
}

uint16_t IoctlHandleRemote(uint16_t handle, uint16_t& attrWord) {
  dos::OpenFile* f = dos::Get(handle);
  if (!f) return Fail(kInvalidHandle);
  attrWord = 0;
  if (f->device == dos::Device::None && dos::State().drives[f->drive].described.type == DriveType::Network)
    attrWord = kRemoteHandle;
  return kDosOk;
}

}  // namespace pc
