// Directory search (DOS 4Eh/4Fh). Entries come in the host's directory order;
// each directory is read once per search and only returned entries are
// asked for their size and time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pc {

struct SearchState;  // the open search, private to pc/dos

struct SearchRec {
  uint8_t attr = 0;                    // FileAttr bits
  uint32_t time = 0;                   // packed DOS date and time (DosStamp)
  uint32_t size = 0;                   // FFFFFFFFh for a host file of 4 GiB or more
  std::string name;                    // 8.3, upper case ("." and ".." as DOS gives them);
                                       // a volume label comes as up to 8 characters, a dot,
                                       // and the rest, as DOS shows an 11-character label
  std::shared_ptr<SearchState> state;  // the search itself; copies share it
};

// Starts a search for `path` (wildcards ? and * in the last component, as in
// "C:\DOS\*.*") with the attribute mask (FileAttr bits: hidden, system,
// directory include those entries; volume alone asks for the label only).
// Returns 0 and the first entry, 18 when nothing matches, 3 when the
// directory does not exist, 15 for a drive that does not exist.
// When the PC's disk transfer address is set, the 43-byte DOS search record
// is written there too.
//
// A walk of a tree says what it needs, so that the host is asked no more:
// - `DirectoryNames` (a count of directories): only the subdirectories the
//   mask lets through come back (no files, no "." or ".."), each with the
//   directory, hidden and system bits and no size or time, so that nothing
//   but the directory itself and each subdirectory's extended attribute is
//   read from the host.
// - `TreeTotals` (a tree with its directories' totals): the subdirectories
//   and the files, with their attributes and sizes, no time and no "." or
//   ".."; an empty file may come without its hidden and system bits, for
//   it adds nothing to a total whatever they say.
// With attribute 10h and "*.*", the search of a drive's root begins a walk:
// the directories below are read ahead, on worker threads where the PC has
// them, for the searches of that walk (each with the same needs, depth
// first, inside the root's search) until the root's search ends.
enum class SearchNeeds : uint8_t { Everything, DirectoryNames, TreeTotals };
uint16_t FindFirst(std::string_view path, uint8_t attrMask, SearchRec& rec,
                   SearchNeeds needs = SearchNeeds::Everything);
// The next entry, or 18 at the end (and after the end, again 18).
uint16_t FindNext(SearchRec& rec);
// Lets the search go early; a search that reached its end needs no close.
void FindClose(SearchRec& rec);

// DOS wildcard matching of one 8.3 name against one 8.3 pattern: name and
// extension separately, ? one character or none at the end, * the rest of
// the part. Both in upper case; "*.*" matches names without an extension.
bool MatchesDosPattern(std::string_view name, std::string_view pattern);

}  // namespace pc
