#include "package/carry_settings.h"

#include <algorithm>
#include <cstring>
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

}  // namespace

std::optional<size_t> FindBlock(const Image& program, size_t size) {
  std::optional<size_t> at = Find(program, kMarker);
  if (!at || program.size() - *at < size) return std::nullopt;
  return at;
}

BlockLayout LayoutOf(const Image& program) {
  std::optional<size_t> tag = Find(program, kLayoutTag);
  if (!tag) return kFirstLayout;
  size_t at = *tag + kLayoutTag.size();
  std::optional<size_t> number = Number(program, at);
  if (!number || at >= program.size() || program[at++] != ' ') return {};
  std::optional<size_t> size = Number(program, at);
  if (!size || at >= program.size() || program[at] != 0) return {};
  return {int(*number), *size};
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

}  // namespace kvn::package
