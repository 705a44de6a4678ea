#include "ovr/file_transfer.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/ask_yes_no.h"
#include "common/bottom_rows.h"
#include "common/copy_file.h"
#include "common/file_info.h"
#include "kit/dos_services.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "ovr/rename_entry.h"
#include "pc/dos/attr.h"
#include "pc/dos/errors.h"
#include "pc/dos/file_identity.h"
#include "pc/dos/files.h"
#include "pc/dos/replace_file.h"
#include "pc/video/video.h"
#include "settings/config_block.h"

namespace kvn::ovr {

namespace {

constexpr size_t kMaxName = 79;
constexpr size_t kMessageWidth = 80;
constexpr uint8_t kSourceLineAttr = 0x0E;
constexpr uint8_t kDestLineAttr = 0x4F;
constexpr uint8_t kCopyingAttr = 0x0E;
constexpr uint8_t kToAttr = 0x0F;

// The bell, the file and the reason, a wait for a key or a button, the
// bottom rows blank again.
// A name too long for the row is shown by its last part.
void Failure(std::string_view name, std::string_view why) {
  pc::Bell();
  common::BlankBottomRows();
  std::string text = " " + std::string(name) + ": " + std::string(why) + " ";
  if (text.size() > kMessageWidth) text = " " + kit::FilePart(name) + ": " + std::string(why) + " ";
  common::ShowFailureAndWait(text);
  common::BlankBottomRows();
}

bool Ask(std::string_view question) {
  bool escaped = false;
  bool yes = common::AskYesNo(escaped, question);
  kit::FullScreenWindow();
  return yes;
}

// What the directory search says about one file.
struct FileFacts {
  bool found = false;
  uint8_t attr = 0;
  uint32_t time = 0;
  uint32_t size = 0;
  bool known = false;  // time and size could be read
  uint16_t error = 0;  // of reading the attributes: 2 for a name not there
};

// The time and size of a file found by Facts, through a handle of its own;
// 0, or the DOS error that kept them from being read.
uint16_t ReadTimeAndSize(std::string_view name, FileFacts& facts) {
  if (!facts.found || facts.known || (facts.attr & (pc::FileAttr::kDirectory | pc::FileAttr::kVolume))) return 0;
  const uint16_t pending = pc::PeekDosError();
  uint16_t h = 0;
  uint16_t error = pc::OpenFile(name, pc::kOpenRead, h);
  if (error == 0) {
    uint32_t end = 0;
    if ((error = pc::GetFileTime(h, facts.time)) == 0) error = pc::SeekFile(h, 0, pc::kSeekEnd, end);
    facts.known = error == 0;
    facts.size = end;
    pc::CloseFile(h);
  }
  pc::SetDosError(pending);
  return error;
}

// Looked up by name rather than searched for: a search of a directory the
// copy has just written to would read the whole directory again each time.
// The time and size only when asked for: most checks need the attributes
// alone.
FileFacts Facts(std::string_view name, bool timeAndSize = true) {
  FileFacts facts;
  if (name.empty() || kit::HasWildcards(name)) return facts;
  const uint16_t pending = pc::PeekDosError();
  uint8_t attr = 0;
  facts.error = pc::GetFileAttr(name, attr);
  if (facts.error == 0) {
    facts.found = true;
    facts.attr = attr;
  }
  pc::SetDosError(pending);
  if (timeAndSize) ReadTimeAndSize(name, facts);
  return facts;
}

// A character device (NUL, PRN, ...), whatever directory it is written in
// and with whatever extension.
bool IsDeviceName(std::string_view name) {
  const std::string base = kit::UpperCase(kit::NamePart(name));
  for (const char* device :
       {"NUL", "PRN", "CON", "AUX", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4", "CLOCK$", "EMMXXXX0"})
    if (base == device) return true;
  return false;
}

bool OneHostFile(std::string_view a, std::string_view b) {
  const uint16_t pending = pc::PeekDosError();
  pc::HostFileId first, second;
  bool same = pc::GetHostFileId(a, first) == 0 && pc::GetHostFileId(b, second) == 0 && first == second;
  pc::SetDosError(pending);
  return same;
}

bool OnOneHostFileSystem(std::string_view source, std::string_view dest) {
  pc::HostFileId a, b;
  const uint16_t pending = pc::PeekDosError();
  std::string destDir = kit::DirPart(dest);
  if (destDir.empty()) destDir = ".";
  bool same = pc::GetHostFileId(source, a) == 0 && pc::GetHostFileId(destDir, b) == 0 && a.device == b.device;
  pc::SetDosError(pending);
  return same;
}

enum class Ready { Go, Skip, Failed };

// What Prepare found, for the work after it while no question has let time
// pass since.
struct Prepared {
  bool clearedReadOnly = false;  // the destination's, on the user's word (it comes back if the work fails)
  bool waited = false;           // a question was asked: what was found may be old
  FileFacts source;
  bool destFound = false;
  // The destination as the user was shown it (or none): the only file the
  // work may replace.
  pc::HostFileId agreed = pc::kNoHostFile;
};

pc::HostFileId IdOf(std::string_view name, uint16_t* error = nullptr) {
  const uint16_t pending = pc::PeekDosError();
  pc::HostFileId id;
  uint16_t err = pc::GetHostFileId(name, id);
  if (err != 0) id = pc::kNoHostFile;
  if (error) *error = err;
  pc::SetDosError(pending);
  return id;
}

// The checks before a copy or move: the source a file, the destination a
// name that may become that file, the questions about an existing one.
Ready Prepare(std::string_view source, std::string_view dest, bool ask, Prepared& prepared) {
  bool& clearedReadOnly = prepared.clearedReadOnly;
  clearedReadOnly = false;
  FileFacts& from = prepared.source;
  from = Facts(source, false);
  if (!from.found) {
    const bool gone = from.error == pc::kFileNotFound || from.error == pc::kPathNotFound;
    Failure(source, gone ? "THE FILE IS NO LONGER THERE" : "CANNOT BE READ: " + DosErrorText(from.error));
    return Ready::Failed;
  }
  if (from.attr & pc::FileAttr::kDirectory) {
    Failure(source, "A DIRECTORY, NOT A FILE");
    return Ready::Failed;
  }
  if (dest.empty() || kit::HasWildcards(dest) || kit::FilePart(dest).empty()) {
    Failure(dest, "NOT A VALID DESTINATION NAME");
    return Ready::Failed;
  }
  const bool destDrive = dest.size() > 1 && dest[1] == ':';
  // The drive the source was just found on is there.
  const bool sourceDrive = source.size() > 1 && source[1] == ':' && kit::UpCase(source[0]) == kit::UpCase(dest[0]);
  if (destDrive && !sourceDrive && !kit::DriveValid(kit::UpCase(dest[0]))) {
    Failure(dest, "THE DRIVE DOES NOT EXIST");
    return Ready::Failed;
  }
  if (IsDeviceName(dest)) {
    Failure(dest, "NOT A FILE NAME");
    return Ready::Failed;
  }
  FileFacts to = Facts(dest, false);
  prepared.destFound = to.found;
  if (to.found) {
    // The file the user is shown is the only one that may be replaced.
    uint16_t error = 0;
    prepared.agreed = IdOf(dest, &error);
    if (error != 0) {
      Failure(dest, "THE DESTINATION CANNOT BE REACHED: " + DosErrorText(error));
      return Ready::Failed;
    }
  }
  if (!to.found) {
    if (to.error != pc::kFileNotFound) {
      Failure(dest, "THE DESTINATION CANNOT BE REACHED: " + DosErrorText(to.error));
      return Ready::Failed;
    }
    return Ready::Go;
  }
  if (OneHostFile(source, dest)) {
    Failure(source, "SOURCE AND DESTINATION ARE ONE FILE");
    return Ready::Failed;
  }
  if (to.attr & (pc::FileAttr::kDirectory | pc::FileAttr::kVolume)) {
    Failure(dest, "A DIRECTORY OF THAT NAME EXISTS");
    return Ready::Failed;
  }
  if (Config().SkipSameFiles != 0) {
    ReadTimeAndSize(source, from);
    ReadTimeAndSize(dest, to);
    if (from.known && to.known && to.size == from.size && to.time == from.time) return Ready::Skip;
  }
  const int h = kit::ScreenHeight();
  if (ask || (to.attr & pc::FileAttr::kReadOnly)) prepared.waited = true;
  if (ask) {
    kit::WriteAt(common::FileInfoLine(source, false), h - 1, 1, kSourceLineAttr);
    kit::WriteAt(common::FileInfoLine(dest, false) + " * ", h, 1, kDestLineAttr);
    bool yes = Ask(" * Overwrite file ? ");
    common::BlankBottomRows();
    if (!yes) return Ready::Skip;
  }
  if (to.attr & pc::FileAttr::kReadOnly) {
    kit::WriteAt(" " + kit::CutTo(dest, kMaxName) + " * ", h, 1, kDestLineAttr);
    bool yes = Ask(" * The destination is read-only. Replace it ? ");
    common::BlankBottomRows();
    if (!yes) return Ready::Skip;
    const uint16_t pending = pc::PeekDosError();
    uint16_t err = pc::SetFileAttr(dest, uint8_t(to.attr & ~pc::FileAttr::kReadOnly & 0x27));
    pc::SetDosError(pending);
    if (err != 0) {
      Failure(dest, "THE READ-ONLY FILE CANNOT BE CHANGED: " + DosErrorText(err));
      return Ready::Failed;
    }
    clearedReadOnly = true;
  }
  return Ready::Go;
}

// Only to the file it was taken from: one the host put there since is not ours.
void GiveBackReadOnly(std::string_view dest, bool cleared, const pc::HostFileId& agreed) {
  if (!cleared || IdOf(dest) != agreed) return;
  const uint16_t pending = pc::PeekDosError();
  uint8_t attr = 0;
  if (pc::GetFileAttr(dest, attr) == 0) pc::SetFileAttr(dest, uint8_t((attr | pc::FileAttr::kReadOnly) & 0x27));
  pc::SetDosError(pending);
}

void ShowCopying(std::string_view verb, std::string_view source, std::string_view dest) {
  const int h = kit::ScreenHeight();
  common::BlankBottomRows();
  kit::WriteAt(std::string(verb) + kit::FilePart(source) + " ", h - 1, 1, kCopyingAttr);
  kit::WriteAt("          To: " + kit::CutTo(kit::DirPart(dest), kMaxName) + " ", h, 1, kToAttr);
}

// A copy's result said; true for a copy.
bool Report(uint16_t result, uint16_t cause, std::string_view source, std::string_view dest, bool move) {
  switch (result) {
    case common::kCopied: return true;
    case common::kCopyDestChanged: Failure(dest, "NOT REPLACED: " + DosErrorText(pc::kEntryChanged)); return false;
    case common::kCopySourceChanged:
      Failure(source, move ? "CHANGED WHILE IT WAS COPIED: NOT MOVED" : "CHANGED WHILE IT WAS COPIED: NOT COPIED");
      return false;
    case common::kCopyNotOnDisk:
      Failure(dest, "COPIED, NOT CONFIRMED ON THE DISK (" + DosErrorText(cause) + "): THE SOURCE IS KEPT");
      return false;
    default: break;
  }
  pc::Bell();
  common::ShowFailureAndWait(
      common::CopyResultText(result, kit::CutTo(source, kMaxName), kit::CutTo(dest, kMaxName), cause));
  common::BlankBottomRows();
  return false;
}

// The copy itself, with the progress mark in the first cell of the last
// row; a failure is reported. True when the destination is complete (for a
// move: on the disk, so that the source may go), or with `later` when the
// copy is complete and its switch is left to the batch.
bool CopyOne(std::string_view source, std::string_view dest, const common::CopyKnown& known,
             const pc::HostFileId& agreed, bool move, common::PendingCopy* later = nullptr) {
  // Not cleared first: the copy writes only what it has read into it.
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kTransferBlock]);
  const int h = kit::ScreenHeight();
  uint16_t cause = 0;
  uint16_t result = common::CopyFile(source, dest, std::span<uint8_t>(buffer.get(), kTransferBlock),
                                     {.show = true, .col = 1, .row = h, .attr = kToAttr}, known,
                                     {.agreedDest = agreed, .durable = move, .dosError = &cause, .later = later});
  common::BlankBottomRows();
  return Report(result, cause, source, dest, move);
}

// The copy of a move between drives or host file systems is only trusted
// when it has the source's size and time. True when it has; otherwise the
// user is told why the source is kept.
bool CopyMatches(std::string_view source, std::string_view dest) {
  FileFacts a = Facts(source, false), b = Facts(dest, false);
  uint16_t error = a.found ? ReadTimeAndSize(source, a) : a.error;
  if (error == 0) error = b.found ? ReadTimeAndSize(dest, b) : b.error;
  if (error != 0) {
    Failure(dest, "THE COPY CANNOT BE CHECKED (" + DosErrorText(error) + "): THE SOURCE IS KEPT");
    return false;
  }
  if (a.size == b.size && a.time == b.time) return true;
  Failure(dest, "THE COPY DOES NOT MATCH THE SOURCE, WHICH IS KEPT");
  return false;
}

// Deletes a file, through its read-only bit if it has one; 0 or the DOS
// error (the attributes come back when the delete fails).
uint16_t DeleteThrough(std::string_view name, uint8_t attr) {
  const uint16_t pending = pc::PeekDosError();
  if (attr & pc::FileAttr::kReadOnly) {
    if (uint16_t err = pc::SetFileAttr(name, uint8_t(attr & ~pc::FileAttr::kReadOnly & 0x27))) {
      pc::SetDosError(pending);
      return err;
    }
  }
  uint16_t err = pc::DeleteFile(name);
  if (err != 0 && (attr & pc::FileAttr::kReadOnly)) pc::SetFileAttr(name, uint8_t(attr & 0x27));
  pc::SetDosError(pending);
  return err;
}

// What a file of the batch still needs: the switch of its complete copy,
// and for a move the deletion of its source.
struct Deferred {
  common::PendingCopy copy;
  std::string source;
  bool move = false;
  uint8_t sourceAttr = 0;
  bool clearedReadOnly = false;
  pc::HostFileId agreed;
  bool ok = true;
};

int batchDepth = 0;
std::vector<Deferred> batch;
// One sync of the journal a batch: about a millisecond each on a disk.
constexpr size_t kBatchFiles = 64;

// The data of a file on the disk, through a handle of its own.
uint16_t CommitData(std::string_view name) {
  const uint16_t pending = pc::PeekDosError();
  uint16_t h = 0;
  uint16_t err = pc::OpenFile(name, pc::kOpenRead, h);
  if (err == 0) {
    err = pc::CommitFile(h);
    pc::CloseFile(h);
  }
  pc::SetDosError(pending);
  return err;
}

// The batch's last steps, in an order that keeps every promise of the
// files done one at a time: every copy on the disk (each was sent to it
// when it was closed, so the first sync takes the journal with all of them
// and the rest find their data there), then the switches, then for the
// moves their names on the disk, and only then their sources deleted.
void Settle() {
  std::vector<Deferred> work;
  work.swap(batch);
  for (Deferred& d : work) {
    if (uint16_t err = CommitData(d.copy.fresh)) {
      d.ok = false;
      pc::DiscardTempFile(d.copy.fresh);
      GiveBackReadOnly(d.copy.dest, d.clearedReadOnly, d.agreed);
      Report(common::kCopyWriteFailed, err, d.source, d.copy.dest, d.move);
    }
  }
  for (Deferred& d : work) {
    if (!d.ok) continue;
    common::PendingCopy now = d.copy;
    now.durable = false;  // the names of the moves go to the disk together, below
    uint16_t cause = 0;
    uint16_t result = common::FinishCopy(now, true, &cause);
    if (result != common::kCopied) {
      d.ok = false;
      GiveBackReadOnly(d.copy.dest, d.clearedReadOnly, d.agreed);
      Report(result, cause, d.source, d.copy.dest, d.move);
    }
  }
  std::vector<std::string> committed;
  for (Deferred& d : work) {
    if (!d.ok || !d.move) continue;
    const std::string dir = kit::DirPart(d.copy.dest);
    if (std::find(committed.begin(), committed.end(), dir) != committed.end()) continue;
    if (uint16_t err = pc::CommitName(d.copy.dest)) {
      // Every move into that folder keeps its source.
      for (Deferred& e : work)
        if (e.ok && e.move && kit::DirPart(e.copy.dest) == dir) {
          e.ok = false;
          Report(common::kCopyNotOnDisk, err, e.source, e.copy.dest, true);
        }
      continue;
    }
    committed.push_back(dir);
  }
  for (Deferred& d : work) {
    if (!d.ok || !d.move) continue;
    if (!CopyMatches(d.source, d.copy.dest)) continue;
    if (uint16_t err = DeleteThrough(d.source, d.sourceAttr))
      Failure(d.source, "COPIED, BUT THE SOURCE CANNOT BE DELETED: " + DosErrorText(err));
  }
}

// A copy's last steps put off to the batch; settled when it is full.
void Defer(Deferred d) {
  batch.push_back(std::move(d));
  if (batch.size() >= kBatchFiles) Settle();
}

bool Move(std::string_view source, std::string_view dest, bool ask) {
  Prepared prepared;
  Ready ready = Prepare(source, dest, ask, prepared);
  if (ready != Ready::Go) return false;
  const bool cleared = prepared.clearedReadOnly;
  const pc::HostFileId agreed = prepared.agreed;
  // Looked at again where a question let time pass.
  const FileFacts from = prepared.waited ? Facts(source, false) : prepared.source;
  const bool replacing = prepared.waited ? Facts(dest, false).found : prepared.destFound;
  const uint16_t pending = pc::PeekDosError();
  if (OnOneHostFileSystem(source, dest)) {
    ShowCopying("Moving: ", source, dest);
    // No new data: nothing to sync before the switch.
    uint16_t stays = 0;
    uint16_t err =
        replacing ? pc::ReplaceFile(source, dest,
                                    {.agreed = agreed, .sync = pc::ReplaceHow::Sync::Never, .sourceNotRemoved = &stays})
                  : pc::RenameFile(source, dest);
    // A rename refused because a file took the name meanwhile.
    if (!replacing && err == pc::kAccessDenied && Facts(dest, false).found) err = pc::kEntryChanged;
    pc::SetDosError(pending);
    common::BlankBottomRows();
    if (err == 0 && stays != 0) {
      // Its name holds the moved file as well, or the file it replaced.
      if (IdOf(source) == IdOf(dest)) {
        Failure(source, "MOVED, BUT THE SOURCE CANNOT BE DELETED: " + DosErrorText(stays));
      } else {
        Failure(source, "MOVED; THE FILE IT REPLACED IS LEFT UNDER ITS NAME: " + DosErrorText(stays));
      }
      return false;
    }
    if (err == 0) return true;
    if (err == pc::kEntryChanged) {
      GiveBackReadOnly(dest, cleared, agreed);
      Failure(dest, "NOT REPLACED: " + DosErrorText(err));
      return false;
    }
    if (err != pc::kNotSameDevice) {
      GiveBackReadOnly(dest, cleared, agreed);
      Failure(source, "CANNOT BE MOVED: " + DosErrorText(err));
      return false;
    }
  }
  ShowCopying("Moving: ", source, dest);
  if (batchDepth > 0) {
    Deferred d{.source = std::string(source),
               .move = true,
               .sourceAttr = from.attr,
               .clearedReadOnly = cleared,
               .agreed = agreed};
    if (!CopyOne(source, dest, {}, agreed, true, &d.copy)) {
      GiveBackReadOnly(dest, cleared, agreed);
      return false;
    }
    Defer(std::move(d));
    return true;
  }
  if (!CopyOne(source, dest, {}, agreed, true)) {
    GiveBackReadOnly(dest, cleared, agreed);
    return false;
  }
  if (!CopyMatches(source, dest)) return false;
  uint16_t err = DeleteThrough(source, from.attr);
  if (err != 0) {
    Failure(source, "COPIED, BUT THE SOURCE CANNOT BE DELETED: " + DosErrorText(err));
    return false;
  }
  return true;
}

}  // namespace

void TransferOneFile(uint8_t mode, std::string_view source, std::string_view dest, bool ask) {
  if (mode == kTransferMove) {
    Move(source, dest, ask);
    return;
  }
  Prepared prepared;
  if (Prepare(source, dest, ask, prepared) != Ready::Go) return;
  ShowCopying("Copying: ", source, dest);
  // Just looked at, unless a question let time pass.
  common::CopyKnown known;
  if (!prepared.waited) known = {.sourceAttr = prepared.source.attr, .destReplaceable = true};
  // Over an old file, in a batch: the switch waits for the batch's sync.
  if (batchDepth > 0 && prepared.destFound) {
    Deferred d{.source = std::string(source), .clearedReadOnly = prepared.clearedReadOnly, .agreed = prepared.agreed};
    if (CopyOne(source, dest, known, prepared.agreed, false, &d.copy)) {
      Defer(std::move(d));
    } else {
      GiveBackReadOnly(dest, prepared.clearedReadOnly, prepared.agreed);
    }
    return;
  }
  if (!CopyOne(source, dest, known, prepared.agreed, false))
    GiveBackReadOnly(dest, prepared.clearedReadOnly, prepared.agreed);
}

TransferBatch::TransferBatch() { ++batchDepth; }

TransferBatch::~TransferBatch() {
  if (--batchDepth == 0 && !batch.empty()) Settle();
}

void MoveOneTracked(std::string_view source, std::string_view dest, bool ask, bool& moved) {
  moved = Move(source, dest, ask);
}

void DeleteOneFile(std::string_view name, bool ask, bool& deleted) {
  deleted = false;
  const FileFacts facts = Facts(name, false);
  const std::string file = kit::FilePart(name);
  if (!facts.found && facts.error != pc::kFileNotFound && facts.error != pc::kPathNotFound) {
    Failure(name, "CANNOT BE DELETED: " + DosErrorText(facts.error));
    return;
  }
  if (!facts.found) {
    // Gone already: the list must let it go as well.
    deleted = true;
    Failure(name, "THE FILE IS NO LONGER THERE");
    return;
  }
  if (facts.attr & (pc::FileAttr::kDirectory | pc::FileAttr::kVolume)) {
    Failure(name, "A DIRECTORY, NOT A FILE");
    return;
  }
  if (ask && !Ask("   Delete the file " + file + " ?")) return;
  if ((facts.attr & pc::FileAttr::kReadOnly) && !Ask("   " + file + " is read-only. Delete it anyway ?")) return;
  uint16_t err = DeleteThrough(name, facts.attr);
  if (err != 0) {
    Failure(name, "CANNOT BE DELETED: " + DosErrorText(err));
    return;
  }
  deleted = true;
}

}  // namespace kvn::ovr
