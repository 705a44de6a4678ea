#include "install/installer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kit/dos_services.h"
#include "kit/keys.h"
#include "pc/bios/keyboard.h"
#include "pc/console/headless.h"
#include "pc/dos/attr.h"
#include "pc/dos/dirs.h"
#include "pc/dos/dostime.h"
#include "pc/dos/files.h"
#include "pc/machine/memory.h"
#include "pc/video/video.h"
#include "tests/kit/test_pc.h"

namespace install {
namespace {

using kit::key::kEsc;
using testkit::KeyFor;

const uint32_t kRelease = pc::PackDosTime({2026, 12, 1, 1, 0, 0});

// The five files of a disk, each with contents of its own.
std::map<std::string, std::string> DiskFiles() {
  std::map<std::string, std::string> files;
  for (const DistFile& f : kDistFiles) {
    std::string data = "contents of " + std::string(f.name) + "\r\n";
    for (int i = 0; i < 300; ++i) data += char(i * 7 + f.name.size());
    files[std::string(f.name)] = data;
  }
  return files;
}

// Puts `names` of the disk files into a folder of a drive, dated with the
// release stamp; KVN.ICO is also read-only.
void WriteDisk(testkit::TestPc& pc, char drive, const std::string& dir, std::vector<std::string> names = {}) {
  const auto files = DiskFiles();
  if (names.empty()) {
    for (const auto& [name, data] : files) names.push_back(name);
  }
  for (const std::string& name : names) {
    pc.WriteHostFile(drive, dir.empty() ? name : dir + "/" + name, files.at(name));
    const std::string dos = std::string(1, drive) + ":\\" + (dir.empty() ? "" : dir + "\\") + name;
    uint16_t h = 0;
    ASSERT_EQ(pc::OpenFile(dos, pc::kOpenRead, h), 0) << dos;
    ASSERT_EQ(pc::SetFileTime(h, kRelease), 0);
    pc::CloseFile(h);
    if (name == "KVN.ICO") {
      ASSERT_EQ(pc::SetFileAttr(dos, 0x21), 0);
    }
  }
}

std::string BufferedKeys() { return testkit::TestPc::BufferedKeys(); }

std::string CurrentDir() {
  std::string dir;
  pc::GetCurrentDir(0, dir);
  return dir;
}

std::string Trimmed(std::string row) {
  while (!row.empty() && (row.back() == ' ' || row.back() == '\0')) row.pop_back();
  return row;
}

// One step of a script: an optional look at the screen, then the keys.
struct Step {
  std::vector<uint16_t> keys;
  std::function<void(testkit::TestPc&)> look = nullptr;
};

Step Keys(std::string_view typed) {
  Step s;
  for (char c : typed) s.keys.push_back(c == '\x1b' ? kEsc : KeyFor(c));
  return s;
}
Step Look(std::function<void(testkit::TestPc&)> look, std::string_view typed) {
  Step s = Keys(typed);
  s.look = std::move(look);
  return s;
}
// Backspaces over a default of `n` characters, then `typed`.
Step Replace(size_t n, std::string_view typed) {
  Step s = Keys(typed);
  s.keys.insert(s.keys.begin(), n, kit::key::kBackspace);
  return s;
}

struct Result {
  int code = -1;
  int bells = 0;
  std::vector<std::string> screens;  // the whole screen at each wait
  int starved = 0;
};

// Runs the installer; at each wait the next step looks and types.
Result RunScript(testkit::TestPc& pc, std::vector<Step> steps) {
  Result r;
  size_t next = 0;
  std::vector<uint16_t> pending;
  const int bells = pc::headless::BellCount();
  const int starved = pc::headless::StarvedWaits();
  pc::headless::SetWaitHook([&] {
    r.screens.push_back(pc.Screen());
    if (pending.empty()) {
      if (next >= steps.size()) return false;
      Step& s = steps[next++];
      if (s.look) s.look(pc);
      pending = s.keys;
      if (pending.empty()) return false;
    }
    pc.Key(pending.front());
    pending.erase(pending.begin());
    return true;
  });
  r.code = RunInstaller();
  pc::headless::SetWaitHook(nullptr);
  r.bells = pc::headless::BellCount() - bells;
  r.starved = pc::headless::StarvedWaits() - starved;
  return r;
}

testkit::PcSetup TwoDrives() {
  return {.drives = {{.letter = 'A', .type = pc::DriveType::Floppy1440}, {.letter = 'C'}}};
}

void ExpectInstalled(testkit::TestPc& pc, const char* what, std::vector<std::string> skip = {}) {
  const auto files = DiskFiles();
  for (const auto& [name, data] : files) {
    if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
    const std::string dos = "C:\\KVNDIR\\" + name;
    EXPECT_TRUE(kit::FileExists(dos)) << what << ": " << name;
    uint16_t h = 0;
    uint32_t stamp = 0;
    ASSERT_EQ(pc::OpenFile(dos, pc::kOpenRead, h), 0) << what << ": " << name;
    std::string read(data.size() + 10, '\0');
    uint32_t done = 0;
    pc::ReadFile(h, read.data(), uint32_t(read.size()), done);
    read.resize(done);
    EXPECT_TRUE(read == data) << what << ": " << name;
    pc::GetFileTime(h, stamp);
    pc::CloseFile(h);
    EXPECT_EQ(stamp, kRelease) << what << ": " << name;
    uint8_t attr = 0;
    pc::GetFileAttr(dos, attr);
    EXPECT_EQ(attr, name == "KVN.ICO" ? 0x21 : 0x20) << what << ": " << name;
  }
}

// The entry screen as it stands at the first prompt, cell by cell.
TEST(Installer, EntryScreenShowsTheTextsTitleBlockAndFirstPrompt) {
  testkit::TestPc pc(TwoDrives());
  WriteDisk(pc, 'A', "");
  ASSERT_TRUE(kit::SelectDrive('A'));
  bool looked = false;
  Result r = RunScript(
      pc, {Look(
              [&](testkit::TestPc& p) {
                looked = true;
                struct Line {
                  int row, col;
                  const char* text;
                  uint8_t attr;
                };
                const Line lines[] = {
                    {1, 0, "This installation utility will copy needed files to a directory you select.", 0x07},
                    {2, 0, "If the directory does not exist install will create one for you.  If the", 0x07},
                    {3, 0, "install is successful, install will automatically start KESTRAVOLIN.", 0x07},
                    {18, 0, "<ESC> or <RIGHT MOUSE> to quit install", 0x0E},
                    {6, 21, "                                         ", 0xF0},
                    {7, 21, " KESTRAVOLIN INSTALLATION UTILITY V1.00  ", 0xF0},
                    {12, 21, "                                         ", 0xF0},
                    {14, 1, " Source Drive of KESTRAVOLIN to install ? ", 0},
                };
                for (Line l : lines) {
                  // Centred: from column 41 - (length div 2).
                  if (l.col == 0) l.col = 41 - int(strlen(l.text)) / 2;
                  EXPECT_EQ(p.Text(l.row, l.col, int(strlen(l.text))), l.text) << l.row;
                  if (l.attr) {
                    EXPECT_EQ(p.Attr(l.row, l.col), l.attr) << l.row;
                    EXPECT_EQ(p.Attr(l.row, l.col + int(strlen(l.text)) - 1), l.attr) << l.row;
                  }
                }
                // The block is 41 cells wide on every one of its seven rows,
                // the notice lines centred within it.
                for (int row = 6; row <= 12; ++row) {
                  EXPECT_EQ(p.Attrs(row, 20, 1), "07") << row;
                  EXPECT_EQ(p.Attr(row, 21), 0xF0) << row;
                  EXPECT_EQ(p.Attr(row, 61), 0xF0) << row;
                  EXPECT_EQ(p.Attrs(row, 62, 1), "07") << row;
                }
                for (size_t i = 0; i < kNoticeLines.size(); ++i) {
                  const std::string& line = p.Text(8 + int(i), 21, kTitleWidth);
                  const size_t lead = (kTitleWidth - kNoticeLines[i].size()) / 2;
                  EXPECT_EQ(line, std::string(lead, ' ') + std::string(kNoticeLines[i]) +
                                      std::string(kTitleWidth - lead - kNoticeLines[i].size(), ' '));
                }
                // The field holds the current directory.
                EXPECT_EQ(Trimmed(p.Text(14, 43, 30)), "A:\\");
                EXPECT_FALSE(pc::BlinkEnabled());
              },
              "\x1b")});
  EXPECT_TRUE(looked);
  EXPECT_EQ(r.code, 1);
}

// Enter at both prompts: from the current directory to C:\KVNDIR\, made after
// YES; the five files arrive with their stamps and attributes, the program
// ends in the new directory with K, V, N, Enter in the buffer.
TEST(Installer, EnterAtBothPromptsInstallsFromHereToTheDefaultDirectory) {
  testkit::TestPc pc(TwoDrives());
  WriteDisk(pc, 'A', "");
  ASSERT_TRUE(kit::SelectDrive('A'));
  std::vector<std::string> seen;
  Result r =
      RunScript(pc, {Keys("\r"),
                     Look(
                         [&](testkit::TestPc& p) {
                           EXPECT_EQ(Trimmed(p.Row(14)), "  Source Drive of KESTRAVOLIN = A:\\");
                           EXPECT_EQ(p.Attrs(14, 1, 2), "0F 0F");
                           EXPECT_EQ(Trimmed(p.Text(15, 52, 30)), "C:\\KVNDIR\\");
                         },
                         "\r"),
                     Look(
                         [&](testkit::TestPc& p) {
                           EXPECT_EQ(Trimmed(p.Row(15)), " Destination Drive & path = C:\\KVNDIR\\");
                           EXPECT_EQ(p.Attrs(15, 1, 2), "0F 0F");
                           EXPECT_NE(p.Screen().find("Is this correct for install to start ?"), std::string::npos);
                         },
                         "y"),
                     Look(
                         [&](testkit::TestPc& p) {
                           EXPECT_EQ(p.Screen().find("<ESC> or <RIGHT MOUSE>"), std::string::npos);
                           EXPECT_NE(p.Screen().find("Make new directory ?"), std::string::npos);
                           EXPECT_NE(p.Row(25).find("C:\\KVNDIR"), std::string::npos) << p.Row(25);
                         },
                         "y")});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.bells, 0);
  EXPECT_EQ(r.starved, 0);
  ExpectInstalled(pc, "defaults");
  EXPECT_EQ(BufferedKeys(), "KVN\r");
  EXPECT_EQ(CurrentDir(), "C:\\KVNDIR");
  EXPECT_TRUE(pc::BlinkEnabled());
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Trimmed(pc.Row(row)), "") << row;
  // Nothing else was made on either drive.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pc.HostDir('C')), {}), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pc.HostDir('A')), {}), 5);
}

// Typed sources: capitals, the backslash added, a bare drive taken as its
// current directory.
TEST(Installer, TypedSourcesAreCapitalisedAndGetTheirBackslash) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  for (const Case& c : {Case{"a:\\dist", "A:\\DIST\\"}, Case{"a:\\dist\\", "A:\\DIST\\"}, Case{"a:", "A:"}}) {
    testkit::TestPc pc(TwoDrives());
    pc.MakeHostDir('A', "DIST");
    WriteDisk(pc, 'A', "DIST");
    ASSERT_EQ(pc::ChangeDir("A:\\DIST"), 0);
    std::string row14;
    Result r =
        RunScript(pc, {Replace(8, std::string(c.typed) + "\r"),
                       Look([&](testkit::TestPc& p) { row14 = Trimmed(p.Row(14)); }, "\r"), Keys("y"), Keys("y")});
    EXPECT_EQ(row14, std::string("  Source Drive of KESTRAVOLIN = ") + c.shown) << c.typed;
    EXPECT_EQ(r.code, 0) << c.typed;
    ExpectInstalled(pc, c.typed);
    EXPECT_EQ(BufferedKeys(), "KVN\r") << c.typed;
  }
}

// NO at the last question starts again from the defaults; ESC there copies
// nothing and still starts the file manager.
TEST(Installer, NoAtTheLastQuestionStartsOverWithTheDefaults) {
  testkit::TestPc pc(TwoDrives());
  WriteDisk(pc, 'A', "");
  ASSERT_TRUE(kit::SelectDrive('A'));
  std::string source, dest;
  Result r = RunScript(
      pc, {Replace(3, "c:\\\r"), Replace(10, "c:\\other\r"), Keys("n"),
           Look([&](testkit::TestPc& p) { source = Trimmed(p.Text(14, 43, 30)); }, "\r"),
           Look([&](testkit::TestPc& p) { dest = Trimmed(p.Text(15, 52, 30)); }, "\r"), Keys("y"), Keys("y")});
  EXPECT_EQ(source, "A:\\");
  EXPECT_EQ(dest, "C:\\KVNDIR\\");
  EXPECT_EQ(r.code, 0);
  ExpectInstalled(pc, "second round");
  EXPECT_FALSE(std::filesystem::exists(pc.HostPath('C', "other")));
}

TEST(Installer, EscAtTheLastQuestionCopiesNothingAndStillStartsTheProgram) {
  struct Case {
    bool destThere;
    const char* endsIn;
    int bells;
  };
  for (const Case& c : {Case{true, "C:\\KVNDIR", 0}, Case{false, "A:\\", 1}}) {
    testkit::TestPc pc(TwoDrives());
    WriteDisk(pc, 'A', "");
    if (c.destThere) pc.MakeHostDir('C', "KVNDIR");
    ASSERT_TRUE(kit::SelectDrive('A'));
    Result r = RunScript(pc, {Keys("\r"), Keys("\r"), Keys("\x1b")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.bells, c.bells) << c.destThere;
    EXPECT_EQ(CurrentDir(), c.endsIn);
    EXPECT_EQ(BufferedKeys(), "KVN\r");
    EXPECT_FALSE(kit::FileExists("C:\\KVNDIR\\KVN.EXE"));
    EXPECT_EQ(std::filesystem::exists(pc.HostPath('C', "KVNDIR")), c.destThere);
  }
}

// NO or ESC to making the directory: nothing copied, a bell because the
// destination cannot be entered, and the program started from here.
TEST(Installer, DecliningTheNewDirectoryCopiesNothing) {
  for (const char* answer : {"n", "\x1b"}) {
    testkit::TestPc pc(TwoDrives());
    WriteDisk(pc, 'A', "");
    ASSERT_TRUE(kit::SelectDrive('A'));
    Result r = RunScript(pc, {Keys("\r"), Keys("\r"), Keys("y"), Keys(answer)});
    EXPECT_EQ(r.code, 0) << answer;
    EXPECT_EQ(r.bells, 1) << answer;
    EXPECT_EQ(CurrentDir(), "A:\\") << answer;
    EXPECT_EQ(BufferedKeys(), "KVN\r") << answer;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pc.HostDir('C')), {}), 0) << answer;
  }
}

// Every way to the failure ending: its text on the screen (standard
// output), exit code 1, nothing in the keyboard buffer, nothing touched
// outside the destination.
TEST(Installer, FailureEndingsShowTheTextAndLeaveNoKeystrokes) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::function<void(testkit::TestPc&)> prepare;
    int bells;  // including the failure ending's own
  };
  const auto full = [](testkit::TestPc& p) { WriteDisk(p, 'A', ""); };
  const std::vector<Case> cases = {
      {"Esc at the source", {Keys("\x1b")}, full, 1},
      {"Esc at the destination", {Keys("\r"), Keys("\x1b")}, full, 1},
      {"a source without the files", {Keys("\r"), Keys("\r"), Keys("y"), Keys("y")}, [](testkit::TestPc&) {}, 1},
      {"a destination that is a file",
       {Keys("\r"), Keys("\r"), Keys("y"), Keys("y")},
       [&](testkit::TestPc& p) {
         full(p);
         p.WriteHostFile('C', "KVNDIR", "a file");
       },
       2},
      {"a read-only destination drive", {Keys("\r"), Replace(10, "d:\\kvn\r"), Keys("y"), Keys("y")}, full, 2},
      {"ESC at the overwrite question",
       {Keys("\r"), Keys("\r"), Keys("y"), Keys("\x1b")},
       [&](testkit::TestPc& p) {
         full(p);
         p.MakeHostDir('C', "KVNDIR");
         p.WriteHostFile('C', "KVNDIR/KVN.EXE", "old");
       },
       1},
  };
  for (const Case& c : cases) {
    testkit::PcSetup setup = TwoDrives();
    setup.drives.push_back({.letter = 'D', .readOnly = true});
    testkit::TestPc pc(setup);
    c.prepare(pc);
    const std::string before = c.what == std::string("a destination that is a file") ? "a file" : "";
    ASSERT_TRUE(kit::SelectDrive('A'));
    Result r = RunScript(pc, c.steps);
    EXPECT_EQ(r.code, 1) << c.what;
    EXPECT_EQ(r.bells, c.bells) << c.what;
    EXPECT_EQ(BufferedKeys(), "") << c.what;
    EXPECT_TRUE(pc::BlinkEnabled()) << c.what;
    const std::vector<std::string> text = {
        "",
        "Kestravolin Install failed !",
        "",
        "To install without using INSTALL.EXE make a directory  ie. MKDIR KVNDIR",
        "on your hardrive.  Then copy KVN.EXE, KVN.OVR, README,",
        "KVN.MAN & KVN.ICO to the directory.  Go to",
        "directory and type KVN enter",
    };
    for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(Trimmed(pc.Row(int(i) + 1)), text[i]) << c.what << " " << i;
    EXPECT_EQ(Trimmed(pc.Row(8)), "") << c.what;
    if (!before.empty()) {
      EXPECT_EQ(pc.ReadHostFile('C', "KVNDIR"), before);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pc.HostDir('D')), {}), 0) << c.what;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pc.HostDir('A')), {}),
              c.what == std::string("a source without the files") ? 0 : 5)
        << c.what;
  }
}

// KVN.OVR not on the first disk: one prompt for the second; the files that
// follow come from it, or the installation fails when it never comes.
TEST(Installer, AsksOnceForTheSecondDisk) {
  for (bool comes : {true, false}) {
    testkit::TestPc pc(TwoDrives());
    WriteDisk(pc, 'A', "", {"KVN.EXE"});
    ASSERT_TRUE(kit::SelectDrive('A'));
    int prompts = 0;
    const auto disk2 = [&](testkit::TestPc& p) {
      ++prompts;
      EXPECT_EQ(Trimmed(p.Row(25)), "Place disk 2 in drive and press enter");
      EXPECT_EQ(p.Attrs(25, 1, 2), "4E 4E");
      EXPECT_EQ(p.Row(23), std::string(80, ' '));  // the copying line of KVN.EXE is gone
      EXPECT_EQ(p.Attrs(23, 1, 1), "F0");
      EXPECT_EQ(p.Attrs(23, 80, 1), "F0");
      if (!comes) return;
      std::filesystem::remove(p.HostPath('A', "KVN.EXE"));
      WriteDisk(p, 'A', "", {"KVN.OVR", "KVN.ICO", "README", "KVN.MAN"});
    };
    // Keys before Enter are part of the line and do not end it.
    Result r = RunScript(pc, {Keys("\r"), Keys("\r"), Keys("y"), Keys("y"), Look(disk2, "x\r")});
    EXPECT_EQ(prompts, 1) << comes;
    EXPECT_EQ(r.starved, 0) << comes;
    EXPECT_EQ(r.code, comes ? 0 : 1);
    if (comes) {
      ExpectInstalled(pc, "two disks");
      EXPECT_EQ(BufferedKeys(), "KVN\r");
    } else {
      EXPECT_TRUE(kit::FileExists("C:\\KVNDIR\\KVN.EXE"));
      EXPECT_FALSE(kit::FileExists("C:\\KVNDIR\\KVN.OVR"));
      EXPECT_EQ(BufferedKeys(), "");
    }
  }
}

// An existing KVN.EXE: the overwrite question under its copying line; NO
// keeps the old file and the installation goes on with KVN.OVR.
TEST(Installer, AnExistingProgramFileIsKeptOnNo) {
  testkit::TestPc pc(TwoDrives());
  WriteDisk(pc, 'A', "");
  pc.MakeHostDir('C', "KVNDIR");
  pc.WriteHostFile('C', "KVNDIR/KVN.EXE", "the old program");
  ASSERT_TRUE(kit::SelectDrive('A'));
  bool asked = false;
  Result r = RunScript(pc, {Keys("\r"), Keys("\r"), Keys("y"),
                            Look(
                                [&](testkit::TestPc& p) {
                                  asked = true;
                                  const std::string line = "Copying KVN.EXE, Kestravolin main file";
                                  const size_t lead = (80 - line.size()) / 2;
                                  EXPECT_EQ(p.Row(23),
                                            std::string(lead, ' ') + line + std::string(80 - lead - line.size(), ' '));
                                  EXPECT_EQ(p.Attrs(23, 1, 1), "F0");
                                  EXPECT_EQ(p.Attrs(23, 80, 1), "F0");
                                  EXPECT_NE(p.Screen().find("Overwrite file ?"), std::string::npos);
                                  // Both files described: the disk's, then the one in place.
                                  EXPECT_EQ(p.Text(24, 1, 24), "KVN     .EXE         321");
                                  EXPECT_EQ(p.Text(25, 1, 24), "KVN     .EXE          15");
                                },
                                "n")});
  EXPECT_TRUE(asked);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(pc.ReadHostFile('C', "KVNDIR/KVN.EXE"), "the old program");
  ExpectInstalled(pc, "after NO", {"KVN.EXE"});
  EXPECT_EQ(BufferedKeys(), "KVN\r");
}

// A full disk during the copy of KVN.EXE (a file size limit stands for
// it): the error is reported and acknowledged, the other files follow and
// the file manager is still started. The child says by its exit code which
// check failed.
void InstallOntoAFullDisk(testkit::TestPc& pc) {
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit lim = {4096, 4096};
  setrlimit(RLIMIT_FSIZE, &lim);
  bool reported = false;
  Result r = RunScript(pc, {Keys("\r"), Keys("\r"), Keys("y"), Keys("y"),
                            Look([&](testkit::TestPc& p) { reported = p.Attr(24, 1) == 0x4F; }, "x")});
  int failed = 0;
  if (r.code != 0) failed = 1;
  else if (!reported) failed = 2;
  else if (kit::FileExists("C:\\KVNDIR\\KVN.EXE")) failed = 3;
  else if (!kit::FileExists("C:\\KVNDIR\\KVN.OVR") || !kit::FileExists("C:\\KVNDIR\\KVN.MAN")) failed = 4;
  else if (BufferedKeys() != "KVN\r") failed = 5;
  else if (r.starved != 0) failed = 6;
  exit(failed);
}

TEST(Installer, AFullDiskReportsTheFileAndGoesOnWithTheNext) {
  testkit::TestPc pc(TwoDrives());
  WriteDisk(pc, 'A', "");
  pc.WriteHostFile('A', "KVN.EXE", std::string(20000, 'x'));
  ASSERT_TRUE(kit::SelectDrive('A'));
  EXPECT_EXIT(InstallOntoAFullDisk(pc), ::testing::ExitedWithCode(0), "");
}

// The start keystrokes follow whatever is pending, and what does not fit
// is lost; the tail wraps at the end of the buffer.
TEST(PlaceKeystrokes, GoesAfterPendingKeysAndDropsWhatDoesNotFit) {
  struct Case {
    uint16_t head;
    int pending;
    int placed;
  };
  for (const Case& c : {Case{0x1E, 0, 4}, Case{0x1E, 2, 4}, Case{0x1E, 11, 4}, Case{0x1E, 13, 2}, Case{0x1E, 15, 0},
                        Case{0x38, 0, 4}, Case{0x3C, 14, 1}}) {
    testkit::TestPc pc;
    pc::PokeW(pc::kBiosSeg, pc::kKbdHead, c.head);
    pc::PokeW(pc::kBiosSeg, pc::kKbdTail, c.head);
    std::string pendingKeys;
    for (int i = 0; i < c.pending; ++i) {
      ASSERT_EQ(PlaceKeystrokes(std::string(1, char('a' + i))), 1);
      pendingKeys += char('a' + i);
    }
    EXPECT_EQ(PlaceKeystrokes("KVN") + PlaceKeystrokes("\r"), c.placed) << c.pending;
    EXPECT_EQ(BufferedKeys(), pendingKeys + std::string("KVN\r").substr(0, size_t(c.placed))) << c.pending;
    // Each keystroke is the character with scan code 0.
    if (c.placed) {
      uint16_t at = uint16_t(c.head + 2 * c.pending);
      if (at >= pc::kKbdBufferEnd) at = uint16_t(at - 32);
      EXPECT_EQ(pc::PeekW(pc::kBiosSeg, at), 'K') << c.pending;
    }
  }
  testkit::TestPc pc;
  EXPECT_EQ(PlaceKeystrokes("0123456789ABCDEFGH"), 15);
  EXPECT_EQ(BufferedKeys(), "0123456789ABCDE");
}

}  // namespace
}  // namespace install
