/*
 * Runs a child program with the memory behind a small resident section freed for it: that part of
 * the image goes to EMS or a swap file, the DOS block shrinks, EXEC runs the child, the block
 * grows and the image is read back. RunSwapped drives this: it gets a store, whose handles are
 * kept in state, builds path and tail, and calls SwapOutExecSwapIn, which works from copies in
 * resident. InitSwapEngine has to come first, since it writes the break stub and registers the
 * release of the store at exit.
 */
#include "run/swap_engine.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kit/dos_error_words.h"
#include "pc/boot/boot.h"
#include "pc/dos/dirs.h"
#include "pc/dos/disk.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/memory_blocks.h"
#include "pc/ems/ems.h"
#include "pc/machine/vectors.h"
#include "pc/program/environment.h"
#include "pc/program/exec.h"
#include "pc/program/termination.h"
#include "run/drive_class.h"

namespace kvn {

namespace {

// The resident section sits this far into the program image, behind the
// run-time's code, the entry module and the runner's module: one paragraph
// with the break handler (one IRET), then the private stack.
constexpr uint32_t kResidentOffset = 0x1000;
constexpr uint32_t kStubBytes = 16;
constexpr uint32_t kStackBytes = 512;
constexpr uint32_t kResidentBytes = kStubBytes + kStackBytes;
constexpr uint8_t kIret = 0xCF;

// The EXEC data at the top of the private stack.
constexpr uint32_t kExecNameBytes = 64;   // 63 characters and a NUL
constexpr uint32_t kExecTailBytes = 128;  // length, 126 characters, CR
constexpr uint32_t kFcbBytes = 16;
// One word for the environment segment and three far pointers, to the tail and two FCBs: 2 + 3 * 4
// = 14.
constexpr uint32_t kParamBlockBytes = 14;
constexpr uint32_t kExecDataBytes = kExecNameBytes + kExecTailBytes + 2 * kFcbBytes + kParamBlockBytes;
static_assert(kExecDataBytes <= kStackBytes);

constexpr uint32_t kEmsChunk = 16384;
constexpr uint32_t kFileChunk = 32768;
constexpr size_t kMaxCommandLine = 255;
constexpr size_t kMaxSwapName = 79;
constexpr size_t kMaxPathOrTail = 127;
constexpr uint8_t kHiddenSystem = 0x06;
constexpr uint8_t kSwapOpenMode = 0x92;  // read/write, deny all, not inherited

// At most one of the two flags is set, and a handle counts only while its flag is. BytesToSwap
// outlives the store and stays readable after a run.
struct SwapState {
  int32_t BytesToSwap = 0;
  bool EmsAllocated = false;
  bool FileAllocated = false;
  uint16_t EmsHandle = 0;
  uint16_t EmsFrameSegment = 0;
  uint16_t SwapFileHandle = 0;
  std::string SwapFileName;  // the name and a NUL
} state;

// What the resident routine keeps for itself, filled at the start of every
// run: nothing of it lies in the bytes that go out.
struct ResidentState {
  uint32_t bytesToSwap = 0;
  uint16_t emsHandle = 0;
  uint16_t emsFrameSegment = 0;
  uint16_t swapFileHandle = 0;
  uint16_t psp = 0;
  uint16_t result = 0;
  // Counted down by the copy routines, so it is set to bytesToSwap before a copy starts.
  uint32_t remaining = 0;
  bool imageInEms = false;
  std::string_view programPath;
  std::string_view commandTail;
  uint16_t blockParagraphs = 0;
  pc::FarPtr savedBreak, savedCtrlC, savedDta;
  SwapFailure failure = SwapFailure::None;
  // Zero beside a FileWrite failure means that DOS reported no error but took fewer bytes than
  // asked.
  uint16_t writeError = 0;
  uint16_t readError = 0;
} resident;

// Called after the child ends, while the image is still out and the block still small.
std::function<void()> whileOut;

pc::FarPtr ResidentStart() {
  pc::FarPtr org = pc::ImageOrg();
  return {uint16_t(org.seg + kResidentOffset / 16), 0};
}
pc::FarPtr BreakStub() { return ResidentStart(); }
pc::FarPtr StackBottom() { return {ResidentStart().seg, uint16_t(kStubBytes)}; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool CreateSwapFile() {
  std::string_view name(state.SwapFileName.data(), state.SwapFileName.size() - 1);
  pc::SetFileAttr(name, 0);
  uint16_t handle = 0;
  if (pc::CreateFile(name, kHiddenSystem, handle) != pc::kDosOk) return false;
  // The low byte is the major version. Creating a file takes no sharing mode, and DOS knows those
  // from version 3 on, so there the file is closed and opened again with one.
  if ((pc::DosVersion() & 0xFF) >= 3) {
    if (pc::CloseFile(handle) != pc::kDosOk) return false;
    if (pc::OpenFile(name, kSwapOpenMode, handle) != pc::kDosOk) {
      pc::SetFileAttr(name, 0);
      pc::DeleteFile(name);
      return false;
    }
  }
  state.SwapFileHandle = handle;
  return true;
}

void RemoveSwapFile() {
  std::string_view name(state.SwapFileName.data(), state.SwapFileName.size() - 1);
  pc::CloseFile(state.SwapFileHandle);
  pc::SetFileAttr(name, 0);
  pc::DeleteFile(name);
}

bool PrepareSwapStore(std::string_view swapFileName) {
  if (state.EmsAllocated || state.FileAllocated) return false;
  // What goes out reaches from the end of the resident section up to the heap pointer; memory
  // above that is not saved.
  state.BytesToSwap = int32_t(int64_t(pc::HeapPtr().Linear()) - int64_t(SwapStart().Linear()));
  if (state.BytesToSwap <= 0) return false;

  // EMS is tried first; a failure at any step here falls through to the swap file.
  if (EmsPresentCheck()) {
    uint16_t frame = 0;
    if (pc::EmsPageFrame(frame) == pc::kEmsOk && frame != 0) {
      uint16_t handle = 0;
      // Rounded up to whole pages: 40000 bytes give (40000 + 16383) / 16384 = 3.
      uint32_t pages = (uint32_t(state.BytesToSwap) + kEmsChunk - 1) / kEmsChunk;
      if (pages <= 0xFFFF && pc::EmsAllocate(uint16_t(pages), handle) == pc::kEmsOk) {
        state.EmsHandle = handle;
        state.EmsFrameSegment = frame;
        state.EmsAllocated = true;
        return true;
      }
    }
  }

  if (swapFileName.empty()) return false;
  state.SwapFileName = std::string(swapFileName) + '\0';
  char drive = swapFileName.find(':') == 1 ? Upper(swapFileName[0]) : char('A' + pc::GetCurrentDrive());
  if (IsFloppyDrive(drive)) return false;
  // Drives count from 1 here, so C gives 3. A drive that is no letter gets -1, which the next test
  // turns down because BytesToSwap is above 0.
  int64_t free = drive >= 'A' && drive <= 'Z' ? pc::DiskFree(uint8_t(drive - 'A' + 1)) : -1;
  if (free <= state.BytesToSwap) return false;
  if (!CreateSwapFile()) return false;
  state.FileAllocated = true;
  return true;
}

// The flags make a second call do nothing, so the end of a run, Abandon and the exit procedure can
// all call it.
void ReleaseSwapStore() {
  if (state.EmsAllocated) {
    pc::EmsFree(state.EmsHandle);
    state.EmsAllocated = false;
  } else if (state.FileAllocated) {
    RemoveSwapFile();
    state.FileAllocated = false;
  }
}

// Copies between the swapped bytes and the page frame, page by page.
bool EmsCopy(bool out) {
  uint32_t start = SwapStart().Linear();
  uint8_t* frame = pc::Mem({resident.emsFrameSegment, 0});
  for (uint32_t k = 0; resident.remaining > 0; ++k) {
    // Logical page k is mapped to physical page 0 in turn, so 16 KB of frame are enough: 40000
    // bytes move as 16384, 16384 and 7232.
    if (pc::EmsMapPage(0, uint16_t(k), resident.emsHandle) != pc::kEmsOk) return false;
    uint32_t n = std::min(kEmsChunk, resident.remaining);
    uint8_t* image = pc::MemLinear(start + k * kEmsChunk);
    if (out) std::memcpy(frame, image, n);
    else std::memcpy(image, frame, n);
    resident.remaining -= n;
  }
  return true;
}

bool FileCopy(bool out) {
  uint32_t start = SwapStart().Linear(), position = 0;
  // Starting at offset 0 is what lets SwapIn repeat a failed read from the beginning.
  if (uint16_t error = pc::SeekFile(resident.swapFileHandle, 0, pc::kSeekStart, position); error != pc::kDosOk) {
    (out ? resident.writeError : resident.readError) = error;
    return false;
  }
  for (uint32_t n = 0; resident.remaining > 0; ++n) {
    uint32_t count = std::min(kFileChunk, resident.remaining), done = 0;
    uint8_t* image = pc::MemLinear(start + n * kFileChunk);
    uint16_t error = out ? pc::WriteFile(resident.swapFileHandle, image, count, done)
                         : pc::ReadFile(resident.swapFileHandle, image, count, done);
    // A full disk shows as a short count without an error, so both are checked; the stored error
    // is then 0.
    if (error != pc::kDosOk || done != count) {
      (out ? resident.writeError : resident.readError) = error;
      return false;
    }
    resident.remaining -= count;
  }
  return true;
}

bool SwapOut() {
  resident.remaining = resident.bytesToSwap;
  resident.imageInEms = false;
  if (state.EmsAllocated) {
    // The frame may be in use with other pages mapped. Their map is kept until SwapIn restores it,
    // or put back here when the copy fails.
    if (pc::EmsSavePageMap(resident.emsHandle) != pc::kEmsOk) return false;
    if (!EmsCopy(true)) {
      pc::EmsRestorePageMap(resident.emsHandle);
      resident.failure = SwapFailure::EmsCopy;
      return false;
    }
    resident.imageInEms = true;
    return true;
  }
  if (!FileCopy(true)) {
    resident.failure = SwapFailure::FileWrite;
    return false;
  }
  // Closing a duplicate makes DOS commit the file.
  uint16_t dup = 0;
  if (pc::DupHandle(resident.swapFileHandle, dup) == pc::kDosOk) pc::CloseFile(dup);
  return true;
}

// The image cannot come back: the program cannot go on. Why is said on
// standard error, which the terminal shows once the program is gone.
[[noreturn]] void Abandon(std::string_view why = {}) {
  if (!why.empty()) {
    const std::string line = std::string(why) + "\r\n";
    uint32_t done = 0;
    pc::WriteFile(2, line.data(), uint32_t(line.size()), done);
  }
  ReleaseSwapStore();
  pc::TerminateProgram(1);
}

// A read of the swap file that fails is made again from its start: the
// image there is the program's only copy.
constexpr int kReadBackTries = 3;

void SwapIn() {
  if (resident.imageInEms) {
    resident.remaining = resident.bytesToSwap;
    if (!EmsCopy(false)) Abandon("Unable to read Kestravolin back from EMS!");
    pc::EmsRestorePageMap(resident.emsHandle);
    return;
  }
  for (int i = 0; i < kReadBackTries; ++i) {
    resident.remaining = resident.bytesToSwap;
    if (FileCopy(false)) return;
  }
  const uint16_t error = resident.readError;
  Abandon("Unable to read Kestravolin back from the swap file " +
          std::string(state.SwapFileName.data(), state.SwapFileName.size() - 1) + ": " +
          (error == 0 ? std::string("it was cut short") : kit::DosErrorWords(error)) + "!");
}

void PutString(pc::FarPtr at, std::string_view text) { std::memcpy(pc::Mem(at), text.data(), text.size()); }

// The program name, the command tail and the parameter block as DOS EXEC
// takes them, at the top of the private stack; EXEC reads them from there.
uint16_t Exec() {
  // The area ends where the stack ends. With the stack at offset 16 the name is at 16 + 512 - 238
  // = 290, the tail at 354, the FCBs at 482 and 498 and the parameter block at 514.
  pc::FarPtr data = {StackBottom().seg, uint16_t(StackBottom().off + kStackBytes - kExecDataBytes)};
  pc::FarPtr name = data;
  pc::FarPtr tail = {data.seg, uint16_t(data.off + kExecNameBytes)};
  pc::FarPtr fcb1 = {data.seg, uint16_t(tail.off + kExecTailBytes)};
  pc::FarPtr fcb2 = {data.seg, uint16_t(fcb1.off + kFcbBytes)};
  pc::FarPtr params = {data.seg, uint16_t(fcb2.off + kFcbBytes)};
  // The zeros also end the name and set the drive byte of both FCBs to the default drive.
  std::memset(pc::Mem(data), 0, kExecDataBytes);

  std::string_view path = resident.programPath.substr(0, kExecNameBytes - 1);
  PutString(name, path);
  std::string_view tailText = resident.commandTail.substr(0, kExecTailBytes - 2);
  // The length leaves out the CR: "/C DIR" is stored as 6, the six characters, then 0Dh.
  pc::PokeB(tail.seg, tail.off, uint8_t(tailText.size()));
  PutString({tail.seg, uint16_t(tail.off + 1)}, tailText);
  pc::PokeB(tail.seg, uint16_t(tail.off + 1 + tailText.size()), 0x0D);
  for (pc::FarPtr fcb : {fcb1, fcb2}) std::memset(pc::Mem({fcb.seg, uint16_t(fcb.off + 1)}), ' ', 11);

  // Offset 2Ch of the PSP holds the environment segment. It is read here, after BeforeRun, so a
  // change made to it there reaches the child.
  uint16_t envSeg = pc::PeekW(resident.psp, 0x2C);
  pc::PokeW(params.seg, params.off, envSeg);
  pc::PokeW(params.seg, uint16_t(params.off + 2), tail.off);
  pc::PokeW(params.seg, uint16_t(params.off + 4), tail.seg);
  pc::PokeW(params.seg, uint16_t(params.off + 6), fcb1.off);
  pc::PokeW(params.seg, uint16_t(params.off + 8), fcb1.seg);
  pc::PokeW(params.seg, uint16_t(params.off + 10), fcb2.off);
  pc::PokeW(params.seg, uint16_t(params.off + 12), fcb2.seg);

  // What DOS reads back from the block.
  std::string program(reinterpret_cast<const char*>(pc::Mem(name)));
  pc::FarPtr tailAt = {pc::PeekW(params.seg, uint16_t(params.off + 4)),
                       pc::PeekW(params.seg, uint16_t(params.off + 2))};
  std::string_view tailBytes(reinterpret_cast<const char*>(pc::Mem(tailAt)) + 1, pc::PeekB(tailAt.seg, tailAt.off));
  return pc::Exec(program, tailBytes, pc::PeekW(params.seg, params.off));
}

void SwapOutExecSwapIn(std::string_view programPath, std::string_view commandTail) {
  resident.programPath = programPath;
  resident.commandTail = commandTail;
  resident.bytesToSwap = uint32_t(state.BytesToSwap);
  resident.emsHandle = state.EmsHandle;
  resident.emsFrameSegment = state.EmsFrameSegment;
  resident.swapFileHandle = state.SwapFileHandle;
  resident.psp = pc::PrefixSeg();
  // Stays 1 when EXEC is not reached, so the caller sees a failure.
  resident.result = 1;
  resident.failure = SwapFailure::None;
  resident.writeError = 0;
  resident.readError = 0;

  resident.savedBreak = pc::GetIntVec(0x1B);
  resident.savedCtrlC = pc::GetIntVec(0x23);
  // A break handler may lie in the bytes that go out. The stub stays resident, so a break
  // meanwhile returns at once instead of jumping into memory that now holds something else.
  pc::SetIntVec(0x1B, BreakStub());
  pc::SetIntVec(0x23, BreakStub());

  if (SwapOut()) {
    resident.savedDta = pc::GetDta();
    // The memory control block sits one paragraph below the PSP, with the block's size in
    // paragraphs at offset 3.
    resident.blockParagraphs = pc::PeekW(uint16_t(resident.psp - 1), 3);
    // Paragraphs from the PSP to the swap start, rounded up: a PSP at 1000h and a swap start at
    // 1131h:0 keep 131h.
    uint16_t keep = uint16_t((SwapStart().Linear() + 15) / 16 - resident.psp);
    uint16_t largest = 0;
    if (pc::DosResizeBlock(resident.psp, keep, largest) == pc::kDosOk) {
      uint16_t error = Exec();
      resident.result = error;
      if (whileOut) whileOut();
      // The memory has to belong to the program again before SwapIn writes to it; if DOS refuses,
      // the image has no place to go.
      if (pc::DosResizeBlock(resident.psp, resident.blockParagraphs, largest) != pc::kDosOk) Abandon();
    } else {
      resident.failure = SwapFailure::Shrink;
    }
    pc::SetDta(resident.savedDta);
    // The child may have changed the vectors, and the saved handlers may need the image, so the
    // stub holds until SwapIn is done.
    pc::SetIntVec(0x1B, BreakStub());
    pc::SetIntVec(0x23, BreakStub());
    SwapIn();
  }

  pc::SetIntVec(0x1B, resident.savedBreak);
  pc::SetIntVec(0x23, resident.savedCtrlC);
  pc::SetDosError(resident.result);
}

}  // namespace

pc::FarPtr SwapStart() {
  pc::FarPtr r = ResidentStart();
  return {uint16_t(r.seg + kResidentBytes / 16), uint16_t(kResidentBytes % 16)};
}

int32_t BytesToSwap() { return state.BytesToSwap; }
SwapFailure LastSwapFailure() { return resident.failure; }
uint16_t LastSwapWriteError() { return resident.writeError; }
bool EmsAllocated() { return state.EmsAllocated; }

void InitSwapEngine() {
  state.EmsAllocated = false;
  state.FileAllocated = false;
  state.BytesToSwap = 0;
  pc::PokeB(BreakStub().seg, BreakStub().off, kIret);
  pc::AddExitProc([] { ReleaseSwapStore(); });
}

void SetWhileSwappedOut(std::function<void()> hook) { whileOut = std::move(hook); }

bool EmsPresentCheck() {
  pc::FarPtr vec = pc::GetIntVec(0x67);
  if (vec.IsNull() || *pc::Mem(vec) == kIret) return false;
  uint16_t handle = 0;
  if (pc::OpenFile("EMMXXXX0", pc::kOpenReadWrite, handle) != pc::kDosOk) {
    pc::DosError();
    return false;
  }
  bool present = false;
  uint16_t info = 0;
  uint8_t status = 0;
  // A plain file of that name would open too, so the handle must be a device and report ready.
  if (pc::IoctlDeviceInfo(handle, info) == pc::kDosOk && (info & pc::kDevIsDevice) &&
      pc::IoctlOutputStatus(handle, status) == pc::kDosOk && status != 0) {
    present = true;
    uint16_t version = pc::DosVersion();
    // The major version is in the low byte and the minor in the high one, so 3.10 is major 3,
    // minor 10. From there on DOS can tell a remote handle, and a remote one does not count.
    bool atLeast310 = (version & 0xFF) > 3 || ((version & 0xFF) == 3 && (version >> 8) >= 10);
    uint16_t attr = 0;
    if (atLeast310 && pc::IoctlHandleRemote(handle, attr) == pc::kDosOk && (attr & 0x8000)) present = false;
  }
  pc::CloseFile(handle);
  pc::DosError();
  return present;
}

int16_t RunSwapped(std::string_view commandLine, bool useShell, RunEventProc onEvent, std::string_view swapFileName) {
  std::string line(commandLine.substr(0, kMaxCommandLine));
  std::string swapName(swapFileName.substr(0, kMaxSwapName));

  resident.failure = SwapFailure::None;
  resident.writeError = 0;
  resident.readError = 0;
  if (!PrepareSwapStore(swapName)) {
    pc::DosError();
    pc::SetDosError(uint16_t(kRunNoStore));
    return kRunNoStore;
  }
  if (line.empty()) useShell = true;

  std::string programPath, commandTail;
  if (useShell) {
    programPath = pc::GetEnv("COMSPEC");
    if (!line.empty()) commandTail = "/C " + line;
  } else {
    size_t blank = line.find(' ');
    programPath = line.substr(0, blank);
    // The blank stays with the tail: "TOOL.EXE -A" splits into "TOOL.EXE" and " -A".
    if (blank != std::string::npos) commandTail = line.substr(blank);
  }
  programPath = programPath.substr(0, kMaxPathOrTail);
  commandTail = commandTail.substr(0, kMaxPathOrTail);

  if (onEvent) onEvent(RunEvent::BeforeRun);
  // This comes before the swap, so the vectors saved and restored there are the ones in force
  // after the hand-back.
  pc::HandBackBreakVectors();
  SwapOutExecSwapIn(programPath, commandTail);
  pc::TakeOverBreakVectors();
  int16_t result = int16_t(resident.result);
  // Leaving an interactive shell without an error sends no AfterRun; RunFinished comes in either
  // case.
  if (onEvent && (!line.empty() || result != 0)) onEvent(RunEvent::AfterRun);
  if (onEvent) onEvent(RunEvent::RunFinished);

  // Released after the events, so their handler can still ask EmsAllocated which store was used.
  ReleaseSwapStore();
  pc::DosError();
  pc::SetDosError(uint16_t(result));
  return result;
}

}  // namespace kvn
