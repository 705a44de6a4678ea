#include "core/sorted_dir_tree.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kvn {
namespace {

// Byte-wise, a name before a longer one it begins.
bool NameBelow(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  return c < 0 || (c == 0 && a.size() < b.size());
}

}  // namespace

void SortedDirTree::ReadTree() {
  DirTree::ReadTree();
  if (entryCount_ > 1) SortTreeLevel(2, entryCount_, 1);
}

uint16_t SortedDirTree::SubtreeEnd(uint16_t from, uint16_t last, uint8_t level) const {
  uint16_t end = from;
  while (end < last && Entries()[end].level > level) ++end;
  return end;
}

void SortedDirTree::SortTreeLevel(uint16_t first, uint16_t last, uint8_t level) {
  TreeEntry* entries = Entries();
  if (!entries || first < 1 || last > entryCount_ || first > last) return;
  // Children first, so that moving whole blocks below keeps them sorted.
  uint16_t i = first;
  while (i <= last) {
    if (entries[i - 1].level > level) {
      uint16_t j = i;
      while (j < last && entries[j].level > level) ++j;
      SortTreeLevel(i, j, uint8_t(level + 1));
      i = uint16_t(j + 1);
    } else {
      ++i;
    }
  }
  // Then the siblings, by selection.
  static constexpr char kAboveAll[] = "\xFF";
  uint32_t k = first;
  while (k <= last) {
    std::string_view least(kAboveAll, 1);
    uint16_t m = 0;
    for (uint32_t p = k; p <= last; ++p) {
      const TreeEntry& e = entries[p - 1];
      if (e.level == level && NameBelow(e.name.View(), least)) {
        least = e.name.View();
        m = uint16_t(p);
      }
    }
    if (m == 0) {
      ++k;
      continue;
    }
    uint16_t e = SubtreeEnd(m, last, level);
    if (m > k) Rotate(uint16_t(k), m, e);
    k += uint32_t(e - m + 1);
  }
}

void SortedDirTree::Rotate(uint16_t k, uint16_t m, uint16_t e) {
  // Following the cycles of the permutation, one entry at a time, with room
  // for two entries besides the buffer.
  TreeEntry* entries = Entries();
  const uint32_t count = uint32_t(e) - k + 1;
  const uint32_t block = uint32_t(e) - m + 1;
  auto target = [&](uint32_t p) { return p >= m ? p - m + k : p + block; };
  uint32_t written = 0;
  for (uint32_t start = e; written < count && start >= k; --start) {
    TreeEntry carried = entries[start - 1];
    uint32_t p = start;
    do {
      uint32_t to = target(p);
      TreeEntry displaced = entries[to - 1];
      entries[to - 1] = carried;
      carried = displaced;
      ++written;
      p = to;
    } while (p != start);
  }
}

}  // namespace kvn
