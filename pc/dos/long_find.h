// The long-name directory search (714Eh, 714Fh, 71A1h): each entry with
// its host name and its 8.3 name, its 64-bit size and its times. Entries
// come in the host's directory order, as the 8.3 search gives them; a
// program that packs or copies files takes their host names from here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pc {

struct LongSearchState;  // the open search, private to pc/dos

// Times as the long services give them: 100-nanosecond ticks since
// 1601-01-01 UTC.
constexpr uint64_t FileTimeOf(int64_t unixSeconds, uint32_t nanoseconds) {
  return uint64_t(unixSeconds + 11644473600) * 10000000u + nanoseconds / 100;
}

struct LongSearchRec {
  uint8_t attr = 0;      // FileAttr bits
  uint64_t created = 0;  // when the host made it; the write time where it keeps no such time
  uint64_t accessed = 0;
  uint64_t written = 0;
  uint32_t time = 0;                       // the packed DOS date and time the 8.3 search shows (DosStamp)
  uint64_t size = 0;                       // the whole size, 4 GiB and more too
  std::string longName;                    // the host name as it stands ("." and ".." as DOS gives them)
  std::string shortName;                   // the 8.3 name the 8.3 search shows for it, always filled
  std::shared_ptr<LongSearchState> state;  // the search itself; copies share it
};

// 714Eh. `path` as the long services take it; wildcards in its last part:
// `*` any run of characters, `?` one character, "*.*" every name, a name
// matched without its case, by its host name or its 8.3 name. A last part
// without wildcards looks that one name up. `allowed` (CL) lets entries
// with the hidden, system or directory bit through; `required` (CH) bits
// must all be set. Volume labels are never returned. Returns 0 and the
// first entry, 18 when nothing matches, 3 when the directory does not
// exist, 5 when it may not be read, 15.
uint16_t LongFindFirst(std::string_view path, uint8_t allowed, uint8_t required, LongSearchRec& rec);
// 714Fh: the next entry, or 18 at the end (and after it, again 18).
uint16_t LongFindNext(LongSearchRec& rec);
// 71A1h: lets the search go early; a search that reached its end needs no
// close, and closing it is no error.
uint16_t LongFindClose(LongSearchRec& rec);

// The matching of one name against one long pattern, as the search does it.
bool MatchesLongPattern(std::string_view name, std::string_view pattern);

}  // namespace pc
