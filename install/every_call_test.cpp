// The installer's copy of the distribution disk's five files into an older
// installation, run once per host call it makes, failed there and ended
// there (tests/kit/every_call.h): the disk stays as it was; each installed
// file is the old one (or none) or the disk's whole, with its date and
// attributes; a file that did not arrive is said with the words of the
// cause, and the installer goes on with the next.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "install/installer.h"
#include "kit/dos_services.h"
#include "kit/keys.h"
#include "pc/bios/keyboard.h"
#include "pc/console/headless.h"
#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/files.h"
#include "pc/machine/memory.h"
#include "tests/kit/every_call.h"
#include "tests/kit/test_pc.h"

namespace install {
namespace {

using testkit::Trial;

const uint32_t kRelease = pc::PackDosTime({2026, 12, 1, 1, 0, 0});

std::string DiskData(std::string_view name) {
  std::string data = "contents of " + std::string(name) + "\r\n";
  for (int i = 0; i < 3000; ++i) data += char(i * 7 + int(name.size()));
  return data;
}

std::string BufferedKeys() { return testkit::TestPc::BufferedKeys(); }

// The disk in A: (KVN.ICO read-only), an older installation in C:\KVNDIR
// (KVN.EXE and README as the host spells them), and the user answering:
// Enter at both prompts, YES to start, YES to every overwrite question, a
// key at every message. Every screen it waited on is kept.
struct InstallFixture {
  testkit::TestPc pc{{.drives = {{.letter = 'A', .type = pc::DriveType::Floppy1440}, {.letter = 'C'}}}};
  std::vector<std::string> screens;
  int code = -1;
  size_t mark = pc::headless::HostOutput().size();
  InstallFixture() {
    for (const DistFile& f : kDistFiles) {
      const std::string name(f.name);
      pc.WriteHostFile('A', name, DiskData(name));
      uint16_t h = 0;
      EXPECT_EQ(pc::OpenFile("A:\\" + name, pc::kOpenRead, h), 0);
      EXPECT_EQ(pc::SetFileTime(h, kRelease), 0);
      pc::CloseFile(h);
      if (name == "KVN.ICO") {
        EXPECT_EQ(pc::SetFileAttr("A:\\" + name, 0x21), 0);
      }
    }
    pc.MakeHostDir('C', "KVNDIR");
    pc.WriteHostFile('C', "KVNDIR/KVN.EXE", "the old program");
    pc.WriteHostFile('C', "KVNDIR/README", "the old readme");
    pc.WriteHostFile('C', "KVNDIR/SETTINGS.TXT", "the user's own");
    EXPECT_TRUE(kit::SelectDrive('A'));
    pc::headless::SetWaitHook([this] {
      // A run that goes round asking again is stopped.
      if (screens.size() >= 40) return false;
      const std::string screen = pc.Screen();
      screens.push_back(screen);
      if (screens.size() <= 2) {
        pc.Key(kit::key::kEnter);
      } else if (screens.size() == 3 || screen.find("Overwrite file ?") != std::string::npos ||
                 screen.find("Make new directory ?") != std::string::npos) {
        pc.Key(testkit::KeyFor('y'));
      } else {
        pc.Key(kit::key::kEnter);
      }
      return true;
    });
  }
  ~InstallFixture() { pc::headless::SetWaitHook({}); }
  bool Told(const Trial& t) const {
    for (const std::string& s : screens)
      if (t.Tells(s)) return true;
    return false;
  }
};

// The host name each installed file has: as the older installation spelt
// it, or as the PC makes new names.
std::string HostName(std::string_view name) {
  if (name == "KVN.EXE" || name == "README") return std::string(name);
  std::string lower(name);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

TEST(EveryCall, TheInstallersCopy) {
  testkit::RunAtEveryCall<InstallFixture>({
      .name = "the installer's copy over an older installation",
      .roots =
          [](InstallFixture& f) {
            return std::vector<testkit::Root>{{'A', f.pc.HostDir('A')}, {'C', f.pc.HostDir('C')}};
          },
      .mayChange =
          [](const std::string& path) {
            for (const DistFile& file : kDistFiles)
              if (path == "C:KVNDIR/" + HostName(file.name)) return true;
            return false;
          },
      .op = [](InstallFixture& f) { f.code = RunInstaller(); },
      .check =
          [](InstallFixture& f, const Trial& t) {
            bool all = true;
            for (const DistFile& file : kDistFiles) {
              const std::string name(file.name);
              SCOPED_TRACE(name);
              const std::string host = f.pc.HostPath('C', "KVNDIR/" + HostName(name));
              struct stat st;
              const bool there = lstat(host.c_str(), &st) == 0;
              const std::string now = there ? f.pc.ReadHostFile('C', "KVNDIR/" + HostName(name)) : "";
              const bool old = name == "KVN.EXE" || name == "README";
              const bool arrived = now == DiskData(name);
              if (old) {
                ASSERT_TRUE(there) << "the older file is gone";
                EXPECT_TRUE(arrived || now == (name == "README" ? "the old readme" : "the old program"));
              } else if (there) {
                EXPECT_TRUE(arrived) << "a part of the file under its name";
              }
              if (arrived && !t.killed) {
                uint16_t h = 0;
                uint32_t stamp = 0;
                ASSERT_EQ(pc::OpenFile("C:\\KVNDIR\\" + name, pc::kOpenRead, h), 0);
                pc::GetFileTime(h, stamp);
                pc::CloseFile(h);
                EXPECT_EQ(stamp, kRelease);
                uint8_t attr = 0;
                pc::GetFileAttr("C:\\KVNDIR\\" + name, attr);
                EXPECT_EQ(attr, name == "KVN.ICO" ? 0x21 : 0x20);
              }
              all = all && arrived;
            }
            if (t.killed) return;
            if (all) {
              EXPECT_EQ(f.code, 0);
              EXPECT_EQ(BufferedKeys(), "KVN\r");
              return;
            }
            EXPECT_TRUE(t.Failed());
            // The installation ended by its failure text (its words are
            // fixed), or a file's copy said why it failed.
            const bool ended =
                f.code == 1 &&
                (f.pc.Screen() + pc::headless::HostOutput().substr(f.mark)).find("Kestravolin Install failed !") !=
                    std::string::npos;
            EXPECT_TRUE(ended || f.Told(t)) << "not told " << t.Words() << " (code " << f.code << "):\n"
                                            << f.pc.Screen();
          },
  });
}

}  // namespace
}  // namespace install

namespace install {
namespace {

// KVN.EXE (the first file) and README (the fourth) replace older ones:
// each has its data on the disk before it takes the old one's place.
TEST(InstallersCopy, SyncsEveryFileThatReplacesAnOldOneBeforeItsSwitch) {
  using pc::hostcall::Kind;
  InstallFixture f;
  std::vector<unsigned> syncsAt(6, 0);
  pc::hostcall::Reset();
  for (unsigned n = 1; n <= 5; ++n)
    pc::hostcall::RunAt(Kind::Rename, n, [&syncsAt, n] { syncsAt[n] = pc::hostcall::Calls(Kind::Sync); });
  EXPECT_EQ(RunInstaller(), 0);
  EXPECT_EQ(pc::hostcall::Calls(Kind::Rename), 5u);
  pc::hostcall::Reset();
  EXPECT_GT(syncsAt[1], 0u) << "KVN.EXE";
  EXPECT_GT(syncsAt[4], syncsAt[3]) << "README";
  EXPECT_EQ(f.pc.ReadHostFile('C', "KVNDIR/KVN.EXE"), DiskData("KVN.EXE"));
}

}  // namespace
}  // namespace install
