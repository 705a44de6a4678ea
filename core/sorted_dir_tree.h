// The tree the tree pane shows: the directory tree read as DOS returns it,
// then sorted by name at every level, in place in the entry buffer.
#pragma once

#include <cstdint>

#include "core/dir_tree.h"

namespace kvn {

class SortedDirTree : public DirTree {
 public:
  void ReadTree() override;

  // Sorts entries first..last, a run of complete subtrees whose top entries
  // have `level`.
  void SortTreeLevel(uint16_t first, uint16_t last, uint8_t level);

 private:
  // Entries k..e become m..e followed by k..m-1, each group in its order.
  void Rotate(uint16_t k, uint16_t m, uint16_t e);
  // The last entry after `from`, not beyond `last`, deeper than `level`
  // (`from` itself when none is).
  uint16_t SubtreeEnd(uint16_t from, uint16_t last, uint8_t level) const;
};

}  // namespace kvn
