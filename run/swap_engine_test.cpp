#include "run/swap_engine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>

#include <cstring>
#include <filesystem>
#include <vector>

#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/memory_blocks.h"
#include "pc/ems/ems.h"
#include "pc/machine/memory.h"
#include "pc/machine/vectors.h"
#include "run/drive_class.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;
using pc::DriveType;

// Names no drive or directory, so the file lands on the current drive. The floppy test depends on
// that.
constexpr const char* kSwapName = "KESTRAVO.$$$";

// What the events saw.
struct Seen {
  std::vector<RunEvent> events;
  bool swapFileAtStart = false;
  uint8_t swapFileAttr = 0;
  bool emsAtStart = false;
} seen;

void Record(RunEvent e) {
  seen.events.push_back(e);
  // By this event the image already has its store, so EMS and the file can be told apart here.
  // After RunSwapped has returned, both are expected to be gone.
  if (e == RunEvent::BeforeRun) {
    seen.emsAtStart = EmsAllocated();
    seen.swapFileAtStart = pc::GetFileAttr(kSwapName, seen.swapFileAttr) == pc::kDosOk;
    // The result is dropped on purpose: the call takes the error of a failed attribute query off
    // the pending state, so the probe does not disturb the run it watches.
    pc::DosError();
  }
}

// A PC with the engine started and a host program C:\TOOL.EXE that writes
// its arguments into C:\RAN.TXT.
struct EnginePc {
  // The initializer list builds the machine before InitSwapEngine runs on it. An earlier test's
  // events and hook are cleared here, so a test may read `seen` right after its run.
  explicit EnginePc(testkit::PcSetup setup = {}) : pc(std::move(setup)) {
    InitSwapEngine();
    seen = {};
    SetWhileSwappedOut(nullptr);
  }
  // Hooks capture locals of a test by reference, so none may stay installed once the test has
  // ended.
  ~EnginePc() { SetWhileSwappedOut(nullptr); }

  void Program(char drive, const std::string& relative, const std::string& body) {
    // The host executes the file through its #! line, which is why it also needs the execute
    // permission set below, whatever its DOS extension says.
    pc.WriteHostFile(drive, relative, "#!/bin/sh\n" + body);
    chmod(pc.HostPath(drive, relative).c_str(), 0755);
  }
  void Tool() { Program('C', "tool.exe", "echo \"$@\" > '" + pc.HostPath('C', "ran.txt") + "'\n"); }
  bool Ran() const { return fs::exists(pc.HostPath('C', "ran.txt")); }
  bool SwapFileLeft(char drive = 'C') const {
    // Looks through the top directory of the drive on the host, where the DOS name appears in
    // lower case.
    for (auto& e : fs::directory_iterator(pc.HostDir(drive)))
      if (e.path().filename() == "kestravo.$$$") return true;
    return false;
  }
  static uint16_t OpenHandles() {
    uint16_t handles = 0;
    pc::EmsHandleCount(handles);
    return handles;
  }
  testkit::TestPc pc;
};

// The heap grows until the swapped region is exactly `bytes` long.
void GrowSwapRegionTo(int64_t bytes) {
  // The region runs from SwapStart to the heap pointer, so a heap allocation moves its end up. The
  // block is never released; it goes with the PC.
  int64_t now = int64_t(pc::HeapPtr().Linear()) - SwapStart().Linear();
  // A failed ASSERT leaves just this helper, not the calling test, which then runs on with a
  // region of the wrong size.
  ASSERT_GT(bytes, now);
  ASSERT_EQ((bytes - now) % 8, 0);
  ASSERT_FALSE(pc::GetMem(uint32_t(bytes - now)).IsNull());
}

int64_t SwapRegionNow() { return int64_t(pc::HeapPtr().Linear()) - SwapStart().Linear(); }

TEST(SwapEngine, ChoosesEmsOrTheSwapFileAndLeavesNeitherBehind) {
  struct Case {
    const char* what;
    unsigned emsPages;
    bool toEms;
  };
  // An EMS page is 16 KB: 256 pages make 4 MB, but 3 pages make 48 KB, less than the 150 KB the
  // image is shown to exceed below. The second case therefore has a manager and still must fall
  // back to the file.
  const Case cases[] = {
      {"EMS with pages enough", 256, true},
      {"EMS with too few pages", 3, false},
      {"no EMS at all", 0, false},
  };
  for (const Case& c : cases) {
    EnginePc e({.emsPages = c.emsPages});
    e.Tool();
    EXPECT_EQ(RunSwapped("C:\\TOOL.EXE one two", false, Record, kSwapName), 0) << c.what;
    EXPECT_TRUE(e.Ran()) << c.what;
    EXPECT_EQ(e.pc.ReadHostFile('C', "ran.txt"), "one two\n") << c.what;
    EXPECT_EQ(seen.emsAtStart, c.toEms) << c.what;
    EXPECT_EQ(seen.swapFileAtStart, !c.toEms) << c.what;
    if (!c.toEms) {
      // 0x06 is hidden (0x02) plus system (0x04). The mask lets other bits, such as archive, be
      // set or not.
      EXPECT_EQ(seen.swapFileAttr & 0x06, 0x06) << c.what << ": hidden and system";
    }
    EXPECT_EQ(seen.events, (std::vector<RunEvent>{RunEvent::BeforeRun, RunEvent::AfterRun, RunEvent::RunFinished}))
        << c.what;
    EXPECT_GT(BytesToSwap(), 150 * 1024) << c.what << ": the image above the resident section";
    EXPECT_FALSE(e.SwapFileLeft()) << c.what;
    // Equal free and total counts prove that the pages came back as well as the handle. Without a
    // manager there is nothing to ask, so the case with 0 pages skips this.
    if (c.emsPages) {
      EXPECT_EQ(EnginePc::OpenHandles(), 1) << c.what << ": only the system handle";
      uint16_t free = 0, total = 0;
      pc::EmsPageCounts(free, total);
      EXPECT_EQ(free, total) << c.what;
    }
    EXPECT_FALSE(EmsAllocated()) << c.what;
  }
}

TEST(SwapEngine, FreeSpaceMustExceedTheImage) {
  // Learn the region's size on a PC like the ones below, then give the
  // drive exactly that much, and one byte more.
  int64_t target = 0;
  {
    EnginePc probe({.emsPages = 0});
    // The extra 4096 bytes keep the target above the region's natural size, as GrowSwapRegionTo
    // demands, and the division makes it a multiple of 8. A region of 200000 bytes gives a target
    // of 204096.
    target = (SwapRegionNow() + 4096) / 8 * 8;
  }
  for (int64_t extra : {0, 1}) {
    EnginePc e({.drives = {{.letter = 'C', .freeBytes = uint64_t(target + extra)}}, .emsPages = 0});
    e.Tool();
    GrowSwapRegionTo(target);
    int16_t result = RunSwapped("C:\\TOOL.EXE", false, Record, kSwapName);
    if (extra == 0) {
      EXPECT_EQ(result, kRunNoStore) << "free space equal to the image is not enough";
      EXPECT_FALSE(e.Ran());
      // The store is settled before BeforeRun is sent, so a refused run leaves the caller with
      // nothing to undo.
      EXPECT_TRUE(seen.events.empty()) << "no events without a store";
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(e.Ran());
      EXPECT_EQ(BytesToSwap(), target);
    }
    EXPECT_FALSE(e.SwapFileLeft());
  }
}

TEST(SwapEngine, NeverPutsTheSwapFileOnAFloppy) {
  struct Case {
    const char* what;
    testkit::PcSetup setup;
    int16_t result;
  };
  Case cases[] = {
      {"a floppy",
       {.drives = {{.letter = 'A', .type = DriveType::Floppy1440}, {.letter = 'C'}}, .emsPages = 0},
       kRunNoStore},
      {"a subst of a floppy",
       {.drives = {{.letter = 'S', .type = DriveType::Subst, .substOf = 'A'},
                   {.letter = 'A', .type = DriveType::Floppy720},
                   {.letter = 'C'}},
        .emsPages = 0},
       kRunNoStore},
      {"a network drive",
       {.drives = {{.letter = 'N', .type = DriveType::Network, .freeBytes = 10'000'000}, {.letter = 'C'}},
        .emsPages = 0},
       0},
      {"a floppy with EMS", {.drives = {{.letter = 'A', .type = DriveType::Floppy1440}, {.letter = 'C'}}}, 0},
  };
  for (Case& c : cases) {
    char current = c.setup.drives.front().letter;
    EnginePc e(c.setup);
    e.Tool();
    EXPECT_EQ(RunSwapped("C:\\TOOL.EXE", false, Record, kSwapName), c.result) << c.what;
    EXPECT_EQ(e.Ran(), c.result == 0) << c.what;
    EXPECT_EQ(pc::PeekDosError(), uint16_t(c.result)) << c.what << ": the result is the pending error";
    EXPECT_FALSE(e.SwapFileLeft(current)) << c.what;
    if (std::string(c.what) == "a network drive") {
      EXPECT_TRUE(seen.swapFileAtStart) << c.what;
    }
  }
}

TEST(SwapEngine, TheSwapFileNeedsAWritableDirectory) {
  // With no EMS the file is the sole choice of store, and a drive that refuses it gives the same
  // result as one that is too full.
  EnginePc e({.drives = {{.letter = 'C', .readOnly = true}}, .emsPages = 0});
  e.Tool();
  EXPECT_EQ(RunSwapped("C:\\TOOL.EXE", false, Record, kSwapName), kRunNoStore);
  EXPECT_FALSE(e.Ran());
  EXPECT_EQ(RunSwapped("C:\\TOOL.EXE", false, Record, ""), kRunNoStore) << "no name, no file";
}

TEST(SwapEngine, TheImageComesBackByteForByte) {
  // 256 pages send the image to EMS, 0 pages send it to the file, so both ways out and back are
  // compared.
  for (unsigned ems : {256u, 0u}) {
    EnginePc e({.emsPages = ems});
    e.Tool();
    // Something in the heap, and a pattern over the whole region.
    ASSERT_FALSE(pc::GetMem(40000).IsNull());
    uint32_t start = SwapStart().Linear(), end = pc::HeapPtr().Linear();
    // Multiplying by 7 gives 256 neighbouring bytes 256 different values, and the shift adds one
    // more for each 2048 bytes. Address 0 gets 0 and address 2048 gets 1, so a block restored at
    // the wrong place shows up as well as a lost byte.
    for (uint32_t a = start; a < end; ++a) *pc::MemLinear(a) = uint8_t(a * 7 + (a >> 11));
    std::vector<uint8_t> before(pc::MemLinear(start), pc::MemLinear(start) + (end - start));

    uint16_t freeWhileOut = 0;
    SetWhileSwappedOut([&] {
      // What the block gave up is free for others; the child could have
      // written anywhere in it but the header DOS keeps in front of it.
      uint16_t seg = 0, largest = 0;
      // 0xFFFF paragraphs are nearly 1 MB, more than DOS can ever give, so the call fails and
      // reports the largest free block in paragraphs instead.
      pc::DosAllocate(0xFFFF, seg, largest);
      pc::DosError();
      freeWhileOut = largest;
      // Memory blocks start on 16-byte paragraphs, so the header is at the next one: a start of
      // 0x12345 gives 0x12350. Wiping those 16 bytes would break the DOS chain of blocks and with
      // it the growing back.
      uint32_t header = (start + 15) / 16 * 16;
      std::memset(pc::MemLinear(start), 0, header - start);
      std::memset(pc::MemLinear(header + 16), 0, end - header - 16);
    });
    ASSERT_EQ(RunSwapped("C:\\TOOL.EXE", false, Record, kSwapName), 0) << ems;
    EXPECT_GE(uint32_t(freeWhileOut) * 16, end - start) << ems << ": the region was free while out";
    EXPECT_EQ(std::memcmp(before.data(), pc::MemLinear(start), before.size()), 0) << ems;
    uint16_t seg = 0, largest = 0;
    EXPECT_EQ(pc::DosAllocate(0xFFFF, seg, largest), pc::kNotEnoughMemory) << "the block grew back";
    pc::DosError();
    EXPECT_GT(pc::MaxAvail(), 300000u) << "the heap is whole again";
  }
}

TEST(SwapEngine, BreaksWhileOutAndAChildsVectorsLeaveTheProgramAlone) {
  EnginePc e;
  e.Tool();
  pc::FarPtr breakBefore = pc::GetIntVec(0x1B), ctrlCBefore = pc::GetIntVec(0x23);
  // Takes a break that may still be pending, so that the last check of the test can be about this
  // run alone.
  pc::TakeBreak();
  pc::FarPtr breakIret{};
  SetWhileSwappedOut([&] {
    breakIret = pc::GetIntVec(0x23);
    // Breaks typed now are the child's; then the child points INT 1Bh
    // somewhere of its own and ends without putting it back.
    pc::CallInterrupt(0x1B);
    pc::CallInterrupt(0x23);
    pc::SetIntVec(0x1B, {0x1234, 0x5678});
  });
  ASSERT_EQ(RunSwapped("C:\\TOOL.EXE", false, Record, kSwapName), 0);
  // 0xCF is the opcode of IRET. The address was noted during the run but is read afterwards, which
  // works because the code lies below the swapped region.
  EXPECT_EQ(*pc::Mem(breakIret), 0xCF) << "INT 23h pointed at an IRET while out";
  EXPECT_LT(breakIret.Linear(), SwapStart().Linear()) << "the break IRET stays in memory";
  EXPECT_EQ(pc::GetIntVec(0x1B), breakBefore);
  EXPECT_EQ(pc::GetIntVec(0x23), ctrlCBefore);
  EXPECT_FALSE(pc::TakeBreak()) << "the breaks never reached the program";
}

TEST(SwapEngine, ShellsCommandTailsAndExecErrors) {
  EnginePc e;
  // The PC's COMMAND.COM for this program is C:\COMMAND.COM.
  e.Program('C', "COMMAND.COM", "echo \"[$*]\" > '" + e.pc.HostPath('C', "shell.txt") + "'\n");
  e.Tool();
  struct Case {
    const char* what;
    std::string line;
    bool useShell;
    int16_t result;
    std::string shellSaw;  // empty: the shell did not run
    std::vector<RunEvent> events;
  };
  const std::vector<RunEvent> all{RunEvent::BeforeRun, RunEvent::AfterRun, RunEvent::RunFinished};
  const std::vector<RunEvent> quiet{RunEvent::BeforeRun, RunEvent::RunFinished};
  const Case cases[] = {
      {"an empty line is the interactive shell", "", false, 0, "[]\n", quiet},
      {"through the shell", "TOOL.EXE a b", true, 0, "[/C TOOL.EXE a b]\n", all},
      {"a missing program", "C:\\NONE.EXE x", false, 2, "", all},
      {"a directory", "C:\\DIR.EXE", false, 5, "", all},
  };
  e.pc.MakeHostDir('C', "dir.exe");
  for (const Case& c : cases) {
    seen = {};
    fs::remove(e.pc.HostPath('C', "shell.txt"));
    EXPECT_EQ(RunSwapped(c.line, c.useShell, Record, kSwapName), c.result) << c.what;
    EXPECT_EQ(e.pc.ReadHostFile('C', "shell.txt"), c.shellSaw) << c.what;
    EXPECT_EQ(seen.events, c.events) << c.what;
    EXPECT_EQ(EnginePc::OpenHandles(), 1) << c.what;
  }
  // A tail is cut to 126 characters before EXEC.
  std::string longTail(200, 'x');
  ASSERT_EQ(RunSwapped("C:\\TOOL.EXE " + longTail, false, nullptr, kSwapName), 0);
  EXPECT_EQ(e.pc.ReadHostFile('C', "ran.txt"), std::string(125, 'x') + "\n") << "a blank and 125 more";
}

// The program told to end while its child runs: the child ends first, and
// the swap file goes with the program, which ends by the signal.
TEST(SwapEngine, AProgramEndedWhileItsChildRunsLeavesNoSwapFile) {
  testkit::TempDir drive;
  const std::string pidFile = drive.Path() + "/child.pid";
  {
    std::ofstream script(drive.Path() + "/stay.exe");
    script << "#!/bin/sh\necho $$ > '" << pidFile << ".new'\nmv '" << pidFile << ".new' '" << pidFile
           << "'\nwhile :; do sleep 0.05; done\n";
  }
  chmod((drive.Path() + "/stay.exe").c_str(), 0755);
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    EnginePc e(
        {.drives = {{.letter = 'C', .hostDir = drive.Path()}}, .emsPages = 0, .environment = {"PATH=/usr/bin:/bin"}});
    RunSwapped("C:\\STAY.EXE", false, nullptr, kSwapName);
    _exit(4);  // the child ended without the signal
  }
  // Whatever goes wrong below, no process of the test outlives it.
  struct Reap {
    pid_t pid;
    bool done = false;
    ~Reap() {
      if (done) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reap{program};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(pidFile) && std::chrono::steady_clock::now() < deadline) usleep(10'000);
  ASSERT_TRUE(fs::exists(pidFile));
  EXPECT_TRUE(fs::exists(drive.Path() + "/kestravo.$$$")) << "the image is out while the child runs";
  ASSERT_EQ(kill(program, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  reap.done = true;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_FALSE(fs::exists(drive.Path() + "/kestravo.$$$"));
  const pid_t child = pid_t(std::stol(std::string(std::istreambuf_iterator<char>(std::ifstream(pidFile).rdbuf()), {})));
  const bool childLeft = kill(child, 0) == 0;
  EXPECT_FALSE(childLeft) << "the child is gone";
  if (childLeft) kill(child, SIGKILL);
}

TEST(SwapEngine, RunsDoNotNest) {
  EnginePc e;
  e.Tool();
  // Static, so that the lambda can write it without a capture. It starts as 0, the value of
  // success, so the check also fails if the hook never ran.
  static int16_t inner = 0;
  SetWhileSwappedOut([] { inner = RunSwapped("C:\\TOOL.EXE", false, nullptr, kSwapName); });
  ASSERT_EQ(RunSwapped("C:\\TOOL.EXE", false, nullptr, kSwapName), 0);
  EXPECT_EQ(inner, kRunNoStore);
}

TEST(DriveClass, FromTheParameterBlockTheCdromListAndTheNetworkTable) {
  for (const char* version : {"3.30", "6.22"}) {
    EnginePc e({.drives = {{.letter = 'C'},
                           {.letter = 'A', .type = DriveType::Floppy360},
                           {.letter = 'B', .type = DriveType::Floppy720},
                           {.letter = 'D', .type = DriveType::Floppy1200},
                           {.letter = 'F', .type = DriveType::Floppy1440},
                           {.letter = 'G', .type = DriveType::Floppy},
                           {.letter = 'H', .type = DriveType::Ram},
                           {.letter = 'S', .type = DriveType::Subst, .substOf = 'B'},
                           {.letter = 'E', .type = DriveType::Cdrom},
                           {.letter = 'N', .type = DriveType::Network}},
                .dosVersion = version});
    struct Case {
      char letter;
      DriveClass c;
      char real;
      bool floppy;
    };
    const Case cases[] = {
        {'C', DriveClass::FixedDisk, 'C', false},    {'A', DriveClass::Floppy360K, 'A', true},
        {'b', DriveClass::Floppy720K, 'b', true},    {'D', DriveClass::Floppy1200K, 'D', true},
        {'F', DriveClass::Floppy1440K, 'F', true},   {'G', DriveClass::OtherFloppy, 'G', true},
        {'H', DriveClass::RamDisk, 'H', false},      {'S', DriveClass::SubstDrive, 'B', true},
        {'E', DriveClass::CdRomDrive, 'E', false},   {'N', DriveClass::NetworkDrive, 'N', false},
        {'Q', DriveClass::InvalidDrive, 'Q', false}, {'1', DriveClass::InvalidDrive, '1', false},
    };
    for (const Case& c : cases) {
      char real = 0;
      EXPECT_EQ(GetDriveClass(c.letter, real), c.c) << version << " " << c.letter;
      EXPECT_EQ(real, c.real) << version << " " << c.letter;
      EXPECT_EQ(IsFloppyDrive(c.letter), c.floppy) << version << " " << c.letter;
    }
    EXPECT_TRUE(CdRomServicesPresent());
    EXPECT_TRUE(IsCdRomDrive('e'));
    EXPECT_FALSE(IsCdRomDrive('C'));
  }
}

TEST(DriveClass, EmsPresenceFollowsTheManager) {
  {
    EnginePc e({.emsPages = 4});
    EXPECT_TRUE(EmsPresentCheck());
    // A vector that points at an IRET is no manager.
    pc::FarPtr saved = pc::GetIntVec(0x67);
    // The vector is then not null and still leads to no manager, so a check for null alone would
    // not pass.
    pc::SetIntVec(0x67, pc::RomIret());
    EXPECT_FALSE(EmsPresentCheck());
    pc::SetIntVec(0x67, saved);
  }
  EnginePc e({.emsPages = 0});
  EXPECT_FALSE(EmsPresentCheck());
  EXPECT_FALSE(CdRomServicesPresent());
  EXPECT_EQ(pc::DosError(), 0) << "the questions leave no error pending";
}

}  // namespace
}  // namespace kvn
