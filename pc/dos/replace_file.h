// Putting a finished file in the place of another in one step. DOS rename
// never overwrites; a copy that replaces a file needs the old one to stay
// whole until the new one is complete, so the switch is one host rename
// (or one exchange of the two files), never a delete and then a rename.
// Both take host names as well as 8.3 names (long_names.h, HostNameOf); a
// new target is made under its host name exactly as given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/dos/file_identity.h"

namespace pc {

// Stands for "no file was there" in ReplaceHow::agreed.
constexpr HostFileId kNoHostFile{};

struct ReplaceHow {
  // Unset: whatever file stands under the target is replaced. Set: only the
  // file the name stood for when the user was asked or shown it (kNoHostFile:
  // none); any other file there is not touched and the result is 34
  // (changed since it was listed), the source staying as it was. A file
  // that went away meanwhile is no file to refuse: the new one is put there.
  // With `exactTarget` and kNoHostFile the target is not looked at first:
  // the rename makes only a new name, and anything that took it meanwhile,
  // a directory too, is 34.
  std::optional<HostFileId> agreed;
  // When the new file's data reaches the disk before it takes the name:
  // always; only where it replaces a file (a new name loses nothing when the
  // machine stops); never (the caller has seen to it, or it is no new data).
  enum class Sync : uint8_t { Always, WhenReplacing, Never } sync = Sync::Always;
  // Where the old file goes instead of away: a DOS name in the target's
  // directory (NAME.BAK), over any file of that name. `oldNotKept`, when
  // given, gets 0, or the DOS error that kept the old file from it (it is
  // then gone; the new file is in place all the same).
  std::string keepOldAs;
  uint16_t* oldNotKept = nullptr;
  // The target and `keepOldAs` are host names exactly as they stand, as the
  // long services make names (long_names.h): B.TXT is that host name, never
  // the file b.txt the 8.3 view shows as B.TXT.
  bool exactTarget = false;
  // A source under a name that is not a temporary file's (a move) keeps its
  // name until the new file is in place (where the host makes no second
  // links, the old file stands under it for that moment):
  // `sourceNotRemoved`, when given, gets 0, or the DOS error that kept the
  // source's name from going (it then holds the new file as well, or the
  // old one where the host makes no second links).
  uint16_t* sourceNotRemoved = nullptr;
};

// Renames the file `source` to `target` on the same drive, replacing
// `target` when it exists. At every instant a whole file stands under the
// target's name, the old or the new one, and the name keeps its host
// spelling (its case). The file in place keeps the host permissions the old
// one had beyond what DOS sees (the owner's write bit follows `source`'s
// read-only attribute). Errors: 2 (no source), 3, 5 (source not a file,
// target a directory, read-only or open, a device name), 17 (another drive
// or another host file system), 19, 29 (the disk failed the sync or the
// switch), 34 (another file than the agreed one stands under the target).
uint16_t ReplaceFile(std::string_view source, std::string_view target, const ReplaceHow& how = {});

// Gives the file `file` the host permissions of the file `model` beyond what
// DOS sees, as ReplaceFile does: a new file that is to take an old one's
// place is then no more readable by others than the old one was. The
// owner's write bit stays `file`'s own (its read-only attribute). Errors:
// 2, 3, 5 (not files).
uint16_t TakeHostPermissions(std::string_view model, std::string_view file);
// The same for two open files, by what their opens saw (no look at the
// host but the change itself): for a copy, whose source's state before and
// after tells a change of its permissions meanwhile. Errors: 6, 5 (a device).
uint16_t TakeHostPermissions(uint16_t modelHandle, uint16_t fileHandle);

// The entry of `name` in its directory reaches the disk (a move deletes its
// source only once its copy will be found after a power cut). Errors: 2, 3,
// 29.
uint16_t CommitName(std::string_view name);

// Everything written to the host file system that holds `name` reaches the
// disk: one call for a whole batch of new files before they take the old
// ones' places. Errors: 3, 29.
uint16_t CommitFileSystem(std::string_view name);

// Removes `name` only while it is a temporary file this program made with
// CreateTempFile and still owns (not one that has taken its place since, nor
// another's). True when it is gone.
bool DiscardTempFile(std::string_view name);

}  // namespace pc
