// The directory tree of one drive: read from the disk in one depth-first pass
// into a buffer of 19-byte entries on the PC's heap, drawn as an indented
// tree with branch lines or as one full path per line, each directory with
// the total of its own files' sizes in a right-hand column.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/short_string.h"
#include "pc/machine/memory.h"

namespace kvn {

#pragma pack(push, 1)
struct TreeEntry {
  uint8_t flag;          // the tree component's state byte; moves with the entry
  uint8_t level;         // 0 for the root, parent's level + 1 below
  uint32_t sizeTotal;    // the directory's own files, when totals are kept
  ShortString<12> name;  // the directory name; for the root "C:\"
};
#pragma pack(pop)
static_assert(sizeof(TreeEntry) == 19);
static_assert(offsetof(TreeEntry, flag) == 0 && offsetof(TreeEntry, level) == 1 &&
              offsetof(TreeEntry, sizeTotal) == 2 && offsetof(TreeEntry, name) == 6);

// clang-format off
// TreeOptions bits              bit       meaning when set
constexpr uint16_t kTreeUpperCase     = 0x0001;  // names stored in upper case
constexpr uint16_t kTreeSelectCurrent = 0x0002;  // a read selects DOS's current directory
constexpr uint16_t kTreeTotals        = 0x0004;  // keep and show file-size totals
constexpr uint16_t kTreeFlagCurrent   = 0x0010;  // that entry gets flag 1
constexpr uint16_t kTreeFullPaths     = 0x4000;  // full-path lines, else branch lines
constexpr uint16_t kTreeReadDue       = 0x8000;  // read the drive at the next update
// clang-format on

constexpr uint16_t kMaxTreeBufferBytes = 65521;  // FFF1h
constexpr uint16_t kInvalidDriveError = 20015;

// A directory's total stops here: its files hold at least this many bytes.
constexpr uint32_t kTreeTotalCap = 0xFFFFFFFF;
// A total as the totals column shows it, right-aligned in 8 columns: the
// bytes up to 99,999,999, beyond that in K, and a total at the cap as
// "≥4095M", at least that much.
std::string TreeTotalText(uint32_t total);

// TreeLine kinds.
constexpr uint8_t kLineWhole = 0, kLineName = 1, kLineFlag = 2;

class DirTree {
 public:
  DirTree() = default;
  virtual ~DirTree();
  DirTree(const DirTree&) = delete;
  DirTree& operator=(const DirTree&) = delete;

  // Takes the buffer: more than 65521 bytes are cut to 65521, then to the
  // heap's largest free block. Returns 0, or 8 (not enough memory) when no
  // buffer of at least one entry can be had; the tree then stays unusable.
  uint16_t Build(int32_t bufferBytes);

  void SetTreeDrive(char letter);
  void AddTreeOptions(uint16_t bits);  // the low eight bits only
  void RequestRead() { treeOptions_ |= kTreeReadDue; }
  // Reads the drive when a read is due; an empty tree is reported through
  // the error routine ("Invalid drive", 20015), which may ask for a retry.
  void Update();

  // Called when the drive cannot be read; true asks for another read.
  using ErrorRoutine = std::function<bool(uint16_t code, std::string_view text)>;
  void SetErrorRoutine(ErrorRoutine routine) { errorRoutine_ = std::move(routine); }

  virtual void ReadTree();
  virtual void ScanDirectory(uint8_t level, std::string_view path);

  // Full path of entry `index` (1-based), at most 79 characters; empty for
  // 0, for an index past the end and for an empty tree.
  std::string EntryPath(uint16_t index) const;
  std::string CurrentPath() const { return EntryPath(selected_); }

  void UseBranchLines() { treeOptions_ &= uint16_t(~kTreeFullPaths); }
  void UseFullPathLines() { treeOptions_ |= kTreeFullPaths; }
  // The line the list draws for an entry, and its flag byte.
  std::string TreeLine(uint16_t index, uint8_t kind, uint8_t& flag) const;

  uint16_t TreeOptions() const { return treeOptions_; }
  // The widest line text of the last read in the line format in use
  // (without the totals column); both formats are measured as the tree is
  // read, so a switch of format keeps the totals beside the lines.
  uint8_t TextWidth() const { return (treeOptions_ & kTreeFullPaths) ? fullWidth_ : branchWidth_; }
  uint16_t BufferBytes() const { return bufferBytes_; }
  uint16_t Capacity() const { return capacity_; }
  uint16_t EntryCount() const { return entryCount_; }
  // True when the last read found more directories than the buffer holds.
  bool Full() const { return full_; }
  char TreeDrive() const { return treeDrive_; }
  // Width of a list item: the text, a blank either side, the totals column;
  // never less than a pick list's narrowest item.
  int ItemWidth() const;

  // Entry `index`, 1 to Capacity (clamped).
  TreeEntry& Entry(uint16_t index);
  const TreeEntry& Entry(uint16_t index) const;

  // Adds up again the sizes of the files of entry `index`'s directory, for
  // when files changed there without a read of the whole drive.
  void RecountTotal(uint16_t index);

  // The entry under the bar (0 when there are none).
  uint16_t Selected() const { return selected_; }
  void Select(uint16_t index);

  // Line-drawing characters: has subdirectories, an ancestor continues,
  // more siblings follow, horizontal, last sibling.
  static constexpr char kTreeChars[5] = {'\xC2', '\xB3', '\xC3', '\xC4', '\xC0'};

 protected:
  TreeEntry* Entries() const;
  // True when, scanning from entry index + 1 on, the first entry with a
  // level of at most `level` has exactly that level.
  bool LaterSibling(uint16_t index, uint8_t level) const;
  void SelectCurrentDirectory();

  uint16_t treeOptions_ = kTreeSelectCurrent;
  uint8_t branchWidth_ = 5, fullWidth_ = 5;
  uint16_t entryCount_ = 0;

 private:
  void AddFileSize(uint16_t parent, uint32_t size);
  std::string CaseName(std::string_view name) const;

  pc::FarPtr buffer_{};
  uint16_t bufferBytes_ = 0;
  uint16_t capacity_ = 0;
  char treeDrive_ = 'C';
  uint16_t selected_ = 0;
  bool updating_ = false;
  bool full_ = false;
  ErrorRoutine errorRoutine_;
};

}  // namespace kvn
