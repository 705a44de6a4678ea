#include "ovr/drive_walk.h"

#include <vector>

#include "kit/input.h"
#include "kit/keys.h"
#include "kit/paths.h"
#include "pc/dos/attr.h"

namespace kvn::ovr {

namespace {
constexpr uint8_t kEveryEntry = pc::FileAttr::kHidden | pc::FileAttr::kSystem | pc::FileAttr::kDirectory;
constexpr size_t kMaxPath = 79;
}  // namespace

// Pre: `dir` exists. Directories are walked one after another from a list
// rather than by recursion, so a deep tree costs no stack.
bool WalkBranch(std::string_view start, const WalkVisitor& visitor) {
  std::vector<std::string> pending{std::string(start)};
  while (!pending.empty()) {
    std::string dir = std::move(pending.back());
    pending.pop_back();
    if (visitor.directory && !visitor.directory(dir)) return false;
    std::vector<std::string> below;
    pc::SearchRec rec;
    for (uint16_t e = pc::FindFirst(kit::AddBackslash(dir) + "*.*", kEveryEntry, rec); e == 0; e = pc::FindNext(rec)) {
      if (rec.name == "." || rec.name == "..") continue;
      if (rec.attr & pc::FileAttr::kDirectory) {
        std::string sub = kit::AddBackslash(dir) + rec.name;
        // A path DOS could not name is left out rather than cut.
        if (sub.size() <= kMaxPath) below.push_back(std::move(sub));
        continue;
      }
      if (visitor.file && !visitor.file(dir, rec)) {
        pc::FindClose(rec);
        return false;
      }
    }
    // In name order as the search gave them.
    for (auto it = below.rbegin(); it != below.rend(); ++it) pending.push_back(std::move(*it));
  }
  return true;
}

bool NoEscape() {
  while (kit::KeyOrButtonPressed()) {
    const uint16_t key = kit::ReadKeyOrButton();
    if (key == kit::key::kEsc) return false;
    if (kit::key::IsMouseCode(key)) kit::WaitForButtonRelease();
  }
  return true;
}

}  // namespace kvn::ovr
