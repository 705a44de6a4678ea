#include "package/carry_settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "settings/config_block.h"

namespace kvn::package {
namespace {

// The marker's length byte and its eight characters, as the block holds them.
constexpr std::string_view kMarker{"\x08KESTRAVO", 9};
// The layout of every program file made before the stamp.
constexpr BlockLayout kFirstLayout{1, 4993};

std::optional<size_t> Find(const Image& image, std::string_view what, size_t from = 0) {
  if (from > image.size()) return std::nullopt;
  auto hit = std::search(image.begin() + std::ptrdiff_t(from), image.end(), what.begin(), what.end(),
                         [](uint8_t a, char b) { return a == uint8_t(b); });
  if (hit == image.end()) return std::nullopt;
  return size_t(hit - image.begin());
}

// Pre: `at` is just past the tag. Digits, as many as there are.
std::optional<size_t> Number(const Image& image, size_t& at) {
  size_t n = 0, digits = 0;
  while (at < image.size() && image[at] >= '0' && image[at] <= '9' && digits < 9) {
    n = n * 10 + size_t(image[at++] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return n;
}

// The block's bytes of `image` over those of the file, which holds the rest
// of it already: nothing else of the file is written.
bool WriteBlock(const char* path, const Image& image, size_t at, size_t size) {
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!out) return false;
  out.seekp(std::streamoff(at));
  out.write(reinterpret_cast<const char*>(image.data() + at), std::streamsize(size));
  out.close();
  return out.good();
}

std::string Said(const char* format, const char* path, const char* cause = nullptr) {
  char line[1024];
  std::snprintf(line, sizeof line, format, path, cause);
  return line;
}

}  // namespace

std::optional<size_t> FindBlock(const Image& program, size_t size) {
  std::optional<size_t> at = Find(program, kMarker);
  if (!at || program.size() - *at < size) return std::nullopt;
  return at;
}

BlockLayout LayoutOf(const Image& program) {
  // What the block holds is the user's (a path, a title, the tail of one),
  // never the stamp, however it reads.
  const std::optional<size_t> block = Find(program, kMarker);
  std::optional<size_t> tag = Find(program, kLayoutTag);
  while (tag && block && *tag >= *block && *tag - *block < OurLayout().size) tag = Find(program, kLayoutTag, *tag + 1);
  if (!tag) return kFirstLayout;
  size_t at = *tag + kLayoutTag.size();
  std::optional<size_t> number = Number(program, at);
  if (!number || at >= program.size() || program[at++] != ' ') return {};
  std::optional<size_t> size = Number(program, at);
  if (!size || at >= program.size() || program[at] != 0) return {};
  return {int(*number), *size};
}

bool ReadImage(const char* path, Image& image) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

BlockLayout OurLayout() { return {kConfigLayout, sizeof(ConfigBlock)}; }

bool SameProgram(const Image& shipped, const Image& copy) {
  const size_t size = LayoutOf(shipped).size;
  if (shipped.size() != copy.size() || size == 0) return false;
  std::optional<size_t> a = FindBlock(shipped, size), b = FindBlock(copy, size);
  if (!a || !b || *a != *b) return false;
  return std::equal(shipped.begin(), shipped.begin() + std::ptrdiff_t(*a), copy.begin()) &&
         std::equal(shipped.begin() + std::ptrdiff_t(*a + size), shipped.end(),
                    copy.begin() + std::ptrdiff_t(*a + size));
}

Carry CarrySettings(const Image& old, Image& fresh) {
  const BlockLayout ours = OurLayout();
  if (LayoutOf(fresh) != ours) return Carry::NoBlockInNew;
  std::optional<size_t> to = FindBlock(fresh, ours.size);
  if (!to) return Carry::NoBlockInNew;
  const BlockLayout theirs = LayoutOf(old);
  if (theirs.size == 0) return Carry::NoBlockInOld;
  // A block of another layout is refused as such wherever its end lies.
  if (theirs != ours) return FindBlock(old, 0) ? Carry::LayoutChanged : Carry::NoBlockInOld;
  std::optional<size_t> from = FindBlock(old, theirs.size);
  if (!from) return Carry::NoBlockInOld;

  ConfigBlock block, shipped;
  std::memcpy(&block, old.data() + *from, sizeof block);
  std::memcpy(&shipped, fresh.data() + *to, sizeof shipped);
  // The title line names the version the block came with.
  block.Banner = shipped.Banner;
  std::memcpy(fresh.data() + *to, &block, sizeof block);
  return Carry::Carried;
}

int CarryFileSettings(const char* old, const char* fresh, std::string& why) {
  why.clear();
  Image from, to;
  if (!ReadImage(old, from)) {
    why = Said("kvn: cannot read %s (%s): this version starts with the settings it comes with", old,
               std::strerror(errno));
    return kNotCarried;
  }
  if (!ReadImage(fresh, to)) {
    why = Said("kvn: cannot read %s (%s)", fresh, std::strerror(errno));
    return kNotCarried;
  }
  switch (CarrySettings(from, to)) {
    case Carry::Carried: break;
    case Carry::LayoutChanged:
      why = Said(
          "kvn: the settings in %s are laid out as this version's are not, so they are not carried "
          "over: it starts with the settings it comes with",
          old);
      return kLayoutChanged;
    case Carry::NoBlockInOld:
      why = Said("kvn: %s holds no settings: this version starts with the settings it comes with", old);
      return kNotCarried;
    case Carry::NoBlockInNew:
      why = Said("kvn: %s is not this version's program: no settings carried", fresh);
      return kNotCarried;
  }
  const size_t size = OurLayout().size;
  if (!WriteBlock(fresh, to, *FindBlock(to, size), size)) {
    why = Said("kvn: cannot write %s (%s)", fresh, std::strerror(errno));
    return kNotCarried;
  }
  return kCarried;
}

}  // namespace kvn::package
