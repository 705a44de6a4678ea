#include "pc/dos/find.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/errors.h"
#include "pc/internal/dos/dir_map.h"
#include "pc/internal/dos/dos_path.h"
#include "pc/internal/dos/fetch_pool.h"
#include "pc/internal/dos/host_attr.h"
#include "pc/internal/dos/host_error.h"
#include "pc/internal/dos/listed.h"
#include "pc/internal/dos/read_ahead.h"
#include "pc/machine/memory.h"
#include "pc/video/video.h"

namespace pc {

struct SearchState {
  std::shared_ptr<const dos::DirMap> map;
  std::string hostDir;
  int dirFd = -1;
  std::array<char, 11> pattern{};
  bool exact = false;  // no wildcards: one lookup instead of a scan
  std::string exactName;
  uint8_t mask = 0;
  bool dirsOnly = false;  // SearchNeeds::DirectoryNames
  // A walk's search (TreeTotals or DirectoryNames, attribute 10h, every
  // name): the entries WalkWanted lets through, their facts read ahead or
  // fetched here one by one.
  bool walk = false;
  dos::WalkNeeds walkNeeds = dos::WalkNeeds::Totals;
  bool ownsWalk = false;  // the root's search, which began the walk
  dos::WalkDir ahead;
  bool aheadTaken = false;  // the entries are those of `ahead`
  size_t aheadAt = 0;
  // Pre: the steps of a search in the order DOS returns them.
  enum Step : uint8_t { Label, Dot, DotDot, Entries, Done } step = Label;
  size_t next = 0;
  int drive = 0;
  bool root = false;
  struct statx dirStat {};  // "." as the host said when the search began
  // The wanted entries' facts fetched ahead (".." first when it is wanted);
  // `taken` of them handed out.
  std::shared_ptr<dos::FactsBatch> batch;
  size_t taken = 0;
  bool parentAhead = false;

  ~SearchState() {
    // No worker may be on the directory when it closes.
    if (batch) batch->Abandon();
    if (dirFd >= 0) close(dirFd);
    if (ownsWalk) dos::EndWalk();
  }
};

namespace {

// A name in the blank-padded 11-character form DOS compares: `*` fills its
// part with `?`.
std::array<char, 11> To11(std::string_view name) {
  std::array<char, 11> out;
  out.fill(' ');
  if (name == "." || name == "..") {
    for (size_t i = 0; i < name.size(); ++i) out[i] = '.';
    return out;
  }
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  auto fill = [&](std::string_view part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (size_t k = i; k < width; ++k) out[at + k] = '?';
        return;
      }
      out[at + i] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

bool Match11(const std::array<char, 11>& name, const std::array<char, 11>& pattern) {
  for (size_t i = 0; i < 11; ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

// A volume-label search asks for nothing else.
bool DotWanted(uint8_t mask, const std::array<char, 11>& pattern, bool dot) {
  if (mask == FileAttr::kVolume || !(mask & FileAttr::kDirectory)) return false;
  return Match11(To11(dot ? "." : ".."), pattern);
}

bool Wanted(uint8_t attr, uint8_t mask) {
  constexpr uint8_t kExcluding = FileAttr::kHidden | FileAttr::kSystem | FileAttr::kDirectory;
  return (attr & kExcluding & ~mask) == 0;
}

// What the name and kind already exclude costs no look at the host.
bool Candidate(const dos::MappedEntry& e, uint8_t mask) {
  if (e.kind == dos::EntryKind::Dir && !(mask & FileAttr::kDirectory)) return false;
  if (e.kind == dos::EntryKind::Special && !(mask & FileAttr::kSystem)) return false;
  return e.host[0] != '.' || (mask & FileAttr::kHidden);
}

// What a tree walk's search of a directory (every name, directories too)
// hands out, so that a directory read ahead gives exactly that.
bool AllNames(const std::array<char, 11>& pattern) {
  for (char c : pattern)
    if (c != '?') return false;
  return true;
}

void Fill(SearchRec& rec, std::string name, const dos::EntryInfo& info) {
  rec.name = std::move(name);
  rec.attr = info.attr;
  rec.size = info.size;
  rec.time = info.time;
}

// The next entry of a walk's search, in host order; false at the end.
bool StepWalk(SearchState& s, SearchRec& rec) {
  if (s.aheadTaken) {
    // As a worker read it when the walk began it: a snapshot, as any
    // search's is of what it has not handed out yet.
    while (s.aheadAt < s.ahead.entries.size()) {
      const dos::WalkEntry& e = s.ahead.entries[s.aheadAt++];
      ++s.next;
      if (!e.found || !Wanted(e.attr, s.mask)) continue;
      dos::EntryInfo info;
      if (e.subdir != dos::kNoSubdir) {
        const dos::WalkSubdir& sub = s.ahead.subdirs[e.subdir];
        info = sub.info;
        if (s.walkNeeds == dos::WalkNeeds::Totals)
          dos::NoteListed(s.hostDir, dos::MappedEntry{sub.host, e.dos, dos::EntryKind::Dir, sub.link}, info);
      }
      info.attr = e.attr;
      info.size = e.size;
      info.time = 0;
      Fill(rec, e.dos, info);
      return true;
    }
    return false;
  }
  const auto& entries = s.map->entries;
  while (s.next < entries.size()) {
    const dos::MappedEntry& e = entries[s.next++];
    if (!dos::WalkWanted(e, s.walkNeeds) || s.dirFd < 0) continue;
    dos::EntryInfo info;
    int error = 0;
    if (!dos::FetchWalkInfo(s.dirFd, s.hostDir, e, s.walkNeeds == dos::WalkNeeds::Names, info, error)) continue;
    if (!Wanted(info.attr, s.mask)) {
      if (e.kind == dos::EntryKind::Dir)
        dos::LeaveOutOfWalk(s.hostDir == "/" ? "/" + e.host : s.hostDir + "/" + e.host);
      continue;
    }
    // The tree lists directories; a file is only added to a total.
    if (s.walkNeeds == dos::WalkNeeds::Totals && e.kind == dos::EntryKind::Dir) dos::NoteListed(s.hostDir, e, info);
    Fill(rec, e.dos, info);
    return true;
  }
  return false;
}

uint16_t Step(SearchRec& rec) {
  SearchState& s = *rec.state;
  while (s.step != SearchState::Done) {
    switch (s.step) {
      case SearchState::Label: {
        s.step = s.root ? SearchState::Entries : SearchState::Dot;
        const std::string& label = dos::State().drives[s.drive].described.label;
        if (!s.root || !(s.mask & FileAttr::kVolume) || label.empty()) break;
        std::string shown = label.substr(0, 8);
        if (label.size() > 8) shown += "." + label.substr(8, 3);
        std::array<char, 11> padded;
        padded.fill(' ');
        for (size_t i = 0; i < label.size() && i < 11; ++i) padded[i] = label[i];
        if (!Match11(padded, s.pattern)) break;
        dos::EntryInfo info;
        dos::InfoOfPath(s.hostDir, dos::EntryKind::Dir, info);
        info.attr = FileAttr::kVolume;
        info.size = 0;
        Fill(rec, shown, info);
        return kDosOk;
      }
      case SearchState::Dot:
      case SearchState::DotDot: {
        bool dot = s.step == SearchState::Dot;
        s.step = dot ? SearchState::DotDot : SearchState::Entries;
        if (s.dirsOnly || s.walk || !DotWanted(s.mask, s.pattern, dot)) break;
        dos::EntryInfo info;
        dos::HostFacts facts;
        if (dot) {
          dos::DotInfo(s.dirStat, info);
        } else if (s.parentAhead && s.batch->Take(0, facts)) {
          if (!facts.found) break;
          dos::DotInfo(facts.sx, info);
        } else if (!dos::InfoOfDirFd(s.dirFd, "..", info)) {
          break;
        }
        Fill(rec, dot ? "." : "..", info);
        return kDosOk;
      }
      case SearchState::Entries: {
        if (s.mask == FileAttr::kVolume) {
          s.step = SearchState::Done;
          break;
        }
        if (s.walk) {
          if (StepWalk(s, rec)) return kDosOk;
          s.step = SearchState::Done;
          break;
        }
        const auto& entries = s.map->entries;
        while (s.batch && s.taken < s.batch->size()) {
          const dos::MappedEntry& e = entries[s.batch->IndexAt(s.taken)];
          dos::HostFacts facts;
          if (!s.batch->Take(s.taken, facts)) {
            // The PC changed the host since: ask again from this entry on.
            s.next = s.batch->IndexAt(s.taken);
            s.batch->Abandon();
            s.batch.reset();
            break;
          }
          s.next = s.batch->IndexAt(s.taken++) + 1;
          // An entry that is there but cannot be looked at ends the search
          // with the cause: a list without it would pass for the whole.
          if (facts.error) return dos::HostError(facts.error, dos::HostWork::Read);
          dos::EntryInfo info;
          if (!dos::InfoFromFacts(e, facts, info) || !Wanted(info.attr, s.mask)) continue;
          if (!s.dirsOnly) dos::NoteListed(s.hostDir, e, info);
          Fill(rec, e.dos, info);
          return kDosOk;
        }
        if (s.batch) {
          s.batch.reset();
          s.next = entries.size();
        }
        while (s.next < entries.size()) {
          const dos::MappedEntry* e = nullptr;
          if (s.exact) {
            e = s.map->Find(s.exactName);
            s.next = entries.size();
            if (!e) break;
          } else {
            e = &entries[s.next++];
            if (e->removed || !Match11(To11(e->dos), s.pattern)) continue;
          }
          if (!Candidate(*e, s.mask) || (s.dirsOnly && e->kind != dos::EntryKind::Dir)) continue;
          dos::EntryInfo info;
          if (s.dirFd < 0) continue;
          dos::HostFacts facts;
          dos::FetchFacts(s.dirFd, s.hostDir, *e, facts, s.dirsOnly);
          if (facts.error) return dos::HostError(facts.error, dos::HostWork::Read);
          if (!dos::InfoFromFacts(*e, facts, info)) continue;
          if (!Wanted(info.attr, s.mask)) continue;
          // A count of directory names looks at no file's identity: it
          // leaves what earlier listings noted alone.
          if (!s.exact && !s.dirsOnly) dos::NoteListed(s.hostDir, *e, info);
          Fill(rec, e->dos, info);
          return kDosOk;
        }
        s.step = SearchState::Done;
        break;
      }
      case SearchState::Done: break;
    }
  }
  return kNoMoreFiles;
}

#pragma pack(push, 1)
// The search record DOS keeps at the disk transfer address.
struct DtaRecord {
  uint8_t drive;        // 00h 1 for A:
  char pattern[11];     // 01h blank-padded name and extension
  uint8_t mask;         // 0Ch
  uint16_t entry;       // 0Dh
  uint8_t reserved[6];  // 0Fh
  uint8_t attr;         // 15h
  uint16_t time;        // 16h
  uint16_t date;        // 18h
  uint32_t size;        // 1Ah
  char name[13];        // 1Eh NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(DtaRecord) == 43 && offsetof(DtaRecord, attr) == 0x15 && offsetof(DtaRecord, size) == 0x1A &&
              offsetof(DtaRecord, name) == 0x1E);

// Programs that read the DTA after a search see what DOS would leave there.
void WriteDta(const SearchRec& rec) {
  FarPtr dta = GetDta();
  if (dta.IsNull() || !rec.state) return;
  DtaRecord r{};
  r.drive = uint8_t(rec.state->drive + 1);
  std::memcpy(r.pattern, rec.state->pattern.data(), 11);
  r.mask = rec.state->mask;
  r.entry = uint16_t(rec.state->next);
  r.attr = rec.attr;
  r.time = uint16_t(rec.time);
  r.date = uint16_t(rec.time >> 16);
  r.size = rec.size;
  std::memcpy(r.name, rec.name.data(), std::min<size_t>(rec.name.size(), 12));
  std::memcpy(Mem(dta), &r, sizeof r);
}

// A scan of a larger directory has the facts of its candidates fetched
// ahead; the search still returns them one by one in host order.
void StartBatch(SearchState& s, uint8_t attrMask) {
  if (!s.dirsOnly && !s.exact && attrMask != FileAttr::kVolume && s.dirFd >= 0 &&
      s.map->entries.size() >= dos::kMinFactsBatch) {
    std::vector<uint32_t> wanted;
    wanted.reserve(s.map->entries.size() + 1);
    bool parent = !s.root && !s.dirsOnly && DotWanted(attrMask, s.pattern, false);
    if (parent) wanted.push_back(dos::FactsBatch::kParent);
    const auto& entries = s.map->entries;
    for (uint32_t i = 0; i < entries.size(); ++i)
      if (!entries[i].removed && Candidate(entries[i], attrMask) && Match11(To11(entries[i].dos), s.pattern) &&
          (!s.dirsOnly || entries[i].kind == dos::EntryKind::Dir))
        wanted.push_back(i);
    s.batch = dos::StartFacts(s.dirFd, s.hostDir, s.map, std::move(wanted), s.dirsOnly);
    s.parentAhead = s.batch && parent;
    s.taken = s.parentAhead ? 1 : 0;
  }
}

}  // namespace

bool MatchesDosPattern(std::string_view name, std::string_view pattern) { return Match11(To11(name), To11(pattern)); }

uint16_t FindFirst(std::string_view path, uint8_t attrMask, SearchRec& rec, SearchNeeds needs) {
  rec.state.reset();
  FlushIfDue();
  dos::DosPath parsed;
  if (uint16_t error = dos::ParseDosPath(path, dos::PathUse::Search, parsed)) return dos::Fail(error);
  const dos::Drive& drive = dos::State().drives[parsed.drive];
  auto s = std::make_shared<SearchState>();
  s->drive = parsed.drive;
  s->mask = attrMask;
  s->dirsOnly = needs == SearchNeeds::DirectoryNames;
  std::string pattern = parsed.parts.empty() ? std::string() : parsed.parts.back();
  if (!parsed.parts.empty()) parsed.parts.pop_back();
  s->root = parsed.parts.empty();
  if (uint16_t error = dos::ResolveDir(drive, parsed, parsed.parts.size(), s->hostDir)) return dos::Fail(error);
  s->pattern = To11(pattern);
  s->exact = pattern.find_first_of("*?") == std::string::npos;
  s->exactName = pattern;
  // A walk's search: its subdirectories are read ahead, and it may find
  // itself read ahead.
  s->walk = needs != SearchNeeds::Everything && attrMask == FileAttr::kDirectory && !s->exact && !pattern.empty() &&
            AllNames(s->pattern);
  s->walkNeeds = needs == SearchNeeds::TreeTotals ? dos::WalkNeeds::Totals : dos::WalkNeeds::Names;
  if (s->walk && !s->root && dos::TakeWalkDir(s->hostDir, s->walkNeeds, s->ahead)) {
    s->aheadTaken = true;
  } else {
    uint16_t error = 0;
    // A walk passes each directory once: below the root, what it reads is
    // not cached but for its subdirectories' names.
    const bool keep = !s->walk || s->root || !dos::Walking();
    s->map = dos::MapDirectory(s->hostDir, drive.realRoot, error, nullptr, &s->dirFd, &s->dirStat, keep);
    if (!s->map) return dos::Fail(error ? error : kPathNotFound);
    if (pattern.empty()) return dos::Fail(kNoMoreFiles);
    if (!s->walk) {
      StartBatch(*s, attrMask);
    } else if (s->root) {
      dos::BeginWalk(s->hostDir, *s->map, drive.realRoot, s->walkNeeds);
      s->ownsWalk = dos::Walking();
    } else {
      if (!keep) dos::KeepWalkNames(s->hostDir, *s->map);
      dos::OfferChildren(s->hostDir, *s->map);
    }
  }
  rec.state = std::move(s);
  uint16_t result = Step(rec);
  if (result) {
    rec.state.reset();
    return dos::Fail(result);
  }
  WriteDta(rec);
  return kDosOk;
}

uint16_t FindNext(SearchRec& rec) {
  if (!rec.state) return dos::Fail(kNoMoreFiles);
  // A long read of the disk shows its progress as the screen has it.
  FlushIfDue();
  uint16_t result = Step(rec);
  if (result) {
    rec.state.reset();
    return dos::Fail(result);
  }
  WriteDta(rec);
  return kDosOk;
}

void FindClose(SearchRec& rec) { rec.state.reset(); }

namespace dos {
// Searches still held keep working: what the workers left, they fetch.
void ResetSearches() {
  ClearReadAhead();
  StopFactsPool();
}
}  // namespace dos

}  // namespace pc
