// Fuzz target: a program file as a damaged disk, a hand edit or another
// build left it, with no settings block, one, two or one cut off. The
// program finds its block by the marker, starts with what the file holds
// (start-up makes the settings usable before the panes are built on them),
// builds the panes and the help on it, and stores the block back.
// Input: the program file, as tests/fuzz/program_image.h reads it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/main_state.h"
#include "kit/command_table.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "ovr/startup_setup.h"
#include "pc/console/headless.h"
#include "pc/dos/dirs.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/help_index.h"
#include "settings/info_panel.h"
#include "settings/panes.h"
#include "settings/store_config.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/program_image.h"
#include "tests/kit/test_pc.h"

namespace {

using fuzzimage::Image;
using fuzzimage::kBlockBytes;
using kvn::Config;
using kvn::ConfigBlock;

testkit::TestPc& Pc() { return testkit::ProcessPc(); }

bool OnScreen(const kit::CellRect& r) {
  return r.x1 >= 1 && r.y1 >= 1 && r.x1 < r.x2 && r.y1 < r.y2 && r.x2 <= kit::ScreenWidth() &&
         r.y2 <= kit::ScreenHeight();
}

// What the program file holds on C: now.
Image HostImage() {
  const std::string bytes = Pc().ReadHostFile('C', "KVN.EXE");
  return Image(bytes.begin(), bytes.end());
}

// Each wait for a key gets `key`, up to `most` times; then the check fails.
void Answer(uint16_t key, int most) {
  static int waits;
  waits = 0;
  pc::headless::SetWaitHook([key, most] {
    FUZZ_CHECK(++waits <= most);
    pc::headless::PushKey(key);
    return true;
  });
}

// The panes and the help as start-up and the help key build them on the
// block: on the screen, the tree holding at least its root. A list that
// cannot be read asks to try again, and a key (not Esc, which ends the
// program) gets the program going within a few tries.
void UseTheBlock() {
  Answer(kit::key::kEnter, 8);
  kvn::Main() = kvn::MainState{};
  kvn::Main().CurrentDrive = 'C';
  kvn::Main().RootDir = "C:\\";
  kvn::Main().FileSpec = "C";
  pc::SetCurrentDrive(2);
  pc::ChangeDir("C:\\");
  kvn::CreateTreePane();
  kvn::CreateFilePane();
  kvn::TreePane()->ReadIfDue();
  kvn::FilePane()->Read();
  kvn::FilePane()->Draw();
  kvn::TreePane()->Draw();
  FUZZ_CHECK(OnScreen(kvn::TreePane()->Frame()));
  FUZZ_CHECK(OnScreen(kvn::FilePane()->Frame()));
  FUZZ_CHECK(kvn::TreePane()->Tree().Capacity() >= 1);
  kvn::ShowTreeInfo();
  kvn::DisposeTreePane();
  kvn::DisposeFilePane();
  Answer(kit::key::kEsc, 1);
  kvn::HelpIndex();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzimage::Reader in(data, size);
  const Image image = fuzzimage::Build(in);
  testkit::TestPc& pc = Pc();

  // Found where its marker first stands, when the whole block is there.
  const ConfigBlock shipped = kvn::shipped::Build();
  const size_t marker = fuzzimage::FindFirst(image, fuzzimage::kMarker);
  const bool whole = marker != std::string_view::npos && image.size() - marker >= kBlockBytes;
  const std::optional<size_t> found = kvn::FindConfigBlock(image, shipped);
  FUZZ_CHECK(found.has_value() == whole);
  if (found) FUZZ_CHECK(*found == marker);

  // The program started from that file holds its block (a file without
  // one could not have started; it runs with the shipped settings).
  Config() = shipped;
  if (found) std::memcpy(&Config(), image.data() + *found, kBlockBytes);
  kit::ResetCommandTables();
  kvn::ovr::StartupSetup();
  FUZZ_CHECK(kvn::ovr::UsableWindow(Config().FileWindow));
  FUZZ_CHECK(kvn::ovr::UsableWindow(Config().TreeWindow));
  FUZZ_CHECK(kvn::ovr::UsableWindow(Config().HelpWindow));
  FUZZ_CHECK(Config().TreeBufferBytes > 0);
  UseTheBlock();

  // Stored into the file: only the block's bytes change, and only where it
  // was found; a file without a whole block is left as it was.
  pc.WriteHostFile('C', "KVN.EXE", std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
  const kvn::StoreResult result = kvn::WriteConfigBlock();
  const Image after = HostImage();
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(pc.HostDir('C'))) names.push_back(e.path().filename());
  FUZZ_CHECK(names == std::vector<std::string>{"KVN.EXE"});
  if (!found) {
    FUZZ_CHECK(result == kvn::StoreResult::NoMarker);
    FUZZ_CHECK(after == image);
    return 0;
  }
  FUZZ_CHECK(result == kvn::StoreResult::Stored);
  FUZZ_CHECK(after.size() == image.size());
  FUZZ_CHECK(std::equal(after.begin(), after.begin() + std::ptrdiff_t(*found), image.begin()));
  FUZZ_CHECK(std::memcmp(after.data() + *found, &Config(), kBlockBytes) == 0);
  FUZZ_CHECK(std::equal(after.begin() + std::ptrdiff_t(*found + kBlockBytes), after.end(),
                        image.begin() + std::ptrdiff_t(*found + kBlockBytes)));
  // The next start finds the block at the same place.
  FUZZ_CHECK(kvn::FindConfigBlock(after, Config()) == found);
  return 0;
}
