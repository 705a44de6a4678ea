/*
 * Boots PCs with chosen drives and host environments and checks what programs and their children
 * see: the DOS environment block and its way back to host form, host files run through Exec, the
 * memory and EMS pages handed to a child, and a command line left in the keyboard buffer. The
 * children are small shell scripts named like DOS programs; they write what they received into a
 * file that the test reads back. Tests with their own boot options either shut TestPc's PC down
 * first or do without it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "pc/bios/keyboard.h"
#include "pc/boot/boot.h"
#include "pc/console/headless.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/memory_blocks.h"
#include "pc/ems/ems.h"
#include "pc/internal/machine/layout.h"
#include "pc/machine/memory.h"
#include "pc/program/environment.h"
#include "pc/program/exec.h"
#include "pc/program/termination.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/test_pc.h"

namespace fs = std::filesystem;

namespace {

// The mode is set by chmod after writing, so the umask has no say in it. With `executable` false
// the file keeps its "#!" line but fails Exec's permission check.
void WriteScript(const std::string& path, const std::string& body, bool executable = true) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << body;
  chmod(path.c_str(), executable ? 0755 : 0644);
}

// A missing file reads as an empty string, so a script that never ran shows up as a failed
// comparison.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of the test's own, gone with it.
struct Folder {
  explicit Folder(std::string_view prefix) : path(testkit::MakeTempDir(prefix)) {}
  ~Folder() { testkit::RemoveTempDir(path); }
  const std::string& Path() const { return path; }
  std::string path;
};

// Gives DOS room for a child, as a program that runs others does first.
void LeaveRoomForChildren() {
  // The program's block shrinks to 0x2000 paragraphs, 128 KB, and the rest becomes free. Exec
  // needs a free block of at least kChildParagraphs, or it returns error 8 before starting
  // anything.
  uint16_t largest = 0;
  ASSERT_EQ(pc::DosResizeBlock(pc::PrefixSeg(), 0x2000, largest), 0);
}

TEST(Environment, TheHostEnvironmentInDosForm) {
  testkit::TestPc probe;  // only for a drive directory
  std::string c = probe.HostDir('C');
  probe.MakeHostDir('C', "usr/bin");
  probe.MakeHostDir('C', "Long Folder");
  probe.WriteHostFile('C', "dist/COMMAND.COM", "");
  probe.WriteHostFile('C', "dist/KVN.EXE", "");
  // TestPc's own PC ends here so that one with other options can boot; its drive directory stays
  // in use until the end of the test.
  pc::Shutdown();

  pc::BootOptions options;
  options.machine.drives = {{.letter = 'C', .hostDir = c}};
  options.console = pc::MakeHeadlessConsole();
  options.programPath = c + "/dist/KVN.EXE";
  options.hostCwd = c;
  // Five entries become three variables: the second PATH replaces the first, BROKEN has no equals
  // sign and is dropped, and /bin/sh gives way to the COMMAND.COM beside the program.
  options.hostEnvironment = {"PATH=" + c + "/usr/bin:/outside/every/drive:" + c + "/Long Folder/:relative",
                             "MixedCase=Value", "PATH=" + c + "/usr/bin", "COMSPEC=/bin/sh", "BROKEN"};
  std::string error;
  ASSERT_TRUE(pc::Boot(std::move(options), error)) << error;
  pc::DosEnvironment env = pc::ReadEnvironment();
  ASSERT_EQ(env.vars.size(), 3u);
  EXPECT_EQ(env.vars[0], "COMSPEC=C:\\DIST\\COMMAND.COM");
  EXPECT_EQ(env.vars[1], "PATH=C:\\USR\\BIN") << "the later PATH wins";
  EXPECT_EQ(env.vars[2], "MixedCase=Value");
  EXPECT_EQ(env.programName, "C:\\DIST\\KVN.EXE");
  EXPECT_EQ(pc::GetEnv("mixedcase"), "Value");
  EXPECT_EQ(pc::GetEnv("NOPE"), "");
  EXPECT_EQ(pc::CommandInterpreterHostPath(), c + "/dist/COMMAND.COM");
  uint16_t env0 = pc::EnvironmentSeg();
  // The word at offset 3 of the paragraph below a block is its size in paragraphs, so 256 bytes
  // means 16 paragraphs at most. InitProgram rounds the bytes used up to whole paragraphs and
  // gives back the rest.
  EXPECT_LE(pc::PeekW(uint16_t(env0 - 1), 3) * 16u, 256u) << "the block was cut to what it holds";

  std::vector<std::string> host = pc::HostFormEnvironment();
  EXPECT_EQ(host[1], "PATH=" + c + "/usr/bin");
  pc::Shutdown();

  // The DOS form of a PATH leaves out what no drive holds and keeps the rest.
  pc::BootOptions again;
  again.machine.drives = {{.letter = 'C', .hostDir = c}};
  again.console = pc::MakeHeadlessConsole();
  again.programPath = c + "/dist/KVN.EXE";
  again.hostCwd = c;
  again.hostEnvironment = {"PATH=/outside:" + c + "/Long Folder/:relative:" + c + "/usr/bin"};
  ASSERT_TRUE(pc::Boot(std::move(again), error)) << error;
  std::string path = pc::GetEnv("PATH");
  // Equal positions mean one semicolon at most, hence two folders at most; the search for
  // ";C:\USR\BIN" below rules out none. The first folder is checked by its drive alone, as its DOS
  // name is a made-up short one.
  EXPECT_EQ(path.find(';'), path.rfind(';')) << path;
  EXPECT_EQ(path.substr(0, 3), "C:\\") << path;
  EXPECT_NE(path.find(";C:\\USR\\BIN"), std::string::npos) << path;
  // For a host program the DOS PATH's folders, then the host's own that no
  // drive holds ("relative" names no folder of the host's own).
  EXPECT_EQ(pc::HostFormEnvironment()[1], "PATH=" + c + "/Long Folder:" + c + "/usr/bin:/outside");
  pc::Shutdown();
  fs::remove_all(c);
}

TEST(Environment, ACopyWithoutItsOwnInterpreterNamesThePcsOwn) {
  // KVN.EXE installed in C:\KVNDIR, no COMMAND.COM beside it.
  struct Case {
    const char* what;
    const char* interpreter;  // where the PC's COMMAND.COM stands, under the drive
    bool onPath, comspec;     // found along the host PATH, or named by COMSPEC
    const char* dosName;
  };
  const Case cases[] = {
      {"named by the parent PC", "dist/COMMAND.COM", false, true, "C:\\DIST\\COMMAND.COM"},
      {"along the host PATH", "dist/COMMAND.COM", true, false, "C:\\DIST\\COMMAND.COM"},
      {"at the system drive's root", "COMMAND.COM", false, false, "C:\\COMMAND.COM"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    testkit::TestPc probe;
    std::string c = probe.HostDir('C');
    probe.WriteHostFile('C', "kvndir/KVN.EXE", "");
    probe.MakeHostDir('C', "work");
    WriteScript(c + "/" + k.interpreter, "#!/bin/sh\necho \"$*\" > '" + c + "/work/ran.txt'\n");
    pc::Shutdown();

    pc::BootOptions options;
    options.machine.drives = {{.letter = 'C', .hostDir = c}};
    options.console = pc::MakeHeadlessConsole();
    options.programPath = c + "/kvndir/KVN.EXE";
    options.hostCwd = c + "/work";
    // The entry for dist ends in a slash that must not be doubled: the interpreter's path is
    // expected as dist/COMMAND.COM under the drive's folder.
    options.hostEnvironment = {"PATH=/usr/bin:/bin" + std::string(k.onPath ? ":" + c + "/dist/" : "")};
    if (k.comspec) options.hostEnvironment.push_back("COMSPEC=" + c + "/dist/COMMAND.COM");
    std::string error;
    ASSERT_TRUE(pc::Boot(std::move(options), error)) << error;
    EXPECT_EQ(pc::GetEnv("COMSPEC"), k.dosName);
    EXPECT_EQ(pc::CommandInterpreterHostPath(), c + "/" + k.interpreter);
    std::vector<std::string> host = pc::HostFormEnvironment();
    EXPECT_NE(std::find(host.begin(), host.end(), "COMSPEC=" + c + "/" + k.interpreter), host.end())
        << "a child that is a program of the PC finds it the same way";
    LeaveRoomForChildren();
    // Exec drops the blank that leads the tail, so the script echoes "/C DIR" and the line end is
    // echo's own.
    EXPECT_EQ(pc::Exec(pc::GetEnv("COMSPEC"), " /C DIR"), 0);
    EXPECT_EQ(ReadAll(c + "/work/ran.txt"), "/C DIR\n");
    pc::Shutdown();
    fs::remove_all(c);
  }
}

// The s suffix keeps the NULs inside the strings and counts them in the size; the NUL that C++
// adds after a literal is not counted. "A=1\0B=2"s is thus seven bytes: B=2 meets the end of the
// block before a NUL and is dropped, while A=1 stays.
TEST(Environment, ABlockIsTakenApartUpToWhatItsEndCutsOff) {
  using namespace std::string_literals;
  // clang-format off
  const struct { std::string bytes; std::vector<std::string> vars; const char* name; bool hasName; } kCases[] = {
    {"A=1\0B=2\0\0\x01\0C:\\KVN.EXE\0"s, {"A=1", "B=2"}, "C:\\KVN.EXE", true},
    {"A=1\0\0"s,                           {"A=1"},        "",            false},  // no count word
    {"A=1\0\0\0\0X\0"s,                    {"A=1"},        "",            false},  // a count of 0
    {"\0\x01\0C:\\P.EXE\0"s,               {},             "C:\\P.EXE",   true},   // no strings
    {"A=1\0B=2"s,                           {"A=1"},        "",            false},  // the last string cut off
    {"A=1\0\0\x01\0C:\\KV"s,               {"A=1"},        "",            false},  // the name cut off
    {""s,                                   {},             "",            false},
  };
  // clang-format on
  for (const auto& c : kCases) {
    pc::DosEnvironment env = pc::ParseEnvironment(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(env.vars, c.vars) << testing::PrintToString(c.bytes);
    EXPECT_EQ(env.programName, c.name) << testing::PrintToString(c.bytes);
    EXPECT_EQ(env.hasProgramName, c.hasName) << testing::PrintToString(c.bytes);
  }
}

TEST(Environment, AProgramFolderOnNoDriveIsADriveOfItsOwnOnPath) {
  Folder c("kvn-c"), dist("kvn-dist"), other("kvn-other");
  for (const char* name : {"KVN.EXE", "KVN.OVR", "COMMAND.COM"}) std::ofstream(dist.Path() + "/" + name) << "x";
  struct Case {
    std::vector<pc::DriveSpec> drives;
    std::string hostPath;  // the host PATH; @ stands for the program's folder
    char letter;           // the program's drive
    std::string dosPath;
  };
  // The program's folder gets Z, or Y when the machine already has a Z. In the second case the
  // host PATH names that folder itself, and it still appears once. In the third, C's folder from
  // the host PATH comes first and the program's drive is added after it.
  const Case cases[] = {
      {{{.letter = 'C', .hostDir = c.Path()}}, "/outside", 'Z', "PATH=Z:\\"},
      {{{.letter = 'C', .hostDir = c.Path()}, {.letter = 'Z', .hostDir = other.Path()}},
       "@:/outside",
       'Y',
       "PATH=Y:\\"},
      {{{.letter = 'C', .hostDir = c.Path()}}, c.Path(), 'Z', "PATH=C:\\;Z:\\"},
      {{{.letter = 'C', .hostDir = c.Path()}}, "", 'Z', "PATH=Z:\\"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.hostPath);
    pc::BootOptions options;
    options.machine.drives = t.drives;
    options.console = pc::MakeHeadlessConsole();
    options.programPath = dist.Path() + "/KVN.EXE";
    options.hostCwd = dist.Path();  // started in its own folder
    std::string hostPath = t.hostPath;
    if (hostPath.starts_with("@")) hostPath.replace(0, 1, dist.Path());
    // An empty hostPath stands for a host with no PATH variable at all; the block must still get a
    // PATH that names the program's drive.
    if (!hostPath.empty()) options.hostEnvironment = {"PATH=" + hostPath};
    else options.hostEnvironment = {"HOME=/"};
    std::string error;
    ASSERT_TRUE(pc::Boot(std::move(options), error)) << error;
    std::string drive(1, t.letter);
    pc::DosEnvironment env = pc::ReadEnvironment();
    EXPECT_EQ(env.vars[0], "COMSPEC=" + drive + ":\\COMMAND.COM");
    EXPECT_EQ(env.programName, drive + ":\\KVN.EXE");
    EXPECT_NE(std::find(env.vars.begin(), env.vars.end(), t.dosPath), env.vars.end()) << env.vars.back();
    for (const char* name : {"KVN.EXE", "KVN.OVR", "COMMAND.COM"}) {
      uint8_t attr = 0;
      // Asking for the files by their DOS names shows that the new drive works for file calls too,
      // beyond being a letter in the strings.
      EXPECT_EQ(pc::GetFileAttr(drive + ":\\" + name, attr), 0) << name;
    }
    // Drives count from A as 0, so 2 is C, although hostCwd lies on the added drive.
    EXPECT_EQ(pc::GetCurrentDrive(), 2) << "the machine's own drives decide where it starts";
    std::string hostForm;
    for (const auto& var : pc::HostFormEnvironment())
      if (var.starts_with("PATH=")) hostForm = var;
    // The host's folders that no drive holds come after the DOS PATH's.
    EXPECT_EQ(hostForm, "PATH=" + (t.dosPath.find("C:") != std::string::npos ? c.Path() + ":" : "") + dist.Path() +
                            (t.hostPath.find("/outside") != std::string::npos ? ":/outside" : ""));
    pc::Shutdown();
  }

  // A folder on a drive gets no other.
  pc::BootOptions options;
  // Here C already covers the program's folder, so no Z appears and nothing is added to PATH. As
  // /outside lies on no drive, PATH reads as empty.
  options.machine.drives = {{.letter = 'C', .hostDir = dist.Path()}};
  options.console = pc::MakeHeadlessConsole();
  options.programPath = dist.Path() + "/KVN.EXE";
  options.hostEnvironment = {"PATH=/outside"};
  std::string error;
  ASSERT_TRUE(pc::Boot(std::move(options), error)) << error;
  EXPECT_FALSE(pc::DriveReady('Z'));
  EXPECT_EQ(pc::GetEnv("PATH"), "");
  EXPECT_EQ(pc::ReadEnvironment().programName, "C:\\KVN.EXE");
  pc::Shutdown();
}

TEST(Exec, ProgramsThatCannotRunGiveDosErrors) {
  // The variable shares its name with the namespace. pc:: still means the namespace, because a
  // name before :: is looked up among namespaces and types, not variables.
  testkit::TestPc pc;
  pc.MakeHostDir('C', "folder.exe");
  WriteScript(pc.HostPath('C', "plain.com"), "#!/bin/sh\nexit 0\n", false);
  WriteScript(pc.HostPath('C', "text.exe"), "echo not a program\n");
  WriteScript(pc.HostPath('C', "ok.exe"), "#!/bin/sh\nexit 0\n");
  struct Case {
    const char* program;
    uint16_t error;
  };
  // The cases follow the order of Exec's checks. A missing file gives 2 when its directory exists
  // or the name has no path; an unknown directory or drive gives 3. The folder and the file
  // without execute permission give 5, a file with neither ELF mark nor "#!" gives 11, and OK.EXE
  // passes all of these and stops at the memory check.
  const Case cases[] = {
      {"C:\\MISSING.EXE", 2}, {"MISSING.EXE", 2},   {"C:\\NO\\SUCH.EXE", 3}, {"Q:\\ANY.EXE", 3}, {"", 2},
      {"C:\\FOLDER.EXE", 5},  {"C:\\PLAIN.COM", 5}, {"C:\\TEXT.EXE", 11},    {"C:\\OK.EXE", 8},  // the program still
                                                                                                 // holds all memory
  };
  for (const auto& c : cases) EXPECT_EQ(pc::Exec(c.program, ""), c.error) << c.program;
  // With room made, the same file that just gave error 8 runs, so memory was its sole obstacle.
  LeaveRoomForChildren();
  EXPECT_EQ(pc::Exec("C:\\OK.EXE", ""), 0);
}

TEST(Exec, TheChildGetsHostPathsTheCurrentDirectoryAndItsExitCode) {
  testkit::TestPc pc({.environment = {"GREETING=hello"}});
  std::string out = pc.HostPath('C', "out.txt");
  pc.WriteHostFile('C', "LongFileName.txt", "x");
  pc.MakeHostDir('C', "work");
  // The brackets show where one argument ends and the next begins, which a plain echo of them all
  // would hide.
  WriteScript(pc.HostPath('C', "tools/show.exe"), "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > " + out +
                                                      "\npwd >> " + out + "\necho \"$GREETING\" >> " + out +
                                                      "\nexit 3\n");
  LeaveRoomForChildren();
  ASSERT_EQ(pc::ChangeDir("C:\\WORK"), 0);
  // Runs of blanks and the tab separate arguments, and the CR cuts off "junk". The short name
  // turns into LongFileName.txt; c:\new.txt becomes a host path though no such file exists, so a
  // child can create it. no\such\dir has a backslash but cannot be mapped, so it is passed as
  // typed.
  ASSERT_EQ(pc::Exec("C:\\TOOLS\\SHOW.EXE", " /X  C:\\LNHQX6~C.TXT\tc:\\new.txt no\\such\\dir plain\r junk"), 0);
  EXPECT_EQ(ReadAll(out), "[/X]\n[" + pc.HostPath('C', "LongFileName.txt") + "]\n[" + pc.HostPath('C', "new.txt") +
                              "]\n[no\\such\\dir]\n[plain]\n" + fs::canonical(pc.HostPath('C', "work")).string() +
                              "\nhello\n");
  EXPECT_EQ(pc::DosExitCode(), 3);
  EXPECT_EQ(pc::DosExitCode(), 0) << "read once";
  uint16_t seg = 0, largest = 0;
  // Asking for 0xFFFF paragraphs is a way to learn the largest free block, as Exec does itself.
  // Exec takes that whole block for the child, so a block not freed afterwards would show here.
  pc::DosAllocate(0xFFFF, seg, largest);
  EXPECT_GE(largest, pc::kChildParagraphs) << "the child's memory came back";
}

// With no drive over the host's own folders, a host program still finds
// the host's tools: its PATH is the DOS PATH's folders, then the host's
// PATH folders that no drive holds. The DOS view keeps only the drives'.
TEST(Exec, AHostProgramFindsTheHostsToolsThatNoDriveHolds) {
  testkit::TestPc probe;
  const std::string c = probe.HostDir('C');
  probe.MakeHostDir('C', "bin");
  // The script records its PATH and then where the shell finds env, so the test covers a real
  // lookup as well as the text of the variable.
  WriteScript(probe.HostPath('C', "tool.exe"),
              "#!/bin/sh\necho \"$PATH\" > '" + c + "/out.txt'\ncommand -v env >> '" + c + "/out.txt'\n");
  pc::Shutdown();

  pc::BootOptions options;
  options.machine.drives = {{.letter = 'C', .hostDir = c}};
  options.console = pc::MakeHeadlessConsole();
  options.programPath = c + "/KVN.EXE";
  options.hostCwd = c;
  options.hostEnvironment = {"PATH=/usr/local/bin:/usr/bin:" + c + "/bin:/bin"};
  std::string error;
  ASSERT_TRUE(pc::Boot(std::move(options), error)) << error;
  EXPECT_EQ(pc::GetEnv("PATH"), "C:\\BIN");
  LeaveRoomForChildren();
  ASSERT_EQ(pc::Exec("C:\\TOOL.EXE", ""), 0);
  const std::string out = ReadAll(c + "/out.txt");
  // C's bin stood third on the host PATH but comes first here, since the folders of the DOS PATH
  // lead. The other three follow in their host order.
  EXPECT_EQ(out.substr(0, out.find('\n')), c + "/bin:/usr/local/bin:/usr/bin:/bin");
  EXPECT_NE(out.find("/env\n"), std::string::npos) << "env was not found: " << out;
  pc::Shutdown();
}

TEST(Exec, AChildOfThePcGetsTheMemoryItsParentLeftFree) {
  testkit::TestPc pc({.emsPages = 40});
  std::string out = pc.HostPath('C', "env.txt");
  WriteScript(pc.HostPath('C', "show.exe"), "#!/bin/sh\necho \"$DOSMEMORYFROM $DOSEMSHELD\" > " + out + "\n");
  LeaveRoomForChildren();
  uint16_t handle = 0;
  ASSERT_EQ(pc::EmsAllocate(6, handle), pc::kEmsOk);
  uint16_t seg = 0, largest = 0;
  pc::DosAllocate(0xFFFF, seg, largest);
  pc::DosError();
  ASSERT_EQ(pc::Exec("C:\\SHOW.EXE", ""), 0);
  // The child's block starts at the first free paragraph; its header is
  // the paragraph below.
  char expected[32];
  // The 6 is the total less the free EMS pages, the six taken above. Four hex digits match the way
  // Exec writes DOSMEMORYFROM.
  std::snprintf(expected, sizeof expected, "%04X 6\n", unsigned(pc::layout::ProgramEndSeg()));
  EXPECT_EQ(ReadAll(out), expected);
  pc::EmsFree(handle);
}

TEST(Memory, AChildStartsWhereItsParentsFreeMemoryStartedAndWithoutItsEmsPages) {
  uint32_t first = 0;
  uint16_t freeFirst = 0, total = 0;
  {
    // The inner scope ends this PC before the child's is built; its figures outlive it for
    // comparison.
    testkit::TestPc pc({.emsPages = 40});
    first = pc::MemAvail();
    pc::EmsPageCounts(freeFirst, total);
  }
  // These options play the part of what a parent passes on: where its free memory starts and how
  // many EMS pages it holds.
  testkit::TestPc child({.emsPages = 40, .firstMcbSeg = 0x2400, .emsHeld = 15});
  // The chain starts 0x2000 paragraphs above 0x0400, which makes 0x2000 * 16 = 131,072 bytes less.
  EXPECT_EQ(pc::MemAvail(), first - (0x2400 - 0x0400) * 16) << "less free memory than the first one";
  uint16_t freeChild = 0;
  pc::EmsPageCounts(freeChild, total);
  // The parent's 15 pages count as taken, while the total stays at 40.
  EXPECT_EQ(freeChild, freeFirst - 15);
  EXPECT_EQ(total, 40);
  // Its own blocks come and go on a chain that starts there.
  uint16_t seg = 0, largest = 0;
  // The program's block has to shrink first, as at the start it holds the memory the next call
  // asks for.
  ASSERT_EQ(pc::DosResizeBlock(pc::PrefixSeg(), 0x2000, largest), 0);
  ASSERT_EQ(pc::DosAllocate(0x100, seg, largest), 0);
  EXPECT_GT(seg, 0x2400);
  EXPECT_EQ(pc::DosFreeBlock(seg), 0);
}

// Fills the BIOS keyboard buffer from its first slot: head at the first key, tail just past the
// last, so an empty list leaves them equal and the buffer empty. A key word has the scan code in
// its high byte and the character in its low byte. Nothing wraps here, so a list must stay within
// 15 keys.
void PutKeys(std::initializer_list<uint16_t> keys) {
  uint16_t at = pc::kKbdBufferStart;
  for (uint16_t key : keys) {
    pc::PokeW(pc::kBiosSeg, at, key);
    at = uint16_t(at + 2);
  }
  pc::PokeW(pc::kBiosSeg, pc::kKbdHead, pc::kKbdBufferStart);
  pc::PokeW(pc::kBiosSeg, pc::kKbdTail, at);
}

TEST(PendingKeys, ACompleteLineLeftInTheBufferRunsThroughCommandCom) {
  testkit::TestPc pc;
  std::string out = pc.HostPath('C', "ran.txt");
  // TestPc's program is C:\TEST.EXE, so the interpreter is C:\COMMAND.COM.
  WriteScript(pc.HostPath('C', "COMMAND.COM"), "#!/bin/sh\necho \"$1|$2|$#\" > " + out + "\npwd >> " + out + "\n");
  pc.MakeHostDir('C', "dest");
  ASSERT_EQ(pc::ChangeDir("C:\\DEST"), 0);
  // The low bytes spell K, V, N. Down has character 0 and adds nothing to the line, 0Dh ends it,
  // and the "a" after Enter does not belong to it.
  PutKeys({0x254B, 0x2F56, 0x314E, 0x5000, 0x1C0D, 0x1E61});  // K V N Down Enter a
  bool exitProcRan = false;
  // The procedure records whether the PC was up at the moment it ran; after EndProgram that can no
  // longer be seen.
  pc::AddExitProc([&] { exitProcRan = pc::Booted(); });
  EXPECT_EQ(pc::EndProgram(7), 7);
  EXPECT_TRUE(exitProcRan) << "exit procedures run while the PC is up";
  EXPECT_FALSE(pc::Booted());
  // The script gets /C and KVN as two arguments; a tail passed through Exec would reach
  // COMMAND.COM as one. It also runs in the DOS current directory, though the PC is down by the
  // time the test looks.
  EXPECT_EQ(ReadAll(out), "/C|KVN|2\n" + fs::canonical(pc.HostPath('C', "dest")).string() + "\n");
}

TEST(PendingKeys, KeysWithoutEnterStayInTheBuffer) {
  testkit::TestPc pc;
  // Neither key is Enter, so there is no complete line, and the head must not move: the keys stay
  // for whoever reads the buffer next.
  PutKeys({0x2519, 0x2F56});
  EXPECT_FALSE(pc::TakePendingKeyLine().has_value());
  EXPECT_EQ(pc::PeekW(pc::kBiosSeg, pc::kKbdHead), pc::kKbdBufferStart);
  PutKeys({});
  EXPECT_FALSE(pc::TakePendingKeyLine().has_value());
  // A buffer that wrapped round still gives its line in order.
  pc::PokeW(pc::kBiosSeg, 0x003C, 0x1E41);
  pc::PokeW(pc::kBiosSeg, 0x001E, 0x1C0D);
  // The head is on the last slot, 003Ch, and the tail is past the first, at 0020h. Reading takes
  // "A" from 003Ch, wraps to 001Eh for Enter and leaves the head at 0020h, equal to the tail.
  pc::PokeW(pc::kBiosSeg, pc::kKbdHead, 0x003C);
  pc::PokeW(pc::kBiosSeg, pc::kKbdTail, 0x0020);
  EXPECT_EQ(pc::TakePendingKeyLine(), "A");
  EXPECT_EQ(pc::PeekW(pc::kBiosSeg, pc::kKbdHead), 0x0020);
  // Words that point outside the buffer are not followed.
  pc::PokeW(pc::kBiosSeg, pc::kKbdHead, 0x0100);
  EXPECT_FALSE(pc::TakePendingKeyLine().has_value());
}

}  // namespace
