#include "ovr/file_transfer.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/ask_yes_no.h"
#include "common/bottom_rows.h"
#include "common/copy_file.h"
#include "common/file_info.h"
#include "kit/dos_services.h"
#include "kit/host_names.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "ovr/rename_entry.h"
#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/errors.h"
#include "pc/dos/file_identity.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/dos/folder_trust.h"
#include "pc/dos/long_exact.h"
#include "pc/dos/long_files.h"
#include "pc/dos/long_find.h"
#include "pc/dos/long_names.h"
#include "pc/dos/replace_file.h"
#include "pc/video/video.h"
#include "settings/config_block.h"
#include "settings/file_pane.h"

namespace kvn::ovr {

namespace {

constexpr size_t kMaxName = 79;
constexpr size_t kMessageWidth = 80;
constexpr uint8_t kSourceLineAttr = 0x0E;
constexpr uint8_t kDestLineAttr = 0x4F;
constexpr uint8_t kCopyingAttr = 0x0E;
constexpr uint8_t kToAttr = 0x0F;

// The bell, the file and the reason, a wait for a key or a button, the
// bottom rows blank again. A name too long for the row is shown by its
// last part, and a last part too long by its beginning.
void Failure(std::string_view name, std::string_view why) {
  // The wait for a key lets time pass: the folders are looked at again.
  pc::RenewFolderTrust();
  pc::Bell();
  common::BlankBottomRows();
  std::string text = " " + std::string(name) + ": " + std::string(why) + " ";
  if (text.size() > kMessageWidth) text = " " + kit::HostFilePart(name) + ": " + std::string(why) + " ";
  if (text.size() > kMessageWidth) {
    const size_t room = kMessageWidth > why.size() + 8 ? kMessageWidth - why.size() - 8 : 8;
    text = " " + kit::CutTo(kit::HostFilePart(name), room) + "...: " + std::string(why) + " ";
  }
  common::ShowFailureAndWait(text);
  common::BlankBottomRows();
}

bool Ask(std::string_view question) {
  bool escaped = false;
  bool yes = common::AskYesNo(escaped, question);
  kit::FullScreenWindow();
  // An answer takes time: the folders are looked at again.
  pc::RenewFolderTrust();
  return yes;
}

// The drives asked about the long-name services in this batch: their
// volume information is read once an operation, not once a file.
int batchDepth = 0;
std::array<int8_t, 26> longNamesKnown{};  // 0 not asked, 1 yes, -1 no

char DriveOf(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' ? kit::UpCase(path[0]) : kit::CurrentDriveLetter();
}

bool LongNames(std::string_view path) {
  const char drive = DriveOf(path);
  if (batchDepth == 0 || drive < 'A' || drive > 'Z') return kit::LongNamesOn(path);
  int8_t& known = longNamesKnown[size_t(drive - 'A')];
  if (known == 0) known = kit::LongNamesOn(path) ? 1 : -1;
  return known > 0;
}

// The names one file of a copy or move goes by. The source is always
// reached by the name the pane listed it under, so that what is changed is
// the file that was listed. Where both drives have the long-name services,
// the destination is a host name exactly as it stands: the source's own
// host name when the entry keeps its name, else the name as the user wrote
// it; what stands under an 8.3 name or another case of it is another file.
struct Names {
  std::string source;
  std::string dest;
  bool host = false;
  bool keepsName = false;   // the destination is the source's own host name
  std::string sourceHost;   // the source's host name (host names only)
  std::string sourceShown;  // as the messages name them
  std::string destShown;
};

// Why the source cannot be had (`error`, not 0), said; `directory` where
// what stands under its name is one.
void SourceFailure(const Names& names, uint16_t error, bool move, bool directory = false) {
  // The pane's name stands for another file now, or for none: that one is
  // not the user's choice, not even to be read.
  if (error == pc::kEntryChanged) {
    Failure(names.source, (move ? "NOT MOVED: " : "NOT COPIED: ") + DosErrorText(error));
  } else if (error == pc::kFileNotFound || error == pc::kPathNotFound) {
    Failure(names.sourceShown, "THE FILE IS NO LONGER THERE");
  } else if (directory) {
    Failure(names.sourceShown, "A DIRECTORY, NOT A FILE");
  } else {
    Failure(names.sourceShown, "CANNOT BE READ: " + DosErrorText(error));
  }
}

// The names as given; with host names, the destination's worked out. False
// (and the reason shown) when the source's host name cannot be given to
// the services.
bool TakeNames(std::string_view source, std::string_view dest, bool move, Names& names, bool checkListing = true) {
  names = {.source = std::string(source),
           .dest = std::string(dest),
           .sourceShown = std::string(source),
           .destShown = std::string(dest)};
  if (!LongNames(source) || !LongNames(dest)) return true;
  std::string hostPath;
  const uint16_t pending = pc::PeekDosError();
  // Without the check of the listing where the one call that changes the
  // file makes it itself.
  const uint16_t error = checkListing ? pc::ListedHostName(source, hostPath) : pc::HostNameOf(source, hostPath);
  pc::SetDosError(pending);
  if (error != pc::kDosOk) {
    SourceFailure(names, error, move);
    return false;
  }
  names.host = true;
  names.sourceHost = kit::HostBaseName(hostPath);
  names.sourceShown = kit::JoinPath(kit::DirPart(source), kit::ScreenSpelling(names.sourceHost));
  const std::string dir = kit::HostDirPart(dest);
  names.keepsName = kit::EqualNoCase(kit::HostFilePart(dest), kit::FilePart(source));
  if (!names.keepsName) {
    names.dest = kit::JoinPath(kit::HostSpelling(dir), kit::HostSpelling(kit::HostFilePart(dest)));
    return true;
  }
  names.dest = kit::JoinPath(kit::HostSpelling(dir), names.sourceHost);
  names.destShown = kit::JoinPath(dir, kit::ScreenSpelling(names.sourceHost));
  const char* notDone = move ? ": NOT MOVED" : ": NOT COPIED";
  if (!kit::UsableHostName(names.sourceHost)) {
    Failure(names.sourceShown, std::string("ITS HOST NAME CANNOT BE GIVEN TO DOS") + notDone);
    return false;
  }
  if (names.dest.size() > pc::kMaxLongPath) {
    Failure(names.destShown, "LONGER THAN " + std::to_string(pc::kMaxLongPath) + " CHARACTERS WITH ITS PATH" + notDone);
    return false;
  }
  return true;
}

// What the directory search says about one file.
struct FileFacts {
  bool found = false;
  uint8_t attr = 0;
  uint32_t time = 0;
  uint32_t size = 0;
  bool known = false;  // time and size could be read
  uint16_t error = 0;  // of reading the attributes: 2 for a name not there
  // Of a host name looked up exactly: which file it is, and the 8.3 name
  // the drive shows for it (when asked for).
  pc::HostFileId id;
  std::string shortName;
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

// A host name looked up exactly, with everything at once.
FileFacts ExactFacts(std::string_view name, bool withShortName = false) {
  FileFacts facts;
  const uint16_t pending = pc::PeekDosError();
  pc::ExactEntry entry;
  facts.error = pc::LongFindExact(name, entry, withShortName);
  pc::SetDosError(pending);
  if (facts.error != 0) return facts;
  facts.found = facts.known = true;
  facts.attr = entry.attr;
  facts.time = entry.time;
  facts.size = uint32_t(std::min<uint64_t>(entry.size, 0xFFFFFFFFu));
  facts.id = entry.id;
  facts.shortName = std::move(entry.shortName);
  return facts;
}

// The destination folders of this batch that held nothing when it first
// came to them, and the names it has made in them since: a name it has not
// made there is no file's, and needs no look of its own. (One another
// program puts there meanwhile is still never replaced: the switch makes
// only a new name.)
struct EmptyFolder {
  std::string dir;
  bool empty = false;
  std::unordered_set<std::string> made;
};
std::vector<EmptyFolder> foldersKnown;

EmptyFolder* FolderOf(const Names& names) {
  if (batchDepth == 0 || !names.host) return nullptr;
  const std::string dir = kit::HostDirPart(names.dest);
  for (EmptyFolder& f : foldersKnown)
    if (f.dir == dir) return &f;
  EmptyFolder f{.dir = dir};
  const uint16_t pending = pc::PeekDosError();
  pc::LongSearchRec rec;
  uint16_t e = pc::LongFindFirst(kit::JoinPath(dir, "*"), 0x16, 0, rec);
  while (e == pc::kDosOk && (rec.longName == "." || rec.longName == "..")) e = pc::LongFindNext(rec);
  pc::LongFindClose(rec);
  pc::SetDosError(pending);
  f.empty = e == pc::kNoMoreFiles;
  foldersKnown.push_back(std::move(f));
  return &foldersKnown.back();
}

// A host name looked up exactly, unless the batch knows it is no file's.
FileFacts DestHostFacts(const Names& names, bool withShortName = false) {
  if (const EmptyFolder* f = FolderOf(names); f && f->empty && !f->made.contains(kit::HostFilePart(names.dest))) {
    FileFacts none;
    none.error = pc::kFileNotFound;
    return none;
  }
  return ExactFacts(names.dest, withShortName);
}

// A name this batch has put in a folder it knows.
void Made(const Names& names) {
  if (EmptyFolder* f = FolderOf(names)) f->made.insert(kit::HostFilePart(names.dest));
}

// The destination's facts, as the names say it is to be found.
FileFacts DestFacts(const Names& names, bool timeAndSize = true) {
  return names.host ? ExactFacts(names.dest) : Facts(names.dest, timeAndSize);
}

uint16_t SetAttrOf(const Names& names, std::string_view name, uint8_t attr) {
  return names.host ? pc::LongSetFileAttr(name, attr) : pc::SetFileAttr(name, attr);
}

pc::HostFileId IdOf(std::string_view name, uint16_t* error = nullptr) {
  const uint16_t pending = pc::PeekDosError();
  pc::HostFileId id;
  const uint16_t err = pc::GetHostFileId(name, id);
  if (err != 0) id = pc::kNoHostFile;
  if (error) *error = err;
  pc::SetDosError(pending);
  return id;
}

bool OneHostFile(std::string_view a, std::string_view b) {
  const uint16_t pending = pc::PeekDosError();
  pc::HostFileId first, second;
  bool same = pc::GetHostFileId(a, first) == 0 && pc::GetHostFileId(b, second) == 0 && first == second;
  pc::SetDosError(pending);
  return same;
}

// Whether the source's directory and the destination's lie on one host
// file system, where a move is one rename; asked once a pair of
// directories in a batch. (A file that is a mount point of its own makes
// the rename say "not same device", and is copied all the same.)
struct DirPair {
  std::string from, to;
  bool same = false;
};
std::vector<DirPair> fileSystemsKnown;

bool OnOneHostFileSystem(std::string_view source, std::string_view dest) {
  std::string from = kit::DirPart(source), to = kit::HostDirPart(dest);
  if (from.empty()) from = ".";
  if (to.empty()) to = ".";
  if (batchDepth > 0)
    for (const DirPair& known : fileSystemsKnown)
      if (known.from == from && known.to == to) return known.same;
  pc::HostFileId a, b;
  const uint16_t pending = pc::PeekDosError();
  bool same = pc::GetHostFileId(from, a) == 0 && pc::GetHostFileId(to, b) == 0 && a.device == b.device;
  pc::SetDosError(pending);
  if (batchDepth > 0) fileSystemsKnown.push_back({from, to, same});
  return same;
}

// The source of a copy open for reading (pc::OpenListedFile) until the
// copy takes it over; closed when it goes otherwise.
struct OpenSource {
  uint16_t handle = 0;
  bool open = false;
  pc::ListedFile facts;
  OpenSource() = default;
  OpenSource(const OpenSource&) = delete;
  OpenSource& operator=(const OpenSource&) = delete;
  ~OpenSource() { Close(); }
  void Close() {
    if (!open) return;
    const uint16_t pending = pc::PeekDosError();
    pc::CloseFile(handle);
    pc::SetDosError(pending);
    open = false;
  }
  uint16_t Release() {
    open = false;
    return handle;
  }
};

// Opens the source the pane listed, checked against the listing where the
// names are host names, before a byte of it is read; the failure said.
bool OpenTheSource(const Names& names, OpenSource& from) {
  const uint16_t pending = pc::PeekDosError();
  const uint16_t error = pc::OpenListedFile(names.source, names.host, from.handle, from.facts);
  pc::SetDosError(pending);
  if (error == pc::kDosOk) return from.open = true;
  SourceFailure(names, error, false, (from.facts.attr & pc::FileAttr::kDirectory) != 0);
  return false;
}

// What the open of the source saw, as the checks before a copy take it.
FileFacts FactsOfOpen(const pc::ListedFile& open) {
  FileFacts facts;
  facts.found = facts.known = true;
  facts.attr = open.attr;
  facts.time = pc::DosStampFromUnix(open.state.modifiedSec);
  facts.size = uint32_t(std::min<uint64_t>(open.state.size, 0xFFFFFFFFu));
  facts.id = open.id;
  return facts;
}

enum class Ready { Go, Skip, Failed };

// What Prepare found, for the work after it while no question has let time
// pass since.
struct Prepared {
  bool clearedReadOnly = false;  // the destination's, on the user's word (it comes back if the work fails)
  bool waited = false;           // a question was asked: what was found may be old
  // The source's facts, filled in by the caller from its open (the checks
  // that it is a file made), or left for Prepare to look up.
  bool sourceKnown = false;
  FileFacts source;
  bool destFound = false;
  // The destination as the user was shown it (or none): the only file the
  // work may replace.
  pc::HostFileId agreed = pc::kNoHostFile;
};

// A host name after an 8.3 line that shows it otherwise, as much as the row
// holds.
std::string WithHostName(std::string line, std::string_view shortName, std::string_view hostName) {
  if (hostName.empty() || hostName == shortName) return line;
  const size_t width = size_t(kit::ScreenWidth());
  if (line.back() != ' ') line += ' ';
  if (line.size() + 1 >= width) return line;
  return line + kit::CutTo(kit::ScreenSpelling(hostName), width - line.size());
}

// The checks before a copy or move: the source a file, the destination a
// name that may become that file, the questions about an existing one.
Ready Prepare(const Names& names, bool ask, Prepared& prepared) {
  const std::string& source = names.source;
  const std::string& dest = names.dest;
  bool& clearedReadOnly = prepared.clearedReadOnly;
  clearedReadOnly = false;
  FileFacts& from = prepared.source;
  if (!prepared.sourceKnown) {
    from = Facts(source, false);
    if (!from.found) {
      const bool gone = from.error == pc::kFileNotFound || from.error == pc::kPathNotFound;
      Failure(names.sourceShown, gone ? "THE FILE IS NO LONGER THERE" : "CANNOT BE READ: " + DosErrorText(from.error));
      return Ready::Failed;
    }
    if (from.attr & pc::FileAttr::kDirectory) {
      Failure(names.sourceShown, "A DIRECTORY, NOT A FILE");
      return Ready::Failed;
    }
  }
  FileFacts to = names.host ? DestHostFacts(names, ask) : Facts(dest, false);
  prepared.destFound = to.found;
  if (to.found) {
    // The file the user is shown is the only one that may be replaced.
    uint16_t error = 0;
    prepared.agreed = names.host ? to.id : IdOf(dest, &error);
    if (error != 0) {
      Failure(names.destShown, "THE DESTINATION CANNOT BE REACHED: " + DosErrorText(error));
      return Ready::Failed;
    }
  }
  if (!to.found) {
    if (to.error != pc::kFileNotFound) {
      Failure(names.destShown, "THE DESTINATION CANNOT BE REACHED: " + DosErrorText(to.error));
      return Ready::Failed;
    }
    return Ready::Go;
  }
  const bool oneFile = prepared.sourceKnown ? from.id == (names.host ? to.id : IdOf(dest))
                       : names.host         ? IdOf(source) == to.id
                                            : OneHostFile(source, dest);
  if (oneFile) {
    Failure(names.sourceShown, "SOURCE AND DESTINATION ARE ONE FILE");
    return Ready::Failed;
  }
  if (to.attr & (pc::FileAttr::kDirectory | pc::FileAttr::kVolume)) {
    Failure(names.destShown, "A DIRECTORY OF THAT NAME EXISTS");
    return Ready::Failed;
  }
  if (Config().SkipSameFiles != 0) {
    ReadTimeAndSize(source, from);
    if (!names.host) ReadTimeAndSize(dest, to);
    if (from.known && to.known && to.size == from.size && to.time == from.time) return Ready::Skip;
  }
  const int h = kit::ScreenHeight();
  if (ask || (to.attr & pc::FileAttr::kReadOnly)) prepared.waited = true;
  if (ask) {
    const std::string fromLine = common::FileInfoLine(source, false);
    kit::WriteAt(WithHostName(fromLine, kit::FilePart(source), names.sourceHost), h - 1, 1, kSourceLineAttr);
    const std::string toLine = names.host
                                   ? common::FileInfoLineOf(to.shortName, to.attr, to.size, to.time, false) + " * "
                                   : common::FileInfoLine(dest, false) + " * ";
    kit::WriteAt(names.host ? WithHostName(toLine, to.shortName, kit::HostFilePart(dest)) : toLine, h, 1,
                 kDestLineAttr);
    bool yes = Ask(" * Overwrite file ? ");
    common::BlankBottomRows();
    if (!yes) return Ready::Skip;
  }
  if (to.attr & pc::FileAttr::kReadOnly) {
    kit::WriteAt(" " + kit::CutTo(names.destShown, kMaxName) + " * ", h, 1, kDestLineAttr);
    bool yes = Ask(" * The destination is read-only. Replace it ? ");
    common::BlankBottomRows();
    if (!yes) return Ready::Skip;
    const uint16_t pending = pc::PeekDosError();
    uint16_t err = SetAttrOf(names, dest, uint8_t(to.attr & ~pc::FileAttr::kReadOnly & 0x27));
    pc::SetDosError(pending);
    if (err != 0) {
      Failure(names.destShown, "THE READ-ONLY FILE CANNOT BE CHANGED: " + DosErrorText(err));
      return Ready::Failed;
    }
    clearedReadOnly = true;
  }
  return Ready::Go;
}

// The checks of the names alone, before anything is looked at.
bool NamesValid(std::string_view source, std::string_view dest) {
  if (dest.empty() || kit::HostFilePart(dest).empty()) {
    Failure(dest, "NOT A VALID DESTINATION NAME");
    return false;
  }
  const bool destDrive = dest.size() > 1 && dest[1] == ':';
  // The drive the source was just found on is there.
  const bool sourceDrive = source.size() > 1 && source[1] == ':' && kit::UpCase(source[0]) == kit::UpCase(dest[0]);
  if (destDrive && !sourceDrive && !kit::DriveValid(kit::UpCase(dest[0]))) {
    Failure(dest, "THE DRIVE DOES NOT EXIST");
    return false;
  }
  return true;
}

// The checks of a destination name the user wrote (one that is not the
// source's own): no wildcard, no device, a name the services take.
bool TypedNameValid(const Names& names) {
  if (names.keepsName) return true;
  if (kit::HasWildcards(names.destShown)) {
    Failure(names.destShown, "NOT A VALID DESTINATION NAME");
    return false;
  }
  if (kit::IsDeviceName(names.destShown)) {
    Failure(names.destShown, "NOT A FILE NAME");
    return false;
  }
  if (names.host && !kit::UsableHostName(kit::HostFilePart(names.dest))) {
    Failure(names.destShown, "NOT A VALID DESTINATION NAME");
    return false;
  }
  return true;
}

// Only to the file it was taken from: one the host put there since is not ours.
void GiveBackReadOnly(const Names& names, std::string_view dest, bool cleared, const pc::HostFileId& agreed) {
  if (!cleared) return;
  if (names.host ? ExactFacts(dest).id != agreed : IdOf(dest) != agreed) return;
  const uint16_t pending = pc::PeekDosError();
  uint8_t attr = 0;
  const uint16_t got = names.host ? pc::LongGetFileAttr(dest, attr) : pc::GetFileAttr(dest, attr);
  if (got == 0) SetAttrOf(names, dest, uint8_t((attr | pc::FileAttr::kReadOnly) & 0x27));
  pc::SetDosError(pending);
}

void ShowCopying(std::string_view verb, const Names& names) {
  const int h = kit::ScreenHeight();
  const size_t width = size_t(kit::ScreenWidth());
  const std::string file = names.host ? kit::ScreenSpelling(names.sourceHost) : kit::FilePart(names.source);
  common::BlankBottomRows();
  kit::WriteAt(kit::CutTo(std::string(verb) + file + " ", width), h - 1, 1, kCopyingAttr);
  kit::WriteAt(kit::CutTo("          To: " + kit::CutTo(kit::HostDirPart(names.destShown), kMaxName) + " ", width), h,
               1, kToAttr);
}

// A copy's result said; true for a copy.
bool Report(uint16_t result, uint16_t cause, const Names& names, bool move) {
  switch (result) {
    case common::kCopied: return true;
    case common::kCopyDestChanged:
      Failure(names.destShown, "NOT REPLACED: " + DosErrorText(pc::kEntryChanged));
      return false;
    case common::kCopySourceChanged:
      Failure(names.sourceShown,
              move ? "CHANGED WHILE IT WAS COPIED: NOT MOVED" : "CHANGED WHILE IT WAS COPIED: NOT COPIED");
      return false;
    case common::kCopyNotOnDisk:
      Failure(names.destShown, "COPIED, NOT CONFIRMED ON THE DISK (" + DosErrorText(cause) + "): THE SOURCE IS KEPT");
      return false;
    default: break;
  }
  pc::Bell();
  common::ShowFailureAndWait(common::CopyResultText(result, kit::CutTo(names.sourceShown, kMaxName),
                                                    kit::CutTo(names.destShown, kMaxName), cause));
  common::BlankBottomRows();
  return false;
}

// The copy itself, with the progress mark in the first cell of the last
// row; a failure is reported. True when the destination is complete (for a
// move: on the disk, so that the source may go), or with `later` when the
// copy is complete and its switch is left to the batch.
bool CopyOne(const Names& names, const common::CopyKnown& known, const pc::HostFileId& agreed, bool move,
             common::PendingCopy* later = nullptr) {
  // Not cleared first: the copy writes only what it has read into it.
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kTransferBlock]);
  const int h = kit::ScreenHeight();
  uint16_t cause = 0;
  uint16_t result = common::CopyFile(
      names.source, names.dest, std::span<uint8_t>(buffer.get(), kTransferBlock),
      {.show = true, .col = 1, .row = h, .attr = kToAttr}, known,
      {.agreedDest = agreed, .durable = move, .dosError = &cause, .later = later, .hostName = names.host});
  common::BlankBottomRows();
  return Report(result, cause, names, move);
}

// The copy of a move between drives or host file systems is only trusted
// when it has the source's size and time. True when it has; otherwise the
// user is told why the source is kept.
bool CopyMatches(const Names& names) {
  FileFacts a = Facts(names.source, false), b = DestFacts(names, false);
  uint16_t error = a.found ? ReadTimeAndSize(names.source, a) : a.error;
  if (error == 0) error = b.found ? ReadTimeAndSize(names.dest, b) : b.error;
  if (error != 0) {
    Failure(names.destShown, "THE COPY CANNOT BE CHECKED (" + DosErrorText(error) + "): THE SOURCE IS KEPT");
    return false;
  }
  if (a.size == b.size && a.time == b.time) return true;
  Failure(names.destShown, "THE COPY DOES NOT MATCH THE SOURCE, WHICH IS KEPT");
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
  Names names;
  bool move = false;
  uint8_t sourceAttr = 0;
  bool clearedReadOnly = false;
  pc::HostFileId agreed;
  bool ok = true;
};

std::vector<Deferred> batch;
// The folders of the batch, looked at once for all its files.
std::optional<pc::FolderTrust> batchTrust;
// One sync of the journal a batch: about a millisecond each on a disk.
constexpr size_t kBatchFiles = 64;

// The data of a file on the disk, through a handle of its own. The PC
// names a temporary file in 8.3 names (~KVxxxxx.$$$) where its folder was
// written so, and as the host holds it (~kvxxxxx.$$$) where the folder has
// host names; the 8.3 open finds the first kind among the names it knows
// already.
uint16_t CommitData(std::string_view name) {
  const uint16_t pending = pc::PeekDosError();
  uint16_t h = 0, taken = 0;
  const bool hostForm = kit::HostFilePart(name).starts_with("~kv");
  uint16_t err = hostForm ? pc::LongOpenFile(name, pc::kOpenRead, 0, pc::kActionOpen, h, taken)
                          : pc::OpenFile(name, pc::kOpenRead, h);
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
      GiveBackReadOnly(d.names, d.copy.dest, d.clearedReadOnly, d.agreed);
      Report(common::kCopyWriteFailed, err, d.names, d.move);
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
      GiveBackReadOnly(d.names, d.copy.dest, d.clearedReadOnly, d.agreed);
      Report(result, cause, d.names, d.move);
    }
  }
  std::vector<std::string> committed;
  for (Deferred& d : work) {
    if (!d.ok || !d.move) continue;
    const std::string dir = kit::HostDirPart(d.copy.dest);
    if (std::find(committed.begin(), committed.end(), dir) != committed.end()) continue;
    if (uint16_t err = pc::CommitName(d.copy.dest)) {
      // Every move into that folder keeps its source.
      for (Deferred& e : work)
        if (e.ok && e.move && kit::HostDirPart(e.copy.dest) == dir) {
          e.ok = false;
          Report(common::kCopyNotOnDisk, err, e.names, true);
        }
      continue;
    }
    committed.push_back(dir);
  }
  for (Deferred& d : work) {
    if (!d.ok || !d.move) continue;
    if (!CopyMatches(d.names)) continue;
    if (uint16_t err = DeleteThrough(d.names.source, d.sourceAttr))
      Failure(d.names.sourceShown, "COPIED, BUT THE SOURCE CANNOT BE DELETED: " + DosErrorText(err));
  }
}

// A copy's last steps put off to the batch; settled when it is full.
void Defer(Deferred d) {
  batch.push_back(std::move(d));
  if (batch.size() >= kBatchFiles) Settle();
}

// The one rename of a move that keeps the file as it is: within its drive,
// or to another drive of the same host file system. 17 when it must be
// copied instead.
uint16_t RenameForMove(const Names& names, bool replacing, const pc::HostFileId& agreed, uint16_t* stays) {
  const bool sameDrive = DriveOf(names.source) == DriveOf(names.dest);
  if (!names.host) {
    // No new data: nothing to sync before the switch.
    return replacing
               ? pc::ReplaceFile(names.source, names.dest,
                                 {.agreed = agreed, .sync = pc::ReplaceHow::Sync::Never, .sourceNotRemoved = stays})
               : pc::RenameFile(names.source, names.dest);
  }
  if (replacing) {
    // Over a file of another drive only by a copy: one rename replaces only
    // within a drive.
    if (!sameDrive) return pc::kNotSameDevice;
    return pc::ReplaceFile(
        names.source, names.dest,
        {.agreed = agreed, .sync = pc::ReplaceHow::Sync::Never, .exactTarget = true, .sourceNotRemoved = stays});
  }
  return sameDrive ? pc::LongRenameFile(names.source, names.dest) : pc::MoveAcrossDrives(names.source, names.dest);
}

// The usual move with host names: to a name that no file has in a folder
// of the same drive, done by the one rename, which checks the listing of
// the source and refuses a directory or a name taken meanwhile itself, so
// nothing is looked at first that the rename looks at. True when that
// settled it (`moved` then says how); false when the move goes the whole
// way, which says why it cannot be done.
bool MovedInOneRename(std::string_view source, std::string_view dest, bool& moved) {
  moved = false;
  if (DriveOf(source) != DriveOf(dest) || !LongNames(source) || !LongNames(dest)) return false;
  Names names;
  if (!TakeNames(source, dest, true, names, false) || !TypedNameValid(names)) return true;
  if (!names.host || !OnOneHostFileSystem(names.source, names.dest)) return false;
  const FileFacts to = DestHostFacts(names);
  if (to.found || to.error != pc::kFileNotFound) return false;
  ShowCopying("Moving: ", names);
  const uint16_t pending = pc::PeekDosError();
  const uint16_t err = pc::ReplaceFile(
      names.source, names.dest, {.agreed = pc::kNoHostFile, .sync = pc::ReplaceHow::Sync::Never, .exactTarget = true});
  pc::SetDosError(pending);
  common::BlankBottomRows();
  if (err == pc::kDosOk) {
    Made(names);
    return moved = true;
  }
  if (err == pc::kEntryChanged || err == pc::kAccessDenied || err == pc::kFileNotFound || err == pc::kPathNotFound)
    return false;
  Failure(names.sourceShown, "CANNOT BE MOVED: " + DosErrorText(err));
  return true;
}

bool Move(std::string_view source, std::string_view dest, bool ask) {
  if (!NamesValid(source, dest)) return false;
  if (bool moved = false; MovedInOneRename(source, dest, moved)) return moved;
  Names names;
  if (!TakeNames(source, dest, true, names) || !TypedNameValid(names)) return false;
  Prepared prepared;
  Ready ready = Prepare(names, ask, prepared);
  if (ready != Ready::Go) return false;
  const bool cleared = prepared.clearedReadOnly;
  const pc::HostFileId agreed = prepared.agreed;
  // Looked at again where a question let time pass.
  const FileFacts from = prepared.waited ? Facts(names.source, false) : prepared.source;
  const bool replacing = prepared.waited ? DestFacts(names, false).found : prepared.destFound;
  const uint16_t pending = pc::PeekDosError();
  if (OnOneHostFileSystem(names.source, names.dest)) {
    ShowCopying("Moving: ", names);
    uint16_t stays = 0;
    uint16_t err = RenameForMove(names, replacing, agreed, &stays);
    // A rename refused because a file took the name meanwhile.
    if (!replacing && err == pc::kAccessDenied && DestFacts(names, false).found) err = pc::kEntryChanged;
    pc::SetDosError(pending);
    common::BlankBottomRows();
    if (err == 0 && stays != 0) {
      // Its name holds the moved file as well, or the file it replaced.
      if (IdOf(names.source) == (names.host ? ExactFacts(names.dest).id : IdOf(names.dest))) {
        Failure(names.sourceShown, "MOVED, BUT THE SOURCE CANNOT BE DELETED: " + DosErrorText(stays));
      } else {
        Failure(names.sourceShown, "MOVED; THE FILE IT REPLACED IS LEFT UNDER ITS NAME: " + DosErrorText(stays));
      }
      return false;
    }
    if (err == 0) {
      Made(names);
      return true;
    }
    if (err == pc::kEntryChanged) {
      GiveBackReadOnly(names, names.dest, cleared, agreed);
      Failure(names.destShown, "NOT REPLACED: " + DosErrorText(err));
      return false;
    }
    if (err != pc::kNotSameDevice) {
      GiveBackReadOnly(names, names.dest, cleared, agreed);
      Failure(names.sourceShown, "CANNOT BE MOVED: " + DosErrorText(err));
      return false;
    }
  }
  ShowCopying("Moving: ", names);
  if (batchDepth > 0) {
    Deferred d{.names = names, .move = true, .sourceAttr = from.attr, .clearedReadOnly = cleared, .agreed = agreed};
    if (!CopyOne(names, {}, agreed, true, &d.copy)) {
      GiveBackReadOnly(names, names.dest, cleared, agreed);
      return false;
    }
    Made(names);
    Defer(std::move(d));
    return true;
  }
  if (!CopyOne(names, {}, agreed, true)) {
    GiveBackReadOnly(names, names.dest, cleared, agreed);
    return false;
  }
  Made(names);
  if (!CopyMatches(names)) return false;
  uint16_t err = DeleteThrough(names.source, from.attr);
  if (err != 0) {
    Failure(names.sourceShown, "COPIED, BUT THE SOURCE CANNOT BE DELETED: " + DosErrorText(err));
    return false;
  }
  return true;
}

}  // namespace

void TransferOneFile(uint8_t mode, std::string_view source, std::string_view dest, bool ask) {
  // Its folders looked at once for the file (once for the batch in one).
  pc::FolderTrust trust;
  if (mode == kTransferMove) {
    Move(source, dest, ask);
    return;
  }
  if (!NamesValid(source, dest)) return;
  Names names;
  // The listing is checked by the open of the source, below.
  if (!TakeNames(source, dest, false, names, false) || !TypedNameValid(names)) return;
  OpenSource from;
  if (!OpenTheSource(names, from)) return;
  Prepared prepared;
  prepared.sourceKnown = true;
  prepared.source = FactsOfOpen(from.facts);
  if (Prepare(names, ask, prepared) != Ready::Go) return;
  common::CopyKnown known;
  if (prepared.waited) {
    // A question let time pass: the source is opened, and checked, anew.
    from.Close();
    if (!OpenTheSource(names, from)) {
      GiveBackReadOnly(names, names.dest, prepared.clearedReadOnly, prepared.agreed);
      return;
    }
  } else {
    // Just looked at.
    known.destReplaceable = true;
  }
  ShowCopying("Copying: ", names);
  known.sourceAttr = from.facts.attr;
  known.sourceHandle = from.Release();
  // Over an old file, in a batch: the switch waits for the batch's sync.
  if (batchDepth > 0 && prepared.destFound) {
    Deferred d{.names = names, .clearedReadOnly = prepared.clearedReadOnly, .agreed = prepared.agreed};
    if (CopyOne(names, known, prepared.agreed, false, &d.copy)) {
      Defer(std::move(d));
    } else {
      GiveBackReadOnly(names, names.dest, prepared.clearedReadOnly, prepared.agreed);
    }
    return;
  }
  if (CopyOne(names, known, prepared.agreed, false)) {
    Made(names);
  } else {
    GiveBackReadOnly(names, names.dest, prepared.clearedReadOnly, prepared.agreed);
  }
}

TransferBatch::TransferBatch() {
  if (batchDepth++ > 0) return;
  batchTrust.emplace();
  longNamesKnown = {};
  fileSystemsKnown.clear();
  foldersKnown.clear();
}

TransferBatch::~TransferBatch() {
  if (--batchDepth > 0) return;
  if (!batch.empty()) Settle();
  longNamesKnown = {};
  fileSystemsKnown.clear();
  foldersKnown.clear();
  batchTrust.reset();
}

void MoveOneTracked(std::string_view source, std::string_view dest, bool ask, bool& moved) {
  pc::FolderTrust trust;
  moved = Move(source, dest, ask);
}

MarkedFile RememberMarked(std::string_view listed, bool hostNames) {
  MarkedFile marked{.listed = std::string(listed)};
  if (!hostNames) return marked;
  const uint16_t pending = pc::PeekDosError();
  std::string hostPath;
  pc::ExactEntry entry;
  // Checked against the listing first: a name that stands for another file
  // already is left to the work on it, which refuses it.
  if (pc::ListedHostName(listed, hostPath) == pc::kDosOk) {
    const std::string host = kit::HostBaseName(hostPath);
    if (kit::UsableHostName(host) && pc::LongFindExact(kit::JoinPath(kit::DirPart(listed), host), entry) == 0) {
      marked.host = host;
      marked.id = entry.id;
    }
  }
  pc::SetDosError(pending);
  return marked;
}

namespace {

// The entries of `dir` whose 8.3 names match `name` but for its last
// letter, listed again: the work on one of them is then checked against
// what it is now. True when `name` was among them.
bool ListAgain(const std::string& dir, const std::string& name) {
  std::string mask = name;
  if (mask.empty() || mask.back() == '.') return false;
  mask.back() = '?';
  bool seen = false;
  pc::SearchRec rec;
  for (uint16_t e = pc::FindFirst(kit::JoinPath(dir, mask), pc::FileAttr::kAnyFile, rec); e == 0; e = pc::FindNext(rec))
    seen = seen || rec.name == name;
  return seen;
}

}  // namespace

bool ReachMarked(const MarkedFile& file, std::string_view notDone, std::string& name) {
  name = file.listed;
  if (file.host.empty()) return true;
  const std::string dir = kit::DirPart(file.listed);
  const std::string exact = kit::JoinPath(dir, file.host);
  const uint16_t pending = pc::PeekDosError();
  pc::ExactEntry now;
  uint16_t error = pc::LongFindExact(exact, now, true);
  if (error == 0 && now.id == file.id && !now.shortName.empty() && now.shortName != kit::FilePart(file.listed)) {
    // Listed again, and looked at once more after that: what the listing
    // holds for the new name is this file.
    const bool listed = ListAgain(dir, now.shortName);
    error = pc::LongFindExact(exact, now, true);
    if (error == 0 && now.id == file.id && listed) name = kit::JoinPath(dir, now.shortName);
  }
  pc::SetDosError(pending);
  if (error != 0 || now.id == file.id) return true;
  Failure(kit::JoinPath(dir, kit::ScreenSpelling(file.host)),
          std::string(notDone) + ": " + DosErrorText(pc::kEntryChanged));
  return false;
}

MarkedFiles::MarkedFiles(const FilePaneList& pane) {
  std::optional<bool> hostNames;
  for (uint16_t i = 1; i <= pane.ItemCount() && i != 0; ++i) {
    if (!pane.Marked(i)) continue;
    const std::string name = kit::CutTo(pane.FullName(i), kMaxName);
    if (!hostNames) hostNames = kit::LongNamesOn(name);
    files_.emplace(name, RememberMarked(name, *hostNames));
  }
}

bool MarkedFiles::Reach(const std::string& listed, std::string_view notDone, std::string& name) const {
  auto it = files_.find(listed);
  return ReachMarked(it == files_.end() ? MarkedFile{.listed = listed} : it->second, notDone, name);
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
