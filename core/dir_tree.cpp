/*
 * Reads the directories of one drive into a buffer on the PC's heap and turns the entries back
 * into paths and drawn lines. Build takes the buffer and resets the options, so drive, options and
 * read requests come after it; Update then runs ReadTree, which writes the root and has
 * ScanDirectory recurse below it. No entry points to its parent: its whole subtree follows it
 * directly, and EntryPath, LaterSibling and SelectCurrentDirectory work out ancestors and siblings
 * from that order and the levels. Indexes passed between methods count from 1, and 0 stands for no
 * entry.
 */
#include "core/dir_tree.h"

#include <algorithm>
#include <vector>

#include "kit/paths.h"
#include "kit/pick_list.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/dos/attr.h"
#include "pc/dos/dirs.h"
#include "pc/dos/find.h"

namespace kvn {
namespace {

constexpr size_t kMaxPath = 79;
constexpr int kMarkColumn = 24;
constexpr uint8_t kMarkAttr = 0x0F;

std::string Cut(std::string text, size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

// ScanDirectory changes the mark around each FindNext, so it moves while the disk is read; a
// search that finds nothing draws none.
void ProgressMark(uint8_t ch) { kit::FillCells(kit::ScreenHeight(), kMarkColumn, 1, ch, kMarkAttr); }

}  // namespace

DirTree::~DirTree() {
  if (!buffer_.IsNull()) pc::FreeMem(buffer_, bufferBytes_);
}

uint16_t DirTree::Build(int32_t bufferBytes) {
  if (!buffer_.IsNull()) {
    pc::FreeMem(buffer_, bufferBytes_);
    // Cleared at once, so that a failed build below does not leave the destructor a block already
    // given back.
    buffer_ = {};
  }
  entryCount_ = 0;
  selected_ = 0;
  uint32_t bytes = bufferBytes > 0 ? uint32_t(bufferBytes) : 0;
  // The limit keeps the size within the 16 bits of bufferBytes_ and allows 65521 / 19 = 3448
  // entries at most.
  bytes = std::min<uint32_t>(bytes, kMaxTreeBufferBytes);
  bytes = std::min<uint32_t>(bytes, pc::MaxAvail());
  // Less than one entry could not even hold the root.
  if (bytes < sizeof(TreeEntry)) {
    bufferBytes_ = capacity_ = 0;
    return 8;
  }
  buffer_ = pc::GetMem(bytes);
  if (buffer_.IsNull()) {
    bufferBytes_ = capacity_ = 0;
    return 8;
  }
  bufferBytes_ = uint16_t(bytes);
  capacity_ = uint16_t(bytes / sizeof(TreeEntry));
  treeDrive_ = char('A' + pc::GetCurrentDrive());
  // Drops every option set before, a pending read included. A later SetTreeDrive asks for a read
  // only if its letter differs from the current drive's.
  treeOptions_ = kTreeSelectCurrent;
  branchWidth_ = fullWidth_ = 5;
  return 0;
}

TreeEntry* DirTree::Entries() const {
  return buffer_.IsNull() ? nullptr : reinterpret_cast<TreeEntry*>(pc::Mem(buffer_));
}

TreeEntry& DirTree::Entry(uint16_t index) {
  // A tree without its buffer answers with a blank entry of its own rather
  // than reaching outside.
  static TreeEntry none;
  if (!Entries()) return none = TreeEntry{};
  // Held to the capacity, not to entryCount_: an index between the two gives a slot the last read
  // did not fill.
  index = std::clamp<uint16_t>(index, 1, capacity_);
  return Entries()[index - 1];
}

const TreeEntry& DirTree::Entry(uint16_t index) const { return const_cast<DirTree*>(this)->Entry(index); }

void DirTree::SetTreeDrive(char letter) {
  letter = kit::UpCase(letter);
  if (letter != treeDrive_) {
    treeDrive_ = letter;
    treeOptions_ |= kTreeReadDue;
  }
}

void DirTree::AddTreeOptions(uint16_t bits) { treeOptions_ |= uint16_t(bits & 0x00FF); }

void DirTree::Select(uint16_t index) {
  selected_ = (index >= 1 && index <= entryCount_) ? index : (entryCount_ ? 1 : 0);
}

int DirTree::ItemWidth() const {
  int width = 1 + TextWidth() + 1 + ((treeOptions_ & kTreeTotals) ? 9 : 0);
  return std::max(width, kit::PickList::kMinItemWidth);
}

std::string DirTree::CaseName(std::string_view name) const {
  return (treeOptions_ & kTreeUpperCase) ? kit::UpperCase(name) : kit::LowerCase(name);
}

// ReadTree clears kTreeReadDue only when the drive was ready, so after giving up, the next Update
// tries and reports again. updating_ keeps an error routine that calls Update from starting a read
// inside this one.
void DirTree::Update() {
  if (!(treeOptions_ & kTreeReadDue) || updating_ || !Entries()) return;
  updating_ = true;
  for (;;) {
    ReadTree();
    if (entryCount_ > 0) break;
    selected_ = 0;
    if (!errorRoutine_ || !errorRoutine_(kInvalidDriveError, "Invalid drive")) break;
  }
  if (entryCount_ > 0) {
    selected_ = 1;
    if (treeOptions_ & kTreeSelectCurrent) SelectCurrentDirectory();
  }
  updating_ = false;
}

void DirTree::ReadTree() {
  entryCount_ = 0;
  full_ = false;
  if (!Entries()) return;
  if (!pc::DriveReady(treeDrive_)) return;
  TreeEntry& root = Entries()[0];
  root = TreeEntry{};
  root.name.Set(CaseName(std::string(1, treeDrive_)) + ":\\");
  entryCount_ = 1;
  branchWidth_ = fullWidth_ = 5;
  ScanDirectory(1, root.name.View());
  treeOptions_ &= uint16_t(~kTreeReadDue);
}

void DirTree::AddFileSize(uint16_t parent, uint32_t size) {
  // Added in 64 bits, so the sum cannot wrap before it is compared: 3 GB + 3 GB is 6,442,450,944
  // and becomes the cap.
  const uint64_t total = uint64_t(Entries()[parent - 1].sizeTotal) + size;
  // Totals stop at the cap: a large folder never shows a small wrong sum.
  Entries()[parent - 1].sizeTotal = uint32_t(std::min<uint64_t>(total, kTreeTotalCap));
}

void DirTree::RecountTotal(uint16_t index) {
  if (!(treeOptions_ & kTreeTotals) || index == 0 || index > entryCount_ || !Entries()) return;
  Entries()[index - 1].sizeTotal = 0;
  pc::SearchRec rec;
  const std::string dir = Cut(kit::AddBackslash(EntryPath(index)), kMaxPath);
  for (uint16_t error = pc::FindFirst(dir + "*.*", pc::FileAttr::kDirectory, rec, pc::SearchNeeds::TreeTotals);
       error == 0; error = pc::FindNext(rec))
    if (!pc::FileAttr(rec.attr).Directory()) AddFileSize(index, rec.size);
}

void DirTree::ScanDirectory(uint8_t level, std::string_view pathIn) {
  std::string path = Cut(std::string(pathIn), kMaxPath);
  // The caller has just appended the directory to scan, so the last entry is the parent. Its index
  // is kept because entryCount_ grows in the recursion, and files met after a subdirectory still
  // belong here.
  const uint16_t parent = entryCount_;
  std::string dir = Cut(kit::AddBackslash(path), kMaxPath);
  pc::SearchRec rec;
  // Only what the lines show is asked of the host: the subdirectories, and
  // the files' sizes when the totals are kept.
  const pc::SearchNeeds needs =
      (treeOptions_ & kTreeTotals) ? pc::SearchNeeds::TreeTotals : pc::SearchNeeds::DirectoryNames;
  uint16_t error = pc::FindFirst(dir + "*.*", pc::FileAttr::kDirectory, rec, needs);
  while (error == 0) {
    pc::FileAttr attr(rec.attr);
    if (!attr.Directory()) {
      if (treeOptions_ & kTreeTotals) AddFileSize(parent, rec.size);
    } else if (!rec.name.empty() && rec.name[0] != '.') {
      if (entryCount_ >= capacity_) {
        // Full: the rest of this directory is left out, and every enclosing
        // search stops the same way at its next directory.
        full_ = true;
        // The search is left before FindNext has reported its end, so it is closed here.
        pc::FindClose(rec);
        return;
      }
      ++entryCount_;
      TreeEntry& entry = Entries()[entryCount_ - 1];
      entry = TreeEntry{};
      entry.level = level;
      entry.name.Set(CaseName(Cut(rec.name, 12)));
      std::string child = dir + entry.name.Get();
      // Two columns for each level and two more before the name, as TreeLine draws them: UTIL at
      // level 2 takes 4 + 4 + 2 = 10.
      const size_t branch = entry.name.Length() + 2u * level + 2u;
      branchWidth_ = uint8_t(std::clamp<size_t>(branch, branchWidth_, 255));
      fullWidth_ = uint8_t(std::clamp<size_t>(std::min(child.size(), kMaxPath), fullWidth_, 255));
      ScanDirectory(uint8_t(level + 1), child);
    }
    ProgressMark(0xDB);
    error = pc::FindNext(rec);
    ProgressMark(0xFE);
  }
}

std::string DirTree::EntryPath(uint16_t index) const {
  if (index == 0 || index > entryCount_ || !Entries()) return {};
  const TreeEntry* entries = Entries();
  std::string result = entries[index - 1].name.Get();
  int level = entries[index - 1].level;
  int at = index - 1;
  // The nearest earlier entry one level up is the parent. With C:\, DOS, BIN, UTIL at levels 0, 1,
  // 2, 2, UTIL steps back over BIN to DOS, then to the root, giving C:\DOS\UTIL.
  while (level > 0) {
    --level;
    while (at > 0 && entries[at].level != level) --at;
    if (entries[at].level != level) break;  // a damaged order: no parent
    result = kit::AddBackslash(entries[at].name.View()) + result;
  }
  return Cut(std::move(result), kMaxPath);
}

void DirTree::SelectCurrentDirectory() {
  std::string current;
  uint8_t driveNumber = uint8_t(treeDrive_ - 'A' + 1);
  if (pc::GetCurrentDir(driveNumber, current) != 0) return;
  current = Cut(kit::UpperCase(current), kMaxPath);
  // The paths are built level by level in one pass instead of walking back
  // from every entry; they are the same texts EntryPath gives.
  std::vector<std::string> byLevel;
  const TreeEntry* entries = Entries();
  for (uint16_t i = 1; i <= entryCount_; ++i) {
    const TreeEntry& e = entries[i - 1];
    // Cutting the list to this level drops paths of finished branches and leaves the parent's path
    // just before the new one.
    byLevel.resize(size_t(e.level) + 1);
    byLevel[e.level] = e.level == 0 ? e.name.Get() : kit::AddBackslash(byLevel[e.level - 1]) + e.name.Get();
    // Compared in upper case because the tree may hold lower-case names. Without a match the root,
    // chosen by Update, stays selected.
    if (Cut(kit::UpperCase(byLevel[e.level]), kMaxPath) == current) {
      selected_ = i;
      if (treeOptions_ & kTreeFlagCurrent) Entries()[i - 1].flag = 1;
      return;
    }
  }
}

bool DirTree::LaterSibling(uint16_t index, uint8_t level) const {
  const TreeEntry* entries = Entries();
  for (uint32_t i = uint32_t(index) + 1; i <= entryCount_; ++i) {
    uint8_t l = entries[i - 1].level;
    if (l <= level) return l == level;
  }
  return false;
}

std::string DirTree::TreeLine(uint16_t index, uint8_t kind, uint8_t& flag) const {
  flag = 0;
  if (index == 0 || index > entryCount_ || !Entries()) return {};
  const TreeEntry& e = Entries()[index - 1];
  flag = e.flag;
  if (kind == kLineFlag) return {};
  std::string text;
  if (treeOptions_ & kTreeFullPaths) {
    text = EntryPath(index);
  } else {
    if (kind == kLineName) return e.name.Get();
    const int level = e.level;
    const int next = index < entryCount_ ? Entries()[index].level : -1;
    // One pair of columns for each ancestor below the root, with a line where that ancestor has a
    // later sibling. For BIN in DOS, with UTIL and then WORK after it, level 1 draws a line
    // because WORK follows DOS.
    for (int i = 1; i <= level - 1; ++i) {
      text += LaterSibling(index, uint8_t(i)) ? kTreeChars[1] : ' ';
      text += ' ';
    }
    if (level > 0) {
      text += (next >= level && LaterSibling(index, uint8_t(level))) ? kTreeChars[2] : kTreeChars[4];
      text += kTreeChars[3];
    }
    // A first child stands directly after its parent, so the next entry's level tells whether
    // there are subdirectories.
    text += next > level ? kTreeChars[0] : kTreeChars[3];
    text += kTreeChars[3];
    text += e.name.Get();
  }
  if (treeOptions_ & kTreeTotals) {
    text = kit::PadRight(text, size_t(TextWidth()) + 1);
    text += TreeTotalText(e.sizeTotal);
  }
  return text;
}

std::string TreeTotalText(uint32_t total) {
  constexpr uint32_t kMostBytes = 99'999'999;
  constexpr char kAtLeast = '\xF2';  // ≥
  if (total == kTreeTotalCap) return std::string("  ") + kAtLeast + "4095M";
  if (total <= kMostBytes) return kit::PadLeft(kit::NumberText(total), 8);
  // The division rounds down: 100,000,000 gives 97656K, and the largest total below the cap gives
  // 4194303K, exactly 8 characters.
  return kit::PadLeft(kit::NumberText(total / 1024) + "K", 8);
}

}  // namespace kvn
