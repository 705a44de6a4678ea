/*
 * Turns a DOS path as a program spells it into a drive and a list of parts, then follows those
 * parts through the host's directories. ParseDosPath does the first half as text, starting from
 * the drive's current directory if the path is relative, and hands names that are not plain DOS
 * ones to ParseLongPath. ResolveEntry does the second half for a whole path: ResolveDir finds the
 * folder, then the last part is looked up in it. While folders are trusted, ResolveDir remembers
 * what it found, and a new trust epoch empties that memory.
 */
#include "pc/internal/dos/dos_path.h"

#include <unordered_map>

#include "pc/dos/errors.h"
#include "pc/dos/paths.h"
#include "pc/internal/dos/dir_map.h"
#include "pc/internal/dos/long_lookup.h"
#include "pc/internal/dos/names.h"
#include "pc/machine/ascii_case.h"

namespace pc::dos {

// The root keeps its backslash: drive 2 without parts gives "C:\", with DOS and TEMP it gives
// "C:\DOS\TEMP".
std::string DosPath::Full() const {
  std::string full(1, char('A' + drive));
  full += ":\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) full += '\\';
    full += parts[i];
  }
  return full;
}

// Without a slash, rfind returns npos and adding 1 wraps to 0, so the whole string comes back.
std::string HostBaseName(const std::string& hostPath) { return hostPath.substr(hostPath.rfind('/') + 1); }

std::vector<std::string_view> PathPieces(std::string_view path) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // Running one step past the end pushes the last piece too: "\DOS\" gives "", "DOS" and "", and
  // an empty path gives one empty piece. The pieces are views into the caller's text and must not
  // outlive it.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      pieces.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

// Removes a leading "X:" from the path, so the caller goes on with only what follows the drive.
// Without one the current drive is used, which must be present as well.
uint16_t TakeDrive(std::string_view& path, int& drive) {
  DosState& st = State();
  if (path.size() >= 2 && path[1] == ':') {
    char letter = path[0];
    letter = internal::UpperAscii(letter);
    if (letter < 'A' || letter > 'Z' || !st.drives[letter - 'A'].present) return kInvalidDrive;
    drive = letter - 'A';
    path.remove_prefix(2);
  } else {
    drive = st.current;
    if (!DriveAt(drive)) return kInvalidDrive;
  }
  return kDosOk;
}

uint16_t ParseDosPath(std::string_view path, PathUse use, DosPath& out, Names names) {
  if (names != Names::Dos) return ParseLongPath(path, use, names, out);
  DosState& st = State();
  out = {};
  // DOS takes the name as the caller spelled it into its buffer, so the
  // spelling counts as well as what it comes to.
  if (path.size() > st.fullNameLimit) return kPathNotFound;
  if (uint16_t error = TakeDrive(path, out.drive)) return error;
  bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  // Each drive has its own current directory: with C: in \GAMES, "C:SAVE" becomes GAMES, SAVE.
  if (!absolute) out.parts = st.drives[out.drive].cwd;

  const std::vector<std::string_view> pieces = PathPieces(path);
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string_view piece = pieces[i];
    bool last = i + 1 == pieces.size();
    if (piece.empty()) {
      // "\" alone, a leading backslash, or "DOS\" for a directory.
      if (i == 0 || (last && use == PathUse::Dir)) continue;
      // Reached by a doubled separator, as in "A\\B", or by a trailing one where the path is not
      // used as a directory.
      return kPathNotFound;
    }
    if (piece == ".") continue;
    if (piece == "..") {
      if (!out.parts.empty()) out.parts.pop_back();  // never above the root
      continue;
    }
    std::string name;
    if (!CutDosName(piece, use == PathUse::Search && last, name)) return kPathNotFound;
    out.parts.push_back(std::move(name));
  }
  // Unless the path names a directory, its last part is a file name or search pattern and does not
  // count towards the directory limit.
  size_t dirParts = use == PathUse::Dir ? out.parts.size() : (out.parts.empty() ? 0 : out.parts.size() - 1);
  // The 1 is the leading backslash; later parts each add their separator: DOS and TEMP give 1 + 3
  // + 5 = 9, the length of "\DOS\TEMP".
  size_t dirLength = 1;
  for (size_t i = 0; i < dirParts; ++i) dirLength += out.parts[i].size() + (i ? 1 : 0);
  if (dirLength > kMaxDirPathLength) return kPathNotFound;
  // Checked again because a short relative spelling can grow past the limit once the current
  // directory is put before it.
  if (out.Full().size() > st.fullNameLimit) return kPathNotFound;
  return kDosOk;
}

namespace {

// The folder paths found within a FolderTrust, by drive and parts as
// given: each is found once an operation, not once a call.
struct ResolvedDir {
  std::string hostDir;
  bool ambiguous = false;
};
struct ResolvedDirs {
  uint64_t epoch = 0;
  std::unordered_map<std::string, ResolvedDir> byPath;
};
ResolvedDirs& Resolved() {
  static ResolvedDirs resolved;
  return resolved;
}

// The mark before each part both separates the parts and tells the two kinds of lookup apart, so
// the same spelling taken as a host name and as a DOS name never shares an entry.
std::string ResolvedKey(const DosPath& path, size_t count) {
  std::string key(1, char('A' + path.drive));
  for (size_t i = 0; i < count; ++i) {
    key += path.HostNamed(i) ? '\x01' : '\x02';
    key += path.parts[i];
  }
  return key;
}

uint16_t ResolveDirOnHost(const Drive& drive, const DosPath& path, size_t count, std::string& hostDir, bool* ambiguous);

}  // namespace

// Leaves the epoch as it is, so folders found later under the same trust are kept again.
void ForgetResolvedDirs() {
  ResolvedDirs& r = Resolved();
  if (!r.byPath.empty()) r.byPath.clear();
}

// Finds the host folder for the first `count` parts. `ambiguous` may be null and is only ever
// raised, never lowered, so the caller must start it at false.
uint16_t ResolveDir(const Drive& drive, const DosPath& path, size_t count, std::string& hostDir, bool* ambiguous) {
  if (count == 0 || !TrustingFolders()) return ResolveDirOnHost(drive, path, count, hostDir, ambiguous);
  ResolvedDirs& r = Resolved();
  if (r.epoch != FolderTrustEpoch()) {
    r.byPath.clear();
    r.epoch = FolderTrustEpoch();
  }
  const std::string key = ResolvedKey(path, count);
  if (auto it = r.byPath.find(key); it != r.byPath.end()) {
    hostDir = it->second.hostDir;
    if (ambiguous && it->second.ambiguous) *ambiguous = true;
    return kDosOk;
  }
  // Collected even when the caller passes no `ambiguous`, since the kept entry may later answer a
  // caller who does. Failures are not kept, so a missing folder is looked up again each time.
  bool found = false;
  if (uint16_t error = ResolveDirOnHost(drive, path, count, hostDir, &found)) return error;
  if (ambiguous && found) *ambiguous = true;
  // A drive's folders are few next to its files: the paths kept are bounded all the same.
  if (r.byPath.size() >= 4096) r.byPath.clear();
  r.byPath.emplace(key, ResolvedDir{hostDir, found});
  return kDosOk;
}

namespace {

// Builds hostDir one part at a time, each looked up in the folder reached so far. After an error
// it holds only the part of the way that was found.
uint16_t ResolveDirOnHost(const Drive& drive, const DosPath& path, size_t count, std::string& hostDir,
                          bool* ambiguous) {
  hostDir = drive.root;
  for (size_t i = 0; i < count; ++i) {
    if (path.HostNamed(i)) {
      LongMatch found;
      if (uint16_t error = LookUpLong(hostDir, drive.realRoot, path.parts[i], false, found)) return error;
      if (found.host.empty() || found.kind != EntryKind::Dir) return kPathNotFound;
      if (ambiguous && found.ambiguous) *ambiguous = true;
      // A drive whose root is "/" already ends in a separator, and a second one would give "//".
      if (hostDir != "/") hostDir += '/';
      hostDir += found.host;
      continue;
    }
    std::shared_ptr<const DirMap> map;
    uint16_t error = 0;
    const MappedEntry* e = FindInDirectory(hostDir, drive.realRoot, path.parts[i], map, &error);
    // Without a map the folder itself could not be searched; with a map but no entry, only the
    // name is missing.
    if (!map) return error ? error : kPathNotFound;
    if (!e || e->kind != EntryKind::Dir) return kPathNotFound;
    if (hostDir != "/") hostDir += '/';
    hostDir += e->host;
  }
  return kDosOk;
}

}  // namespace

// A missing last part is not an error: the result is kDosOk with `exists` false and `path` set to
// where the entry would be. Callers must test `exists` themselves. The path's drive indexes the
// table unchecked, so it must come from a successful parse.
uint16_t ResolveEntry(const DosPath& path, HostEntry& out, Purpose purpose) {
  const Drive& drive = State().drives[path.drive];
  out = {};
  if (path.parts.empty()) {
    out.path = drive.root;
    out.exists = true;
    out.kind = EntryKind::Dir;
    return kDosOk;
  }
  bool dirAmbiguous = false;
  if (uint16_t error = ResolveDir(drive, path, path.parts.size() - 1, out.parent, &dirAmbiguous)) return error;
  // When more than one host folder could be meant, looking is allowed but any other purpose is
  // refused, lest it act on the wrong one.
  if (dirAmbiguous && purpose != Purpose::Look) return kAccessDenied;
  out.ambiguous = dirAmbiguous;
  if (path.HostNamed(path.parts.size() - 1)) {
    LongMatch found;
    const std::string& name = path.parts.back();
    // A new host name is taken as spelled without a lookup, so `exists` stays false whatever the
    // folder holds.
    if (purpose == Purpose::MakeNew) {
      out.hostNamed = true;
      out.path = (out.parent == "/" ? "/" : out.parent + "/") + name;
      return kDosOk;
    }
    if (uint16_t error = LookUpLong(out.parent, drive.realRoot, name, purpose != Purpose::Look, found)) return error;
    out.hostNamed = true;
    // A name not found keeps the caller's spelling, unlike a DOS name below, which is put in lower
    // case.
    out.path = (out.parent == "/" ? "/" : out.parent + "/") + (found.host.empty() ? name : found.host);
    out.exists = !found.host.empty();
    out.kind = found.kind;
    out.link = found.link;
    out.ambiguous = dirAmbiguous || found.ambiguous;
    return kDosOk;
  }
  std::shared_ptr<const DirMap> map;
  uint16_t error = 0;
  const MappedEntry* e = FindInDirectory(out.parent, drive.realRoot, path.parts.back(), map, &error);
  if (!map) return error ? error : kPathNotFound;
  std::string prefix = out.parent == "/" ? "/" : out.parent + "/";
  if (e) {
    out.path = prefix + e->host;
    out.exists = true;
    out.kind = e->kind;
    out.link = e->link;
  } else {
    // Names the PC creates are lower case, as Linux shows short FAT names.
    out.path = prefix + internal::LowerAscii(path.parts.back());
  }
  return kDosOk;
}

std::string DosNameIn(const Drive& drive, const std::string& hostDir, std::string_view hostName) {
  return DosNameOfHost(hostDir, drive.realRoot, hostName);
}

}  // namespace pc::dos
