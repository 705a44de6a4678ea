// The directory list: a pick list of the drives, directories and files of
// one path and mask, read into an entry buffer on the PC's heap of a byte
// size the caller chooses, 22 bytes an entry. Enter on a directory moves
// into it, on a drive onto that drive; Enter on a file ends Process with 3.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kit/pick_list.h"
#include "pc/dos/attr.h"
#include "pc/machine/memory.h"

namespace kit {

#pragma pack(push, 1)
struct DirEntry {
  static constexpr size_t kMaxName = 12;
  // The attribute a drive entry carries (no file or directory has it).
  static constexpr uint8_t kDriveAttr = 0xF0;

  pc::FileAttr attr;  // 00h
  // 01h packed DOS date and time (pc::DosStamp): a plain number, since a
  // packed record holds it one byte past a boundary of four.
  uint32_t time;
  uint32_t size;        // 05h
  uint8_t nameLength;   // 09h
  char name[kMaxName];  // 0Ah

  std::string Name() const;
  // Cut to 12 characters.
  void SetName(std::string_view text);
  bool IsDrive() const { return attr.bits == kDriveAttr; }
  bool IsDirectory() const { return !IsDrive() && attr.Directory(); }
};
#pragma pack(pop)
static_assert(sizeof(DirEntry) == 22);
static_assert(offsetof(DirEntry, attr) == 0 && offsetof(DirEntry, time) == 1 && offsetof(DirEntry, size) == 5 &&
              offsetof(DirEntry, nameLength) == 9 && offsetof(DirEntry, name) == 10);

enum class DirSort : uint8_t {
  None,                   // drives, then the entries as DOS returns them
  DrivesDirsFilesByName,  // drives, directories, files; each group by name (byte order)
};

class DirList : public PickList {
 public:
  // Fills the line drawn for an entry; isDirLike 1 draws it in the other colour.
  using LineFormat = std::function<void(const DirEntry& entry, uint8_t& isDirLike, std::string& text)>;
  // True leaves the entry out of the list.
  using Filter = std::function<bool(const DirEntry& entry)>;

  DirList();
  ~DirList() override;

  // Takes a buffer of `bufferBytes` (at most 65535) from the PC's heap.
  // Returns 0, or 8 when it cannot be had (the list then holds nothing).
  uint16_t Init(const CellRect& frame, const ColorSet& colors, uint16_t windowOptions, uint32_t bufferBytes,
                Arrangement arrangement = Arrangement::MultiColumn, int itemWidth = 12);
  uint32_t BufferBytes() const { return bufferBytes_; }
  uint16_t Capacity() const { return capacity_; }

  // Path and mask ("C:\DOS\*.*") and the attribute mask of the search;
  // the list reads them the next time it processes (or on Read).
  void SetMask(std::string_view pathAndMask, uint8_t attrMask = pc::FileAttr::kAnyFile);
  const std::string& PathAndMask() const { return pathMask_; }
  // The directory listed ("C:\DOS", "C:\") and the mask ("*.*").
  std::string Directory() const;
  std::string Mask() const;

  void SetFilter(Filter filter) { filter_ = std::move(filter); }
  void SetLineFormat(LineFormat format, int width);
  void SetSort(DirSort sort) { sort_ = sort; }
  void SetShowDrives(bool on) { drives_ = on; }

  // Where a read goes when a directory fails its retry too and nothing else
  // was shown before ("C:\"); empty: nowhere, the retries go on.
  void SetFallback(std::string directory) { fallback_ = std::move(directory); }

  void RequestRead() { readDue_ = true; }
  bool ReadDue() const { return readDue_; }
  // Reads now. A failure goes through the error routine, which may ask for
  // a retry; after Enter, or when the retry fails too, the list goes back to
  // the directory it showed before (or the fallback); without a retry it
  // stays empty.
  bool Read();
  // True when the last read found more entries than the buffer holds.
  bool Truncated() const { return truncated_; }

  DirEntry Entry(uint16_t item) const;  // a zeroed entry out of range
  // Drive, path and name of an item, at most 79 characters: "C:\DOS\EDIT.COM",
  // "C:\DOS\UTIL" for a directory, "D:\" for a drive.
  std::string FullName(uint16_t item) const;
  std::string CurrentName() const { return FullName(Current()); }
  // Sums of the sizes of the marked and of all listed entries; they stop
  // at FFFFFFFFh.
  uint32_t MarkedTotal() const;
  uint32_t ListedTotal() const;
  // Takes an entry out of the list (a file that was moved or deleted).
  bool RemoveItem(uint16_t item);

 protected:
  uint8_t ItemString(uint16_t item, ItemPart part, std::string& text) override;
  bool Markable(uint16_t item) const override;
  void PreProcess() override;
  bool OnSelect() override;

 private:
  uint16_t ReadEntries(bool& sameDirectory);
  void Store(uint16_t item, const DirEntry& entry);
  bool Enter(std::string_view directory, std::string_view cameFrom);
  void ReleaseBuffer();

  pc::FarPtr buffer_{};
  uint32_t bufferBytes_ = 0;
  uint16_t capacity_ = 0;
  std::string pathMask_;
  std::string previous_;   // what the list showed before Enter took it elsewhere
  std::string listedDir_;  // the directory the entries are from
  std::string fallback_;
  uint8_t attrMask_ = pc::FileAttr::kAnyFile;
  Filter filter_;
  LineFormat format_;
  DirSort sort_ = DirSort::DrivesDirsFilesByName;
  bool drives_ = true;
  bool readDue_ = false;
  bool truncated_ = false;
};

}  // namespace kit
