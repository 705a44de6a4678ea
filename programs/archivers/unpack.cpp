#include "programs/archivers/unpack.h"

#include <unordered_map>

#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/dos/long_find.h"
#include "pc/dos/long_names.h"
#include "pc/machine/ascii_case.h"
#include "programs/archivers/members.h"

namespace pc::archivers {

namespace {

// What a directory holds, read once: every member's question "is a file of
// that name there?" is then answered without a call to the host, and the
// files the extraction makes are added as they come.
struct Entry {
  uint8_t attr = 0;
  uint32_t stamp = 0;
  std::string madeFrom;  // the stored name of the member that made it, in this run
};
struct Listing {
  // The names as the host has them with long names (a.txt and A.TXT are
  // two), else 8.3 names in upper case.
  std::unordered_map<std::string, Entry> names;
  uint16_t error = 0;  // the DOS error that cut its reading short: what it holds is not known
};

std::string Plural(size_t n, std::string_view one, std::string_view many) {
  return WithSeparators(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

struct Unpacker::State {
  UnpackOptions options;
  std::unordered_map<std::string, Listing> listings;  // full DOS path ending in "\"
  bool replaceAll = false, skipAll = false;
  size_t members = 0, unpacked = 0, notNewer = 0;
  size_t refused = 0, kept = 0, replaced = 0, failed = 0;
  // With long names, the directory the files of the last member were made
  // in is the current directory of the target's drive: the PC then finds
  // it from its 8.3 names, which it keeps, and looks up only the file's own
  // host name for each call ("D:name"), not every part of its path again.
  std::string here;     // that directory, ending in "\"; empty: none
  std::string wasHere;  // the drive's current directory before, given back at the end
  bool moved = false;

  ~State() {
    if (moved) LongChangeDir(wasHere);
  }

  void Line(std::string_view text) { Print(options.program + ": " + std::string(text) + "\r\n"); }

  // The name to give the long services for the file `name` of the
  // directory `dir` (below the target, ending in "\").
  std::string CallName(const std::string& dir, const std::string& name) {
    if (here != dir) {
      const std::string path = dir.size() > 3 ? dir.substr(0, dir.size() - 1) : dir;
      if (!moved) {
        const uint8_t drive = uint8_t(UpperAscii(dir[0]) - 'A' + 1);
        if (LongGetCurrentDir(drive, wasHere) != 0) return dir + name;
        moved = true;
      }
      // A directory whose 8.3 path DOS cannot hold as the current one is
      // named in full.
      here = LongChangeDir(path) == 0 ? dir : std::string();
      if (here.empty()) return dir + name;
    }
    return dir.substr(0, 2) + name;
  }

  bool Long() const { return options.rules == NameRules::Long; }

  Listing& ListingOf(const std::string& dir) {
    auto [it, fresh] = listings.try_emplace(dir);
    if (!fresh) return it->second;
    Listing& l = it->second;
    constexpr uint8_t kAll =
        FileAttr::kReadOnly | FileAttr::kHidden | FileAttr::kSystem | FileAttr::kDirectory | FileAttr::kArchive;
    if (Long()) {
      LongSearchRec rec;
      uint16_t rc = LongFindFirst(dir + "*", kAll, 0, rec);
      for (; rc == 0; rc = LongFindNext(rec)) {
        if (rec.longName == "." || rec.longName == ".." || (rec.attr & FileAttr::kVolume)) continue;
        l.names[rec.longName] = {rec.attr, rec.time, {}};
      }
      LongFindClose(rec);
      if (rc != kNoMoreFiles && rc != kFileNotFound) l.error = rc;
      return l;
    }
    SearchRec rec;
    uint16_t rc = FindFirst(dir + "*.*", kAll, rec);
    for (; rc == 0; rc = FindNext(rec)) {
      if (rec.name == "." || rec.name == ".." || (rec.attr & FileAttr::kVolume)) continue;
      l.names[rec.name] = {rec.attr, rec.time, {}};
    }
    FindClose(rec);
    if (rc != kNoMoreFiles && rc != kFileNotFound) l.error = rc;
    return l;
  }

  // Makes `dir` (below the target, ending in "\") and what is missing above
  // it. A name that cannot be had (a file stands there, the path is longer
  // than DOS takes) is a refusal, anything else a failure; `why` says it.
  enum class Made { Yes, Refused, Failed };
  Made MakeDir(const std::string& dir, std::string_view made, std::string& why) {
    const std::string& target = options.target;
    if (why = PathTooLong(dir, options.rules); !why.empty()) return Made::Refused;
    for (size_t at = dir.find('\\', target.size()); at != std::string::npos; at = dir.find('\\', at + 1)) {
      std::string parent = dir.substr(0, dir.rfind('\\', at - 1) + 1),
                  name = dir.substr(parent.size(), at - parent.size());
      Listing& l = ListingOf(parent);
      if (l.error) {
        why = "cannot read the directory " + Shown(parent) + " (" + DosErrorText(l.error) + ")";
        return Made::Failed;
      }
      auto it = l.names.find(name);
      if (it != l.names.end()) {
        if (it->second.attr & FileAttr::kDirectory) continue;
        why = "a file " + Shown(dir.substr(target.size(), at - target.size())) + " stands where its directory is to be";
        if (!it->second.madeFrom.empty()) why += " (from \"" + Shown(it->second.madeFrom) + "\")";
        return Made::Refused;
      }
      if (uint16_t rc = Long() ? LongMakeDir(dir.substr(0, at)) : pc::MakeDir(dir.substr(0, at))) {
        why = "cannot make the directory " + Shown(dir.substr(0, at)) + " (" + DosErrorText(rc) + ")";
        return Made::Failed;
      }
      l.names[name] = {FileAttr::kDirectory, 0, std::string(made)};
      // A new directory may take the 8.3 name of one beside it (DOCS made
      // beside Docs, which showed as DOCS): the current directory, which
      // the PC keeps in 8.3 names, is set anew for the next file.
      here.clear();
      // A directory just made holds nothing: no need to read it.
      listings.try_emplace(dir.substr(0, at + 1));
      Print("   Creating: " + Shown(dir.substr(target.size(), at + 1 - target.size())) + "\r\n");
    }
    return Made::Yes;
  }

  // What is to be done with a file of the name that is there.
  enum class Choice { Replace, Keep };
  Choice Decide(const std::string& shownPath, const Entry& there, std::string_view stored) {
    if (options.overwrite || replaceAll) return Choice::Replace;
    if (skipAll) return Choice::Keep;
    std::string question = there.madeFrom.empty() ? "  " + shownPath + " exists. Replace it?"
                                                  : "  " + shownPath + " was unpacked from \"" + Shown(there.madeFrom) +
                                                        "\" just now.\r\n  Replace it with \"" + Shown(stored) + "\"?";
    // Esc, or an input that has ended, asks no more.
    switch (AskKey(question + " (Y)es (N)o (A)ll (S)kip all ", "YNAS", 'S')) {
      case 'Y': return Choice::Replace;
      case 'A': replaceAll = true; return Choice::Replace;
      case 'S': skipAll = true; return Choice::Keep;
      default: return Choice::Keep;
    }
  }
};

Unpacker::Unpacker(UnpackOptions options) : s_(std::make_unique<State>()) {
  UnpackOptions& o = s_->options;
  o = std::move(options);
  if (o.target.empty() || o.target.back() != '\\') o.target += '\\';
  // The target in its host names, so that every path below it is made of
  // names that mean one entry each, exactly as they stand.
  if (o.rules == NameRules::Long && o.target.size() > 3) {
    std::string host;
    if (LongNameForm(o.target.substr(0, o.target.size() - 1), NameForm::Long, host) == 0) o.target = host + "\\";
  }
}

Unpacker::~Unpacker() = default;

void Unpacker::Directory(std::string_view stored) {
  if (!s_->options.paths) return;
  std::string why, path = SafeMemberPath(stored, s_->options.rules, why, s_->options.maxName);
  if (path.empty()) return Refuse(stored, why);
  switch (s_->MakeDir(s_->options.target + path + "\\", stored, why)) {
    case State::Made::Refused: return Refuse(stored, why);
    case State::Made::Failed: return Fail(stored, why);
    case State::Made::Yes: break;
  }
  ++s_->members;
  ++s_->unpacked;
}

void Unpacker::Refuse(std::string_view stored, std::string_view why) {
  ++s_->members;
  ++s_->refused;
  s_->Line("skipping " + Shown(stored) + ": " + std::string(why));
}

void Unpacker::Fail(std::string_view stored, std::string_view why) {
  ++s_->members;
  ++s_->failed;
  s_->Line(Shown(stored) + ": " + std::string(why));
}

void Unpacker::File(std::string_view stored, uint32_t stamp, uint8_t attr, std::string_view verb, Producer produce,
                    void* context, bool empty) {
  State& s = *s_;
  std::string why, path = SafeMemberPath(stored, s.options.rules, why, s.options.maxName);
  if (path.empty()) return Refuse(stored, why);
  if (!s.options.paths) path = path.substr(path.find_last_of('\\') + 1);
  const std::string full = s.options.target + path;
  const size_t cut = full.find_last_of('\\');
  const std::string dir = full.substr(0, cut + 1), name = full.substr(cut + 1);
  const std::string shownPath = Shown(path);
  if (why = PathTooLong(full, s.options.rules); !why.empty()) return Refuse(stored, why);
  if (dir.size() > s.options.target.size()) {
    switch (s.MakeDir(dir, {}, why)) {
      case State::Made::Refused: return Refuse(stored, why);
      case State::Made::Failed: return Fail(stored, why);
      case State::Made::Yes: break;
    }
  }
  Listing& l = s.ListingOf(dir);
  // Whether a file of that name stands there is not known: none is made.
  if (l.error) return Fail(stored, "cannot read the directory " + Shown(dir) + " (" + DosErrorText(l.error) + ")");
  ++s.members;
  NewFile file{.path = full, .stamp = stamp, .attr = attr, .empty = empty, .longNames = s.Long()};
  std::string replacedFrom;
  if (auto it = l.names.find(name); it != l.names.end()) {
    const Entry& there = it->second;
    if (there.attr & FileAttr::kDirectory) {
      ++s.refused;
      s.Line("skipping " + Shown(stored) + ": a directory " + shownPath + " stands there");
      return;
    }
    if (s.options.newerOnly && there.madeFrom.empty() && there.stamp >= stamp) {
      ++s.notNewer;
      return;
    }
    if (s.Decide(shownPath, there, stored) == State::Choice::Keep) {
      ++s.kept;
      Print("    Skipped: " + shownPath + " (a file of that name stays)\r\n");
      return;
    }
    file.replacing = true;
    file.oldAttr = there.attr;
    replacedFrom = there.madeFrom;
  }
  if (s.Long()) file.path = s.CallName(dir, name);
  std::string e = WriteWholeFile(file, produce, context);
  if (e == kAppeared) {
    ++s.kept;
    s.Line(shownPath + ": " + e);
    return;
  }
  if (!e.empty()) return Fail(stored, Shown(full) + ": " + e);
  // A member whose DOS name an earlier one of another name had is one
  // member fewer arrived.
  if (!replacedFrom.empty() && replacedFrom != stored) {
    ++s.replaced;
    s.Line(shownPath + " from \"" + Shown(replacedFrom) + "\" is replaced by \"" + Shown(stored) + "\"");
  }
  l.names[name] = {uint8_t(attr | FileAttr::kArchive), stamp, std::string(stored)};
  ++s.unpacked;
  Print("  " + std::string(verb) + " " + shownPath + "\r\n");
}

int Unpacker::Finish() {
  State& s = *s_;
  const size_t arrived = s.unpacked - s.replaced;
  if (arrived + s.notNewer >= s.members) return 0;
  std::string parts;
  auto add = [&](size_t n, const std::string& text) {
    if (n == 0) return;
    parts += (parts.empty() ? "" : ", ") + WithSeparators(n) + " " + text;
  };
  add(s.refused, "refused");
  add(s.kept, "skipped (a file of their name stays)");
  add(s.replaced, "replaced by a later member of the same name");
  add(s.failed, "failed");
  s.Line(WithSeparators(s.members - arrived - s.notNewer) + " of " + Plural(s.members, "member", "members") +
         " not unpacked: " + parts);
  return s.failed > 0 ? 2 : 1;
}

}  // namespace pc::archivers
