#include "pc/archivers/unpack.h"

#include <unordered_map>

#include "pc/archivers/members.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"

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
  std::unordered_map<std::string, Entry> names;  // 8.3, upper case
  uint16_t error = 0;                            // the DOS error that cut its reading short: what it holds is not known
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

  void Line(std::string_view text) { Print(options.program + ": " + std::string(text) + "\r\n"); }

  Listing& ListingOf(const std::string& dir) {
    auto [it, fresh] = listings.try_emplace(dir);
    if (!fresh) return it->second;
    Listing& l = it->second;
    SearchRec rec;
    constexpr uint8_t kAll = FileAttr::kReadOnly | FileAttr::kHidden | FileAttr::kSystem | FileAttr::kDirectory |
                             FileAttr::kArchive;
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
    if (why = PathTooLong(dir); !why.empty()) return Made::Refused;
    for (size_t at = dir.find('\\', target.size()); at != std::string::npos; at = dir.find('\\', at + 1)) {
      std::string parent = dir.substr(0, dir.rfind('\\', at - 1) + 1), name = dir.substr(parent.size(), at - parent.size());
      Listing& l = ListingOf(parent);
      if (l.error) {
        why = "cannot read the directory " + parent + " (" + DosErrorText(l.error) + ")";
        return Made::Failed;
      }
      auto it = l.names.find(name);
      if (it != l.names.end()) {
        if (it->second.attr & FileAttr::kDirectory) continue;
        why = "a file " + dir.substr(target.size(), at - target.size()) + " stands where its directory is to be";
        if (!it->second.madeFrom.empty()) why += " (from \"" + Shown(it->second.madeFrom) + "\")";
        return Made::Refused;
      }
      if (uint16_t rc = pc::MakeDir(dir.substr(0, at))) {
        why = "cannot make the directory " + dir.substr(0, at) + " (" + DosErrorText(rc) + ")";
        return Made::Failed;
      }
      l.names[name] = {FileAttr::kDirectory, 0, std::string(made)};
      // A directory just made holds nothing: no need to read it.
      listings.try_emplace(dir.substr(0, at + 1));
      Print("   Creating: " + dir.substr(target.size(), at + 1 - target.size()) + "\r\n");
    }
    return Made::Yes;
  }

  // What is to be done with a file of the name that is there.
  enum class Choice { Replace, Keep };
  Choice Decide(const std::string& shownPath, const Entry& there, std::string_view stored) {
    if (options.overwrite || replaceAll) return Choice::Replace;
    if (skipAll) return Choice::Keep;
    std::string question = there.madeFrom.empty()
                               ? "  " + shownPath + " exists. Replace it?"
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
  s_->options = std::move(options);
  if (s_->options.target.empty() || s_->options.target.back() != '\\') s_->options.target += '\\';
}

Unpacker::~Unpacker() = default;

void Unpacker::Directory(std::string_view stored) {
  if (!s_->options.paths) return;
  std::string why, path = SafeMemberPath(stored, why);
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
  std::string why, path = SafeMemberPath(stored, why);
  if (path.empty()) return Refuse(stored, why);
  if (!s.options.paths) path = path.substr(path.find_last_of('\\') + 1);
  const std::string full = s.options.target + path;
  const size_t cut = full.find_last_of('\\');
  const std::string dir = full.substr(0, cut + 1), name = full.substr(cut + 1);
  if (why = PathTooLong(full); !why.empty()) return Refuse(stored, why);
  if (dir.size() > s.options.target.size()) {
    switch (s.MakeDir(dir, {}, why)) {
      case State::Made::Refused: return Refuse(stored, why);
      case State::Made::Failed: return Fail(stored, why);
      case State::Made::Yes: break;
    }
  }
  Listing& l = s.ListingOf(dir);
  // Whether a file of that name stands there is not known: none is made.
  if (l.error) return Fail(stored, "cannot read the directory " + dir + " (" + DosErrorText(l.error) + ")");
  ++s.members;
  NewFile file{.path = full, .stamp = stamp, .attr = attr, .empty = empty};
  std::string replacedFrom;
  if (auto it = l.names.find(name); it != l.names.end()) {
    const Entry& there = it->second;
    if (there.attr & FileAttr::kDirectory) {
      ++s.refused;
      s.Line("skipping " + Shown(stored) + ": a directory " + path + " stands there");
      return;
    }
    if (s.options.newerOnly && there.madeFrom.empty() && there.stamp >= stamp) {
      ++s.notNewer;
      return;
    }
    if (s.Decide(path, there, stored) == State::Choice::Keep) {
      ++s.kept;
      Print("    Skipped: " + path + " (a file of that name stays)\r\n");
      return;
    }
    file.replacing = true;
    file.oldAttr = there.attr;
    replacedFrom = there.madeFrom;
  }
  std::string e = WriteWholeFile(file, produce, context);
  if (e == kAppeared) {
    ++s.kept;
    s.Line(path + ": " + e);
    return;
  }
  if (!e.empty()) return Fail(stored, full + ": " + e);
  // A member whose DOS name an earlier one of another name had is one
  // member fewer arrived.
  if (!replacedFrom.empty() && replacedFrom != stored) {
    ++s.replaced;
    s.Line(path + " from \"" + Shown(replacedFrom) + "\" is replaced by \"" + Shown(stored) + "\"");
  }
  l.names[name] = {uint8_t(attr | FileAttr::kArchive), stamp, std::string(stored)};
  ++s.unpacked;
  Print("  " + std::string(verb) + " " + path + "\r\n");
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
