// The applications list store and the swap file run once per host call
// they make, failed there and ended there (tests/kit/every_call.h): the
// list file is the old one or the new one whole; the image moved out to
// the swap file comes back byte for byte (or, when it cannot be written,
// never left) and the run says why it did not run in the words of the
// cause; a swap file a killed run left goes with the next run there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/overlaid.h"
#include "kit/dos_error_words.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "pc/machine/memory.h"
#include "run/app_menu.h"
#include "run/swap_engine.h"
#include "settings/config_block.h"
#include "tests/kit/every_call.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

using testkit::Trial;

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string TestFirstWord(std::string_view text, int number) {
  size_t at = text.find_first_not_of(' ');
  if (number != 1 || at == std::string_view::npos) return {};
  return std::string(text.substr(at, text.find(' ', at) - at));
}

// The menu's store of its list as the user asks for it: the name typed,
// YES to the overwrite question when there is one; every bottom row the
// program waits on is kept.
struct ListFixture {
  static bool& Over() {
    static bool over = true;
    return over;
  }
  OverlaidEntries entries{};
  ConfigBlock saved = Config();
  testkit::TestPc pc;
  std::vector<std::string> seen;
  ListFixture() {
    entries.FirstWord = &TestFirstWord;
    UseOverlaidEntries(&entries);
    for (int k = 1; k <= kAppEntries; ++k) {
      Config().App(k).AppCommand.Set("");
      Config().App(k).AppName.Set("");
    }
    Config().App(1).AppCommand.Set("C:\\A.EXE");
    Config().App(1).AppName.Set("A");
    if (Over()) pc.WriteHostFile('C', "Apps.Lst", "the old list");
    pc.WriteHostFile('C', "OTHER.LST", "another list");
    pc::headless::SetWaitHook([this] {
      seen.push_back(pc.Row(kit::ScreenHeight()));
      if (seen.size() == 1) {
        pc.Type("C:\\APPS.LST");
        pc.Key(kit::key::kEnter);
      } else if (pc.Screen().find("Overwrite") != std::string::npos) {
        pc.Key(testkit::KeyFor('y'));
      } else {
        pc.Key(kit::key::kEnter);
      }
      return seen.size() < 8;
    });
  }
  ~ListFixture() {
    pc::headless::SetWaitHook({});
    UseOverlaidEntries(nullptr);
    Config() = saved;
  }
};

TEST(EveryCall, TheApplicationsListStore) {
  for (bool over : {true, false}) {
    ListFixture::Over() = over;
    const std::string key = over ? "C:Apps.Lst" : "C:apps.lst";
    testkit::RunAtEveryCall<ListFixture>({
        .name = over ? "the applications list store over an old list" : "the applications list store",
        .roots =
            [](ListFixture& f) {
              return std::vector<testkit::Root>{{'C', f.pc.HostDir('C')}};
            },
        .mayChange = [&](const std::string& path) { return path == key; },
        .op = [](ListFixture&) { SaveAppList(); },
        .check =
            [&](ListFixture& f, const Trial& t) {
              const bool there = Exists(f.pc.HostPath('C', key.substr(2)));
              const std::string now = there ? f.pc.ReadHostFile('C', key.substr(2)) : "";
              const bool stored = now == AppListBytes();
              if (over) {
                EXPECT_TRUE(stored || now == "the old list") << now;
              } else if (there) {
                EXPECT_TRUE(stored);
              }
              if (t.killed) return;
              bool told = false;
              for (const std::string& row : f.seen) told = told || t.Tells(row, "Unable to write C:\\APPS.LST: ");
              if (stored) {
                EXPECT_FALSE(told);
              } else {
                EXPECT_TRUE(t.Failed());
                EXPECT_TRUE(told) << (f.seen.empty() ? "" : f.seen.back());
              }
            },
    });
  }
  ListFixture::Over() = true;
}

// No EMS, so the image goes to the swap file; a program C:\TOOL.EXE that
// leaves C:\RAN.TXT; a pattern over the whole region that goes out.
struct SwapFixture {
  testkit::TestPc pc{{.emsPages = 0}};
  std::vector<uint8_t> image;
  uint32_t start = 0;
  int16_t result = 99;
  SwapFixture() {
    InitSwapEngine();
    SetWhileSwappedOut(nullptr);
    pc.WriteHostFile('C', "tool.exe", "#!/bin/sh\necho ran > '" + pc.HostPath('C', "ran.txt") + "'\n");
    chmod(pc.HostPath('C', "tool.exe").c_str(), 0755);
    EXPECT_FALSE(pc::GetMem(100000).IsNull());
    start = SwapStart().Linear();
    const uint32_t end = pc::HeapPtr().Linear();
    for (uint32_t a = start; a < end; ++a) *pc::MemLinear(a) = uint8_t(a * 7 + (a >> 11));
    image.assign(pc::MemLinear(start), pc::MemLinear(start) + (end - start));
  }
  bool ImageBack() const { return std::memcmp(image.data(), pc::MemLinear(start), image.size()) == 0; }
};

TEST(EveryCall, TheSwapFile) {
  testkit::RunAtEveryCall<SwapFixture>({
      .name = "the swap file: written, then read back",
      .roots =
          [](SwapFixture& f) {
            return std::vector<testkit::Root>{{'C', f.pc.HostDir('C')}};
          },
      // The program's own file, and (only when a run is cut off, or its
      // removal fails) the swap file.
      .mayChange = [](const std::string& path) { return path == "C:ran.txt" || path == "C:kestravo.$$$"; },
      .op = [](SwapFixture& f) { f.result = RunSwapped("C:\\TOOL.EXE", false, nullptr, "KESTRAVO.$$$"); },
      .check =
          [](SwapFixture& f, const Trial& t) {
            const bool ran = Exists(f.pc.HostPath('C', "ran.txt"));
            const bool left = Exists(f.pc.HostPath('C', "kestravo.$$$"));
            const int16_t result = f.result;
            if (!t.killed) {
              EXPECT_TRUE(f.ImageBack()) << "the image did not come back";
              if (result == kRunOk) {
                EXPECT_TRUE(ran);
              } else {
                EXPECT_TRUE(t.Failed());
                EXPECT_FALSE(ran) << "ran, yet " << result;
                if (result == kRunSwapFailed) {
                  // Nothing ran: the image could not be written out.
                  EXPECT_EQ(LastSwapFailure(), SwapFailure::FileWrite);
                  const uint16_t error = LastSwapWriteError();
                  EXPECT_TRUE(error == 0 ? t.error == ENOSPC : t.Tells(kit::DosErrorWords(error))) << error;
                } else if (result != kRunNoStore) {
                  // DOS could not start the program: its error.
                  EXPECT_TRUE(t.Tells(kit::DosErrorWords(uint16_t(result)))) << result;
                }
              }
              if (left) {
                EXPECT_TRUE(t.Failed()) << "a swap file left after the run";
              }
            }
            // A swap file a run left (cut off, or failing to remove it) goes
            // with the next run in that folder.
            if (left || t.killed) {
              EXPECT_EQ(RunSwapped("C:\\TOOL.EXE", false, nullptr, "KESTRAVO.$$$"), kRunOk);
              EXPECT_FALSE(Exists(f.pc.HostPath('C', "kestravo.$$$")));
            }
          },
  });
}

}  // namespace
}  // namespace kvn
