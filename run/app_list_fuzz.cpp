// Fuzz target: an application list file as another program, an old copy or
// a damaged disk left it, read by the menu's retrieve, shown in the menu and
// stored again.
// Input: the file's bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "run/app_menu.h"
#include "settings/config_block.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/kit/test_pc.h"

namespace {

using kvn::Config;
using kvn::kAppCommandWidth;
using kvn::kAppEntries;
using kvn::kAppListBytes;
using kvn::kAppNameWidth;

testkit::TestPc& Pc() { return testkit::ProcessPc(); }

// Each wait for a key gets Enter: the prompts take the name they offer and
// the question over an existing file is not asked (the file is new).
void AnswerEnter() {
  pc::headless::SetWaitHook([] {
    pc::headless::PushKey(kit::key::kEnter);
    return true;
  });
}

// Where reading stops: at the first carriage return or end-of-file mark,
// and no further than 2200 bytes.
size_t ReadingEnd(std::string_view file) {
  const size_t end = std::min<size_t>(file.size(), kAppListBytes);
  return std::min(end, file.substr(0, end).find_first_of("\r\x1A"));
}

// What the entries must be: the bytes up to that end cut into fields of 80
// and 30 in turn; every field after the cut is empty.
std::string Expected(std::string_view file, size_t end, int field) {
  size_t at = 0;
  for (int i = 0; i < field; ++i) at += i % 2 == 0 ? kAppCommandWidth : kAppNameWidth;
  const size_t width = field % 2 == 0 ? kAppCommandWidth : kAppNameWidth;
  if (at >= end) return {};
  return std::string(file.substr(at, std::min(width, end - at)));
}

std::string ScreenBytes() {
  std::string bytes;
  for (int row = 1; row <= kit::ScreenHeight(); ++row) bytes += Pc().RowBytes(row);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  testkit::TestPc& pc = Pc();
  pc.WriteHostFile('C', "in.lst", file);
  for (int k = 1; k <= kAppEntries; ++k) {
    Config().App(k).AppCommand.Set("old command");
    Config().App(k).AppName.Set("old title");
  }

  // Read as the user retrieves it: every entry is replaced by what the
  // file holds, byte for byte, whatever the bytes are.
  Config().AppListFile.Set("C:\\IN.LST");
  AnswerEnter();
  kvn::RetrieveAppList();
  const size_t end = ReadingEnd(file);
  for (int k = 1; k <= kAppEntries; ++k) {
    FUZZ_CHECK(Config().App(k).AppCommand.Get() == Expected(file, end, 2 * (k - 1)));
    FUZZ_CHECK(Config().App(k).AppName.Get() == Expected(file, end, 2 * (k - 1) + 1));
  }

  // The bytes a store writes: 2200, read back to the same entries' bytes;
  // a file of 2200 bytes with no line end nor end mark comes back as it was.
  const std::string bytes = kvn::AppListBytes();
  FUZZ_CHECK(bytes.size() == kAppListBytes);
  if (size == kAppListBytes && file.find_first_of("\r\x1A") == std::string_view::npos) FUZZ_CHECK(bytes == file);
  kvn::TakeAppList(bytes);
  FUZZ_CHECK(kvn::AppListBytes() == bytes);

  // Stored through DOS into a new file: those bytes exactly.
  std::filesystem::remove(pc.HostPath('C', "out.lst"));
  Config().AppListFile.Set("C:\\OUT.LST");
  AnswerEnter();
  kvn::SaveAppList();
  FUZZ_CHECK(pc.ReadHostFile('C', "out.lst") == bytes);

  // Shown in the menu: each title's cells are its own bytes, cut to the
  // item, and nothing is drawn outside the window and the hint row; the
  // screen comes back whole when the menu goes.
  const int rows = kit::ScreenHeight();
  for (int row = 1; row <= rows; ++row) kit::FillCells(row, 1, kit::ScreenWidth(), 0xB0, 0x17);
  const std::string before = ScreenBytes();
  std::string shown;
  pc::headless::SetWaitHook([&] {
    if (!shown.empty()) return false;
    shown = ScreenBytes();
    pc::headless::PushKey(kit::key::kEsc);
    return true;
  });
  kvn::ShowAppMenu();
  pc::headless::SetWaitHook({});
  FUZZ_CHECK(!shown.empty());
  const int cols = kit::ScreenWidth();
  for (int row = 2; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) {
      const bool inWindow = row >= 2 && row <= rows - 1 && col >= 18 && col <= 63;
      const size_t at = size_t((row - 1) * cols + (col - 1));
      if (!inWindow) FUZZ_CHECK(shown[at] == before[at]);
    }
  }
  for (int k = 1; k <= kAppEntries; ++k) {
    // The item is a blank and the title, in a field of 22.
    const std::string title = Config().App(k).AppName.Get().substr(0, 21);
    bool found = false;
    for (int row = 3; row <= rows - 2 && !found; ++row) {
      const std::string_view line = std::string_view(shown).substr(size_t((row - 1) * cols), size_t(cols));
      found = line.substr(18, 44).find(" " + title) != std::string_view::npos;
    }
    FUZZ_CHECK(found);
  }
  FUZZ_CHECK(ScreenBytes() == before);
  return 0;
}
