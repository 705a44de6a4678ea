/*
 * Searches one host directory and hands out an entry per call, under both its host name and its
 * 8.3 name. The first call splits the last part off the path as the pattern and prepares either a
 * map of the directory, for wildcards, or the single entry a plain name stands for. First and next
 * calls then advance the same small state machine, kept in the caller's record. An entry from the
 * map must match by name, pass a cheap test of its kind, and pass the attribute test after a look
 * at the host. The state goes when the search ends, fails, is closed or is replaced.
 */
#include "pc/dos/long_find.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "pc/dos/attr.h"
#include "pc/dos/errors.h"
#include "pc/internal/dos/dir_map.h"
#include "pc/internal/dos/dos_path.h"
#include "pc/internal/dos/host_attr.h"
#include "pc/internal/dos/host_error.h"
#include "pc/internal/dos/listed.h"
#include "pc/internal/dos/long_lookup.h"
#include "pc/internal/dos/names.h"
#include "pc/video/video.h"

namespace pc {

// A wildcard search uses map, pattern and next; a search for one name uses only `one`. Both need
// hostDir and dirFd, through which entries are looked at.
struct LongSearchState {
  std::shared_ptr<const dos::DirMap> map;
  std::string hostDir;
  int dirFd = -1;
  std::string pattern;                  // upper case, "*.*" as "*"
  std::optional<dos::MappedEntry> one;  // the entry of a name without wildcards
  uint8_t allowed = 0;
  uint8_t required = 0;
  // Pre: the steps of a search in the order DOS returns them.
  enum Step : uint8_t { Dot, DotDot, Entries, One, Done } step = Done;
  // Index of the first map entry not yet tried; it is what lets the next call go on where the last
  // one stopped.
  size_t next = 0;

  // The state owns the descriptor, so dropping the state is all it takes to close it, on early
  // error returns as well.
  ~LongSearchState() {
    if (dirFd >= 0) close(dirFd);
  }
};

namespace {

// The bytes of the character at `at`: a UTF-8 sequence, else one byte.
size_t CharAt(std::string_view s, size_t at) {
  // The first byte gives the length, so E2 82 AC counts as 3. A sequence that is cut short or has
  // a wrong following byte counts as 1, so a caller always moves forward and never past the end.
  uint8_t b = uint8_t(s[at]);
  size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
  if (at + len > s.size()) return 1;
  for (size_t k = 1; k < len; ++k)
    if ((uint8_t(s[at + k]) & 0xC0) != 0x80) return 1;
  return len;
}

// Both already upper case.
bool MatchFolded(std::string_view name, std::string_view pattern) {
  // Greedy matching that remembers only the latest star. For "ABCC" against "A*C", the star first
  // takes nothing, then "B"; the C matches too early, with one letter left over, so the star takes
  // "BC" and the last C matches. Earlier stars need no second try.
  size_t n = 0, p = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      // A question mark stands for one character and not one byte, so a two-byte letter uses up a
      // single mark.
      n += CharAt(name, n);
      ++p;
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++n;
      ++p;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      // The star grows by whole characters, so matching never restarts in the middle of a
      // sequence.
      resume += CharAt(name, resume);
      n = resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // "README.*" and "*." take a name without an extension, as DOS has it.
  if (p < pattern.size() && pattern[p] == '.' && name.find('.') == std::string_view::npos) {
    // For "README" against "README.*" the name ends with p at the dot; q passes the star, reaches
    // the end, and the name matches. With "README.T*" q stops at the T, so it does not.
    size_t q = p + 1;
    while (q < pattern.size() && pattern[q] == '*') ++q;
    if (q == pattern.size()) p = q;
  }
  return p == pattern.size();
}

std::string PatternOf(std::string_view pattern) {
  return pattern == "*.*" ? std::string("*") : dos::UpperUtf8(pattern);
}

uint64_t Ticks(const statx_timestamp& t) { return FileTimeOf(t.tv_sec, t.tv_nsec); }

void Fill(LongSearchRec& rec, std::string longName, std::string shortName, const struct statx& sx, uint8_t attr,
          uint32_t time, bool file) {
  rec.attr = attr;
  rec.written = Ticks(sx.stx_mtime);
  // Creation and access times are read only when the host reports them as filled in; the write
  // time stands in otherwise.
  rec.created = (sx.stx_mask & STATX_BTIME) ? Ticks(sx.stx_btime) : rec.written;
  rec.accessed = (sx.stx_mask & STATX_ATIME) ? Ticks(sx.stx_atime) : rec.written;
  rec.time = time;
  rec.size = file ? sx.stx_size : 0;
  rec.longName = std::move(longName);
  rec.shortName = std::move(shortName);
}

// What the name and kind already exclude costs no look at the host.
bool Candidate(const dos::MappedEntry& e, uint8_t allowed) {
  if (e.kind == dos::EntryKind::Dir && !(allowed & FileAttr::kDirectory)) return false;
  if (e.kind == dos::EntryKind::Special && !(allowed & FileAttr::kSystem)) return false;
  // A leading dot alone makes an entry hidden here, so it can be dropped by name. Entries that
  // pass still have to satisfy Wanted, which sees the real attributes.
  return e.host[0] != '.' || (allowed & FileAttr::kHidden);
}

bool Wanted(uint8_t attr, uint8_t allowed, uint8_t required) {
  constexpr uint8_t kExcluding = FileAttr::kHidden | FileAttr::kSystem | FileAttr::kDirectory;
  // Hidden, system and directory each have to be allowed, while read-only and archive never keep
  // an entry out. A hidden directory searched for with only the directory bit allowed still has
  // the hidden bit left over and is refused. Required bits must all be present.
  return (attr & kExcluding & ~allowed) == 0 && (attr & required) == required;
}

// The entry handed out (0), kNoMoreFiles when it has gone or is not
// wanted, or the DOS error of a look at it that failed: an entry that is
// there but cannot be looked at ends the search, which would pass for the
// whole without it.
uint16_t Give(LongSearchState& s, const dos::MappedEntry& e, LongSearchRec& rec, bool listed) {
  if (!Candidate(e, s.allowed)) return kNoMoreFiles;
  dos::HostFacts facts;
  dos::EntryInfo info;
  dos::FetchFacts(s.dirFd, s.hostDir, e, facts);
  if (facts.error) return dos::HostError(facts.error, dos::HostWork::Read);
  if (!dos::InfoFromFacts(e, facts, info) || !Wanted(info.attr, s.allowed, s.required)) return kNoMoreFiles;
  if (listed) dos::NoteListedLong(s.hostDir, e, info);
  Fill(rec, e.host, e.dos, facts.sx, info.attr, info.time, e.kind == dos::EntryKind::File);
  return kDosOk;
}

uint16_t Step(LongSearchRec& rec) {
  LongSearchState& s = *rec.state;
  while (s.step != LongSearchState::Done) {
    switch (s.step) {
      case LongSearchState::Dot:
      case LongSearchState::DotDot: {
        bool dot = s.step == LongSearchState::Dot;
        // Moved on before the tests, so a dot entry that is skipped leads to the next step and one
        // that is handed out is not given twice.
        s.step = dot ? LongSearchState::DotDot : LongSearchState::Entries;
        const char* name = dot ? "." : "..";
        // These entries count as plain directories: requiring any other bit, such as hidden,
        // leaves them out.
        if (!(s.allowed & FileAttr::kDirectory) || (s.required & ~FileAttr::kDirectory) ||
            !MatchFolded(name, s.pattern))
          break;
        struct statx sx;
        unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
        // With an empty path the descriptor itself is examined, which is the directory searched;
        // ".." is taken relative to it. A failed look skips the entry and the search goes on.
        if (statx(s.dirFd, dot ? "" : "..", dot ? AT_EMPTY_PATH : 0, mask, &sx) != 0) break;
        dos::EntryInfo info;
        dos::DotInfo(sx, info);
        Fill(rec, name, name, sx, info.attr, info.time, false);
        return kDosOk;
      }
      case LongSearchState::Entries: {
        const auto& entries = s.map->entries;
        while (s.next < entries.size()) {
          // The index advances before the entry is tried, so neither a skip nor a return can meet
          // the same entry again.
          const dos::MappedEntry& e = entries[s.next++];
          // Either name may match. The host name is folded here, while the 8.3 name is compared as
          // the map holds it.
          if (e.removed || !(MatchFolded(dos::UpperUtf8(e.host), s.pattern) || MatchFolded(e.dos, s.pattern))) continue;
          // From Give, kNoMoreFiles means only that this entry is passed over; success and real
          // errors both leave the loop.
          if (uint16_t given = Give(s, e, rec, true); given != kNoMoreFiles) return given;
        }
        s.step = LongSearchState::Done;
        break;
      }
      case LongSearchState::One:
        s.step = LongSearchState::Done;
        // A search for one name lists nothing: it looks at what the name
        // stands for now.
        if (uint16_t given = Give(s, *s.one, rec, false); given != kNoMoreFiles) return given;
        break;
      case LongSearchState::Done: break;
    }
  }
  return kNoMoreFiles;
}

}  // namespace

bool MatchesLongPattern(std::string_view name, std::string_view pattern) {
  return MatchFolded(dos::UpperUtf8(name), PatternOf(pattern));
}

uint16_t LongFindFirst(std::string_view path, uint8_t allowed, uint8_t required, LongSearchRec& rec) {
  // An earlier search in the same record ends here, before anything can fail, so an error never
  // leaves the old one running.
  rec.state.reset();
  FlushIfDue();
  dos::DosPath parsed;
  if (uint16_t error = dos::ParseDosPath(path, dos::PathUse::Search, parsed, dos::Names::Long)) return dos::Fail(error);
  const dos::Drive& drive = dos::State().drives[parsed.drive];
  auto s = std::make_shared<LongSearchState>();
  s->allowed = allowed;
  s->required = required;
  std::string pattern;
  bool hostNamed = false;
  if (!parsed.parts.empty()) {
    // Asked while the last part is still in the list, because the part is moved out and removed
    // just below.
    hostNamed = parsed.HostNamed(parsed.parts.size() - 1);
    pattern = std::move(parsed.parts.back());
    parsed.parts.pop_back();
  }
  if (uint16_t error = dos::ResolveDir(drive, parsed, parsed.parts.size(), s->hostDir)) return dos::Fail(error);
  // The root alone comes here with an empty pattern: hostNamed is still false, the look-up is
  // skipped, and the search ends with kNoMoreFiles.
  if (pattern.find_first_of("*?") == std::string::npos) {
    dos::LongMatch found;
    // A device's name is no entry of any directory.
    if (hostNamed)
      if (uint16_t error = dos::LookUpLong(s->hostDir, drive.realRoot, pattern, false, found)) return dos::Fail(error);
    if (found.host.empty()) return dos::Fail(kNoMoreFiles);
    // A folder that may be entered but not read still shows a name known.
    s->dirFd = open(s->hostDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (s->dirFd < 0) return dos::Fail(dos::HostDirError(errno));
    s->one = dos::MappedEntry{found.host, dos::DosNameIn(drive, s->hostDir, found.host), found.kind, found.link};
    s->step = LongSearchState::One;
  } else {
    uint16_t error = 0;
    s->map = dos::MapDirectory(s->hostDir, drive.realRoot, error, nullptr, &s->dirFd, nullptr);
    if (!s->map) return dos::Fail(error ? error : kPathNotFound);
    s->pattern = PatternOf(pattern);
    // The last part is already gone from the list, so an empty list means the root is searched,
    // and the root shows no "." or "..".
    s->step = parsed.parts.empty() ? LongSearchState::Entries : LongSearchState::Dot;
  }
  // Has to be in place before Step, which works on the state in the record.
  rec.state = std::move(s);
  if (uint16_t result = Step(rec)) {
    rec.state.reset();
    return dos::Fail(result);
  }
  return kDosOk;
}

uint16_t LongFindNext(LongSearchRec& rec) {
  if (!rec.state) return dos::Fail(kNoMoreFiles);
  FlushIfDue();
  if (uint16_t result = Step(rec)) {
    // Dropped at the end and on an error alike, so a failure is reported once and later calls
    // answer kNoMoreFiles.
    rec.state.reset();
    return dos::Fail(result);
  }
  return kDosOk;
}

uint16_t LongFindClose(LongSearchRec& rec) {
  rec.state.reset();
  return kDosOk;
}

}  // namespace pc
