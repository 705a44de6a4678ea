/*
 * Reads the drives and one directory into a packed entry buffer on the PC's heap and lets the user
 * move through them. SetMask only notes the path; PreProcess or a direct Read then fetches it.
 * ReadEntries collects everything in a vector first and replaces the shown entries only when the
 * search succeeded, while Read decides what follows a failure. OnSelect turns Enter on a drive or
 * directory into another read by way of Enter, which uses previous_ to come back when the new
 * place cannot be read. Items count from 1, the buffer from 0.
 */
#include "kit/dir_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/paths.h"
#include "kit/strings.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/find.h"
#include "pc/dos/paths.h"
#include "pc/dos/sizes.h"

namespace kit {

namespace {
constexpr size_t kMaxFullName = 79;

struct ErrorText {
  uint16_t code;
  const char* text;
};
// clang-format off
// DOS error               what the list says
constexpr ErrorText kErrorTexts[] = {
  {pc::kFileNotFound,     "File not found"},
  {pc::kPathNotFound,     "Path not found"},
  {pc::kAccessDenied,     "Access denied"},
  {pc::kNotEnoughMemory,  "Not enough memory"},
  {pc::kInvalidDrive,     "Invalid drive"},
  {pc::kDriveNotReady,    "Drive not ready"},
  {pc::kTooManyOpenFiles, "Too many open files"},
  {pc::kReadFault,        "Read fault"},
  {pc::kGeneralFailure,   "General failure"},
  {pc::kSharingViolation, "File in use"},
  {pc::kEntryChanged,     "Changed since it was listed"},
};
// clang-format on

std::string TextOfError(uint16_t code) {
  for (const ErrorText& e : kErrorTexts)
    if (e.code == code) return e.text;
  return "DOS error " + NumberText(code);
}

int GroupOf(const DirEntry& e) { return e.IsDrive() ? 0 : e.IsDirectory() ? 1 : 2; }
}  // namespace

std::string DirEntry::Name() const { return std::string(name, std::min<size_t>(nameLength, kMaxName)); }

// The name has no terminator when it fills all 12 bytes, so nameLength alone says where it ends.
void DirEntry::SetName(std::string_view text) {
  size_t n = std::min(text.size(), kMaxName);
  std::memset(name, 0, kMaxName);
  std::memcpy(name, text.data(), n);
  nameLength = uint8_t(n);
}

DirList::DirList() = default;
DirList::~DirList() { ReleaseBuffer(); }

void DirList::ReleaseBuffer() {
  // The heap takes a block back by pointer and size, so bufferBytes_ must be the very size GetMem
  // was asked for.
  if (!buffer_.IsNull()) pc::FreeMem(buffer_, bufferBytes_);
  buffer_ = {};
  bufferBytes_ = 0;
  capacity_ = 0;
}

uint16_t DirList::Init(const CellRect& frame, const ColorSet& colors, uint16_t windowOptions, uint32_t bufferBytes,
                       Arrangement arrangement, int itemWidth) {
  PickList::Init(frame, colors, windowOptions, itemWidth, 0, {}, arrangement);
  ReleaseBuffer();
  bufferBytes = std::min<uint32_t>(bufferBytes, 0xFFFF);
  if (bufferBytes < sizeof(DirEntry)) return pc::kNotEnoughMemory;
  buffer_ = pc::GetMem(bufferBytes);
  if (buffer_.IsNull()) return pc::kNotEnoughMemory;
  bufferBytes_ = bufferBytes;
  // Bytes short of a whole entry stay unused: 30913 / 22 gives 1405 entries and 3 bytes over.
  capacity_ = uint16_t(bufferBytes / sizeof(DirEntry));
  return 0;
}

void DirList::SetMask(std::string_view pathAndMask, uint8_t attrMask) {
  std::string full;
  // A path that cannot be expanded is kept in capitals as it was given.
  pathMask_ = pc::FullDosPath(pathAndMask, full) == 0 ? full : UpperCase(pathAndMask);
  if (pathMask_.size() > kMaxFullName) pathMask_.resize(kMaxFullName);
  attrMask_ = attrMask;
  // Otherwise a failed read of the new path could go back to a place left over from Enter.
  previous_.clear();
  readDue_ = true;
}

std::string DirList::Directory() const { return DirPart(pathMask_); }

std::string DirList::Mask() const {
  std::string mask = FilePart(pathMask_);
  return mask.empty() ? "*.*" : mask;
}

void DirList::SetLineFormat(LineFormat format, int width) {
  format_ = std::move(format);
  SetItemWidth(width);
}

DirEntry DirList::Entry(uint16_t item) const {
  DirEntry e{};
  if (item >= 1 && item <= ItemCount() && !buffer_.IsNull())
    std::memcpy(&e, pc::Mem(buffer_) + size_t(item - 1) * sizeof(DirEntry), sizeof(DirEntry));
  return e;
}

// Pre: item is from 1 to capacity_. ReadEntries keeps to it by collecting no more than capacity_
// entries.
void DirList::Store(uint16_t item, const DirEntry& entry) {
  std::memcpy(pc::Mem(buffer_) + size_t(item - 1) * sizeof(DirEntry), &entry, sizeof(DirEntry));
}

void DirList::PreProcess() {
  if (readDue_) Read();
}

// Loops until a read succeeds or the user declines a retry. Each round takes its path from
// pathMask_, so going back means changing pathMask_ and going round again.
bool DirList::Read() {
  readDue_ = false;
  std::string failedOnce;
  for (;;) {
    bool same = false;
    uint16_t error = ReadEntries(same);
    if (error == 0) return true;
    bool retry = ReportError(error, TextOfError(error));
    // Takes precedence over the user's answer: after Enter the list goes back whether or not a
    // retry was asked for. previous_ is cleared first, so if the old place fails too, the ordinary
    // retry rules apply.
    if (!previous_.empty()) {
      // Enter led somewhere that cannot be read: back to what was shown.
      pathMask_ = previous_;
      previous_.clear();
      continue;
    }
    if (!retry) {
      ClearMarks();
      SetItemCount(0);
      // With no directory listed, the next good read counts as a new one and starts with the bar
      // on item 1.
      listedDir_.clear();
      return false;
    }
    // A directory that failed its retry as well (one that can be seen but
    // not opened) would fail for ever: back to what was shown, else to the
    // fallback, so a retry is never the only way on.
    const std::string dir = Directory();
    // The first failure with a retry only records the path here; the same path failing again goes
    // back. With neither a listed directory nor a fallback that differs from this one, the retries
    // go on.
    if (pathMask_ == failedOnce) {
      const std::string& back = !listedDir_.empty() && listedDir_ != dir ? listedDir_ : fallback_;
      if (!back.empty() && back != dir) {
        pathMask_ = CutTo(AddBackslash(back) + Mask(), kMaxFullName);
        failedOnce.clear();
        continue;
      }
    }
    failedOnce = pathMask_;
  }
}

// Pre: pathMask_ holds the path and mask. Collects everything first, so a
// search that fails leaves the entries of the last read as they were.
uint16_t DirList::ReadEntries(bool& sameDirectory) {
  if (buffer_.IsNull()) return pc::kNotEnoughMemory;
  // The list's own search must not leave its end-of-search code pending
  // for whoever reads the pending error next.
  uint16_t pendingBefore = pc::DosError();
  std::vector<DirEntry> found;
  bool truncated = false;
  auto add = [&](const DirEntry& e) {
    // True means carry on, so an entry filtered out takes no room and does not end the search.
    // Only an entry that passes the filter and finds the buffer full sets truncated; a directory
    // that fits exactly does not.
    if (filter_ && filter_(e)) return true;
    if (found.size() >= capacity_) {
      truncated = true;
      return false;
    }
    found.push_back(e);
    return true;
  };
  if (drives_) {
    for (uint8_t drive = 1; drive <= 26; ++drive) {
      std::string cwd;
      // A drive whose current directory cannot be had is left out of the list.
      if (pc::GetCurrentDir(drive, cwd) != 0) continue;
      DirEntry e{};
      e.attr = pc::FileAttr(DirEntry::kDriveAttr);
      e.time = 0;
      e.SetName(std::string(1, char('A' + drive - 1)));
      if (!add(e)) break;
    }
  }
  pc::SearchRec rec;
  uint16_t error = pc::FindFirst(pathMask_, attrMask_, rec);
  // An empty result is not a failure: both codes just mean that nothing matched.
  if (error != 0 && error != pc::kNoMoreFiles && error != pc::kFileNotFound) {
    pc::SetDosError(pendingBefore);
    return error;
  }
  while (error == 0) {
    DirEntry e{};
    e.attr = pc::FileAttr(rec.attr);
    e.time = rec.time;
    e.size = rec.size;
    e.SetName(rec.name);
    if (!add(e)) {
      // The search ends early here and has to be closed. error is still 0, so the check after the
      // loop takes the cut list as a good read.
      pc::FindClose(rec);
      break;
    }
    error = pc::FindNext(rec);
  }
  pc::SetDosError(pendingBefore);
  // A search the disk cut short found a part of the directory: a failed
  // read, as when it cannot begin, and not a shorter list shown as whole.
  if (error != 0 && error != pc::kNoMoreFiles && error != pc::kFileNotFound) return error;

  if (sort_ == DirSort::DrivesDirsFilesByName) {
    std::stable_sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) {
      int ga = GroupOf(a), gb = GroupOf(b);
      return ga != gb ? ga < gb : a.Name() < b.Name();
    });
  }

  std::string dir = Directory();
  sameDirectory = dir == listedDir_;
  std::string currentName;
  std::vector<std::string> markedNames;
  if (sameDirectory) {
    // The names have to be taken now, since Store below overwrites the entries they come from.
    currentName = Entry(Current()).Name();
    for (uint16_t i = 1; i <= ItemCount(); ++i)
      if (Marked(i)) markedNames.push_back(Entry(i).Name());
  }
  ClearMarks();
  SetItemCount(0);
  for (size_t i = 0; i < found.size(); ++i) Store(uint16_t(i + 1), found[i]);
  SetItemCount(uint16_t(found.size()));
  listedDir_ = dir;
  truncated_ = truncated;
  SetCurrent(1);
  // A re-read of the same directory keeps the bar and the marks on the
  // names that are still there.
  for (uint16_t i = 1; i <= ItemCount(); ++i) {
    // Matched by name because positions shift when files come or go: a bar on item 6 moves to 7
    // when a new file sorts in before it.
    std::string name = Entry(i).Name();
    if (sameDirectory && name == currentName) SetCurrent(i);
    if (std::find(markedNames.begin(), markedNames.end(), name) != markedNames.end()) SetMarked(i, true);
  }
  return 0;
}

bool DirList::Enter(std::string_view directory, std::string_view cameFrom) {
  std::string wanted = CutTo(AddBackslash(directory) + Mask(), kMaxFullName);
  // Set only for the length of this Read, so that a failure inside it returns here.
  previous_ = pathMask_;
  pathMask_ = wanted;
  Read();
  previous_.clear();
  // After a failure Read has put another path in pathMask_, so comparing it tells whether the move
  // worked.
  bool moved = pathMask_ == wanted;
  if (moved && !cameFrom.empty()) {
    for (uint16_t i = 1; i <= ItemCount(); ++i)
      if (Entry(i).Name() == cameFrom) SetCurrent(i);
  }
  Redraw();
  NotifyChange();
  return moved;
}

bool DirList::OnSelect() {
  DirEntry e = Entry(Current());
  if (e.IsDrive()) {
    char letter = e.name[0];
    std::string cwd;
    // 'A' is drive 1, so 'D' gives 4. Without a current directory the root is tried, and the read
    // reports what is wrong with the drive.
    if (pc::GetCurrentDir(uint8_t(letter - 'A' + 1), cwd) != 0) cwd = std::string(1, letter) + ":\\";
    Enter(cwd, "");
    return false;
  }
  if (!e.IsDirectory()) return true;
  std::string name = e.Name(), dir = Directory();
  if (name == ".") Enter(dir, "");
  else if (name == "..") Enter(DirPart(dir), FilePart(dir));
  else Enter(AddBackslash(dir) + name, "");
  return false;
}

std::string DirList::FullName(uint16_t item) const {
  if (item < 1 || item > ItemCount()) return {};
  DirEntry e = Entry(item);
  std::string dir = Directory();
  std::string name = e.Name();
  std::string full;
  if (e.IsDrive()) full = name + ":\\";
  else if (name == ".") full = dir;
  else if (name == "..") full = DirPart(dir);
  else full = AddBackslash(dir) + name;
  return CutTo(full, kMaxFullName);
}

uint32_t DirList::MarkedTotal() const {
  uint32_t total = 0;
  for (uint16_t i = 1; i <= ItemCount(); ++i)
    if (Marked(i)) total = pc::AddSaturating(total, Entry(i).size);
  return total;
}

uint32_t DirList::ListedTotal() const {
  uint32_t total = 0;
  for (uint16_t i = 1; i <= ItemCount(); ++i) total = pc::AddSaturating(total, Entry(i).size);
  return total;
}

bool DirList::RemoveItem(uint16_t item) {
  if (item < 1 || item > ItemCount()) return false;
  uint8_t* base = pc::Mem(buffer_);
  // Removing item 5 of 7 moves the 2 entries behind it, 44 bytes. This has to come before
  // DropItem, while ItemCount still counts the removed entry.
  size_t after = size_t(ItemCount() - item) * sizeof(DirEntry);
  std::memmove(base + size_t(item - 1) * sizeof(DirEntry), base + size_t(item) * sizeof(DirEntry), after);
  DropItem(item);
  Redraw();
  return true;
}

bool DirList::Markable(uint16_t item) const {
  DirEntry e = Entry(item);
  return !e.IsDrive() && !e.IsDirectory();
}

uint8_t DirList::ItemString(uint16_t item, ItemPart part, std::string& text) {
  DirEntry e = Entry(item);
  uint8_t isDirLike = (e.IsDrive() || e.IsDirectory()) ? 1 : 0;
  text.clear();
  if (part == ItemPart::Name) {
    text = e.IsDrive() ? e.Name() + ":" : e.Name();
  } else if (part == ItemPart::Line) {
    // The caller's format may change isDirLike, and the return value below takes the colour from
    // it.
    if (format_) format_(e, isDirLike, text);
    else text = e.IsDrive() ? e.Name() + ":" : e.IsDirectory() ? e.Name() + "\\" : e.Name();
  }
  return isDirLike ? itemflag::kAlternate : itemflag::kNormal;
}

}  // namespace kit
