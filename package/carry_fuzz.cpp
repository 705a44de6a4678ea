// Fuzz target: kvn-settings carrying the settings of a user's copy of the
// program, as an old version, a damaged disk or a hand edit left it, into
// the fresh copy of a new version.
// Input: the old copy, then (after the tag FFh) the new one, as
// tests/fuzz/program_image.h reads them; without a second one the new copy
// is a program file as the build makes it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "package/carry_settings.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/program_image.h"

namespace {

using fuzzimage::Image;
using kvn::package::Carry;

constexpr size_t kBannerAt = offsetof(kvn::ConfigBlock, Banner);
constexpr size_t kBannerBytes = sizeof(kvn::ConfigBlock::Banner);

Image ProgramAsBuilt() {
  Image image(300, 0x90);
  fuzzimage::Append(image, kvn::kLayoutStamp);
  image.push_back(0);
  image.insert(image.end(), 200, 0xCC);
  const Image block = fuzzimage::ShippedBlock();
  image.insert(image.end(), block.begin(), block.end());
  image.insert(image.end(), 100, 0xCC);
  return image;
}

// A folder of this process's own for the files the tool is given, removed
// when the process ends (the name outlives every other static).
const std::string& Folder() {
  static const std::string* folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    auto* made = new std::string(std::string(tmp && *tmp ? tmp : "/tmp") + "/kvn-carry-fuzz-XXXXXX");
    FUZZ_CHECK(::mkdtemp(made->data()) != nullptr);
    std::atexit([] {
      std::remove((Folder() + "/old").c_str());
      std::remove((Folder() + "/new").c_str());
      ::rmdir(Folder().c_str());
    });
    return made;
  }();
  return *folder;
}

void WriteFile(const std::string& path, const Image& image) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  FUZZ_CHECK(out.good());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzimage::Reader in(data, size);
  const Image old = fuzzimage::Build(in);
  const Image fresh = in.Done() ? ProgramAsBuilt() : fuzzimage::Build(in);
  const size_t blockBytes = fuzzimage::kBlockBytes;
  const kvn::package::BlockLayout ours = kvn::package::OurLayout();

  Image carried = fresh;
  const Carry result = kvn::package::CarrySettings(old, carried);
  if (result != Carry::Carried) {
    // Refused: the new copy keeps every byte it was shipped with.
    FUZZ_CHECK(carried == fresh);
    if (result == Carry::LayoutChanged) FUZZ_CHECK(kvn::package::LayoutOf(old) != ours);
  } else {
    FUZZ_CHECK(kvn::package::LayoutOf(old) == ours && kvn::package::LayoutOf(fresh) == ours);
    // Only the block's bytes change: the old block, under the new banner.
    const size_t from = fuzzimage::FindFirst(old, fuzzimage::kMarker);
    const size_t to = fuzzimage::FindFirst(fresh, fuzzimage::kMarker);
    FUZZ_CHECK(from + blockBytes <= old.size() && to + blockBytes <= fresh.size());
    FUZZ_CHECK(carried.size() == fresh.size());
    FUZZ_CHECK(std::equal(carried.begin(), carried.begin() + std::ptrdiff_t(to), fresh.begin()));
    FUZZ_CHECK(std::equal(carried.begin() + std::ptrdiff_t(to + blockBytes), carried.end(),
                          fresh.begin() + std::ptrdiff_t(to + blockBytes)));
    for (size_t i = 0; i < blockBytes; ++i) {
      const bool banner = i >= kBannerAt && i < kBannerAt + kBannerBytes;
      FUZZ_CHECK(carried[to + i] == (banner ? fresh[to + i] : old[from + i]));
    }
    // The copy is still the shipped program to `kvn-settings same`, still
    // states the layout, and a second carry changes nothing.
    FUZZ_CHECK(kvn::package::SameProgram(fresh, carried));
    FUZZ_CHECK(kvn::package::LayoutOf(carried) == ours);
    Image again = carried;
    FUZZ_CHECK(kvn::package::CarrySettings(old, again) == Carry::Carried && again == carried);
    // The settings carried on into another fresh copy come out the same.
    Image next = fresh;
    FUZZ_CHECK(kvn::package::CarrySettings(carried, next) == Carry::Carried && next == carried);
  }

  // The tool on the files: the new file is what the carry made of it, and
  // stays as it was when the carry is refused; a refusal says why.
  const std::string oldPath = Folder() + "/old", newPath = Folder() + "/new";
  WriteFile(oldPath, old);
  WriteFile(newPath, fresh);
  std::string why;
  const int code = kvn::package::CarryFileSettings(oldPath.c_str(), newPath.c_str(), why);
  const int expected = result == Carry::Carried         ? kvn::package::kCarried
                       : result == Carry::LayoutChanged ? kvn::package::kLayoutChanged
                                                        : kvn::package::kNotCarried;
  FUZZ_CHECK(code == expected);
  FUZZ_CHECK(why.empty() == (code == kvn::package::kCarried));
  FUZZ_CHECK(why.find('\n') == std::string::npos);
  Image written;
  FUZZ_CHECK(kvn::package::ReadImage(newPath.c_str(), written));
  FUZZ_CHECK(written == carried);
  return 0;
}
