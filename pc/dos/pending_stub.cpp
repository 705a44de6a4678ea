// First bring-up: every service answers as a PC without drives would, until
// the real ones replace these.
#include "pc/dos/dirs.h"
#include "pc/dos/disk.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/dos/paths.h"
#include "pc/printer/printer.h"
#include "pc/dos/dos_state.h"

namespace pc {

using dos::Fail;
namespace dos {
// Nothing to reset, since no open or create call below ever hands out a handle.
void ResetHandles() {}
}  // namespace dos




// Calls that take a path fail on the drive, those that take a handle fail on the handle. The
// output handle is left as it was, so callers must test the result before using it.
uint16_t OpenFile(std::string_view, uint8_t, uint16_t&) { return Fail(kInvalidDrive); }
uint16_t CreateFile(std::string_view, uint8_t, uint16_t&) { return Fail(kInvalidDrive); }
uint16_t CreateNewFile(std::string_view, uint8_t, uint16_t&) { return Fail(kInvalidDrive); }
// The count is cleared even on failure, so a caller that looks at it alone sees that no bytes
// moved.
uint16_t ReadFile(uint16_t, void*, uint32_t, uint32_t& done) { done = 0; return Fail(kInvalidHandle); }
uint16_t WriteFile(uint16_t, const void*, uint32_t, uint32_t& done) { done = 0; return Fail(kInvalidHandle); }
// Unlike the counts above, the position is not written.
uint16_t SeekFile(uint16_t, int32_t, uint8_t, uint32_t&) { return Fail(kInvalidHandle); }
uint16_t DupHandle(uint16_t, uint16_t&) { return Fail(kInvalidHandle); }
uint16_t ForceDupHandle(uint16_t, uint16_t) { return Fail(kInvalidHandle); }
uint16_t CloseFile(uint16_t) { return Fail(kInvalidHandle); }
uint16_t CommitFile(uint16_t) { return Fail(kInvalidHandle); }
uint16_t GetFileTime(uint16_t, uint32_t&) { return Fail(kInvalidHandle); }
uint16_t SetFileTime(uint16_t, uint32_t) { return Fail(kInvalidHandle); }
uint16_t DeleteFile(std::string_view) { return Fail(kInvalidDrive); }
uint16_t RenameFile(std::string_view, std::string_view) { return Fail(kInvalidDrive); }
uint16_t GetFileAttr(std::string_view, uint8_t&) { return Fail(kInvalidDrive); }
uint16_t SetFileAttr(std::string_view, uint8_t) { return Fail(kInvalidDrive); }
uint16_t IoctlDeviceInfo(uint16_t, uint16_t&) { return Fail(kInvalidHandle); }
uint16_t IoctlOutputStatus(uint16_t, uint8_t&) { return Fail(kInvalidHandle); }
uint16_t IoctlHandleRemote(uint16_t, uint16_t&) { return Fail(kInvalidHandle); }

uint16_t MakeDir(std::string_view) { return Fail(kInvalidDrive); }
uint16_t RemoveDir(std::string_view) { return Fail(kInvalidDrive); }
uint16_t ChangeDir(std::string_view) { return Fail(kInvalidDrive); }
uint16_t GetCurrentDir(uint8_t, std::string&) { return Fail(kInvalidDrive); }
// Fixed, as SetCurrentDrive ignores its argument: selecting another drive and asking again still
// gives 2.
uint8_t GetCurrentDrive() { return 2; }
uint8_t SetCurrentDrive(uint8_t) { return 5; }
bool DriveReady(char) { return false; }

bool GetDiskFree(uint8_t, DiskFreeInfo&) { return false; }
// Negative, because 0 would read as a full disk rather than a missing one.
int64_t DiskFree(uint8_t) { return -1; }
int64_t DiskSize(uint8_t) { return -1; }
// 0xFF is the DOS answer for an invalid drive; the block is not filled in.
uint8_t GetDpb(uint8_t, DpbBytes&) { return 0xFF; }
uint16_t GetVolumeLabel(uint8_t, std::string&) { return Fail(kInvalidDrive); }
// The three CD-ROM answers must agree: a count of zero, an empty list and no drive recognised.
void CdRomInstallCheck(uint16_t& count, uint16_t& first) { count = 0; first = 0; }
std::vector<uint8_t> CdRomDriveList() { return {}; }
bool CdRomDriveCheck(uint8_t) { return false; }
// False tells the caller that the flags were not filled in.
bool NetworkDriveFlags(std::array<uint8_t, 32>&) { return false; }


// The name is dropped, and PrinterReady goes on saying no.
void SetPrinterFile(const std::string&) {}
bool PrinterReady() { return false; }

}  // namespace pc
