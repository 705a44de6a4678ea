/*
 * Checks DOS searches against real host directories: the tests fill the directory behind drive C
 * through DosDrives with files, links and extended attributes, then compare the names, attributes,
 * sizes, times and error codes that come back. A search loop runs while the result is 0, and the
 * first other value is its end code. Lists are sorted before they are compared unless the order
 * itself is tested, because the host's order is not fixed. One test makes host calls fail through
 * a hook, which has to be taken off again before other work; the wildcard table needs no drive.
 */
#include "pc/dos/find.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>

#include "pc/dos/attr.h"
#include "pc/dos/dirs.h"
#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/dostime.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/long_find.h"
#include "pc/internal/dos/dos_state.h"
#include "pc/internal/dos/fetch_pool.h"
#include "pc/internal/dos/names.h"
#include "pc/machine/host_calls.h"

namespace pc {
namespace {

using dos::testing::DosDrives;

// Runs a search to its end and keeps the names in the order they came. The result of FindFirst
// goes to `first` before the loop, so a caller can tell a search that could not start from one
// that ended later; the code that ends the loop is dropped.
std::vector<std::string> Names(std::string_view path, uint8_t mask, uint16_t* first = nullptr) {
  std::vector<std::string> names;
  SearchRec rec;
  uint16_t error = FindFirst(path, mask, rec);
  if (first) *first = error;
  while (error == 0) {
    names.push_back(rec.name);
    error = FindNext(rec);
  }
  return names;
}

// Takes the list by value, so sorting here leaves the caller's order as it was.
std::string Joined(std::vector<std::string> names, bool sort = true) {
  if (sort) std::sort(names.begin(), names.end());
  std::string out;
  for (auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

// The look at one entry fails as the door's hook has it, on any thread (a
// larger directory has its entries' facts fetched by the workers).
std::atomic<int> entryError{0};
// The host's spelling, since the hook sees host names; the short search shows the same file as
// B.TXT.
const char* const kFailing = "b.txt";
// Gives the errno the call is to fail with, or 0 for other kinds of call and other names. The
// value is read at the time of the call, so one hook serves the whole table of cases.
int FailTheEntry(hostcall::Kind kind, const char* name) {
  return kind == hostcall::Kind::StatEntry && std::strcmp(name, kFailing) == 0 ? entryError.load() : 0;
}

TEST(Find, AnEntryThatCannotBeLookedAtEndsTheSearchWithItsCause) {
  // Of an entry that is there, a list without it would pass for the whole
  // directory: the search ends with the cause. One that has gone since the
  // names were read is left out, as it was never there.
  const struct {
    int error;
    uint16_t ends;  // what the search ends with
  } kCases[] = {{EIO, kReadFault}, {EACCES, kAccessDenied}, {ENOENT, kNoMoreFiles}};
  // Three files, then three times the smallest batch, so that both the search's own looks and
  // those of the workers meet the failure. File 1 is named b.txt in both sizes, so there is always
  // exactly one entry that fails.
  for (size_t files : {size_t(3), 3 * dos::kMinFactsBatch}) {
    DosDrives pc;
    for (size_t i = 0; i < files; ++i) pc.Write('C', i == 1 ? "b.txt" : "f" + std::to_string(i) + ".txt", "x");
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::to_string(files) + " files, errno " + std::to_string(c.error));
      // The cases of one size share a drive. Without this, what an earlier case learned about the
      // directory could answer the search and the new errno might never be met.
      dos::ClearDirectoryCache();
      entryError = c.error;
      hostcall::SetHook(FailTheEntry);
      uint16_t shortEnd = 0, longEnd = 0;
      size_t shortFound = 0, longFound = 0;
      bool shortHasIt = false, longHasIt = false;
      SearchRec rec;
      // The loop leaves the first result that is not 0 in shortEnd. That is the value compared
      // below, whether it came from FindFirst or from a later FindNext.
      for (shortEnd = FindFirst("C:\\*.*", 0, rec); shortEnd == 0; shortEnd = FindNext(rec))
        ++shortFound, shortHasIt = shortHasIt || rec.name == "B.TXT";
      LongSearchRec longRec;
      for (longEnd = LongFindFirst("C:\\*", 0, 0, longRec); longEnd == 0; longEnd = LongFindNext(longRec))
        ++longFound, longHasIt = longHasIt || longRec.longName == kFailing;
      // The one name looked for.
      const uint16_t one = FindFirst("C:\\B.TXT", 0, rec);
      // A search without wildcards has to give the same cause as a listing that runs into the
      // entry.
      const uint16_t longOne = LongFindFirst("C:\\b.txt", 0, 0, longRec);
      // Taken off before the checks, so that neither they nor the next round's set-up runs with
      // the failure in place.
      hostcall::SetHook(nullptr);
      EXPECT_EQ(shortEnd, c.ends);
      EXPECT_EQ(longEnd, c.ends);
      EXPECT_FALSE(shortHasIt);
      EXPECT_FALSE(longHasIt);
      EXPECT_EQ(one, c.ends);
      EXPECT_EQ(longOne, c.ends);
      // Only a vanished entry gives a fixed count: of 3 files, 2 are found. With the other causes
      // the search stops where it meets b.txt, and how many names came before that depends on the
      // host's order.
      if (c.ends == kNoMoreFiles) {
        EXPECT_EQ(shortFound, files - 1);
        EXPECT_EQ(longFound, files - 1);
      }
    }
  }
}

TEST(Find, MatchesWildcardsPartByPart) {
  // clang-format off
  // name           pattern      matches
  const struct { const char* name; const char* pattern; bool match; } kCases[] = {
    {"README.TXT",  "*.*",       true},
    {"README",      "*.*",       true},
    {"README",      "*",         true},
    {"README.TXT",  "*",         false},
    {"README.TXT",  "*.TXT",     true},
    {"README.TXT",  "R?ADME.*",  true},
    {"README.TXT",  "READ*.T?",  false},
    {"READ.TXT",    "READ????.TXT", true},
    {"READ.TXT",    "READ?.TXT", true},
    {"READER.TXT",  "READ?.TXT", false},
    {"A.B",         "A*B",       false},
    {".",           "*.*",       true},
    {"..",          "*.*",       true},
    {"..",          "A*.*",      false},
  };
  // clang-format on
  for (const auto& c : kCases) EXPECT_EQ(MatchesDosPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

// Read-only (01h) and archive (20h) in the mask change nothing: both give the same list as 0.
// Hidden, system and directory each add entries to the plain files, while 08h alone gives the
// label and no files; together with the other bits the label joins the list.
TEST(Find, ReturnsEntriesByTheirAttributesAndTheMask) {
  DosDrives pc({{.letter = 'C', .label = "MYDISKLABEL"}});
  pc.Write('C', "plain.txt", "x");
  pc.Write('C', ".hidden", "");
  pc.MakeDir('C', "sub");
  pc.Write('C', "sys.com", "");
  // 24h is system and archive. The length 4 stores the text without a NUL.
  ASSERT_EQ(setxattr(pc.HostPath('C', "sys.com").c_str(), "user.DOSATTRIB", "0x24", 4, 0), 0);
  // A link to a file off the drive is listed as a system entry of size 0, so it shows up under
  // mask 04h but not under 0.
  ASSERT_EQ(symlink(pc.Outside("passwd", "secret").c_str(), pc.HostPath('C', "outside").c_str()), 0);
  // clang-format off
  // mask  names found (sorted)
  const struct { uint8_t mask; const char* names; } kCases[] = {
    {0x00, "PLAIN.TXT"},
    {0x01, "PLAIN.TXT"},
    {0x20, "PLAIN.TXT"},
    {0x02, "PLAIN.TXT %HIDDEN%"},
    {0x04, "OUTSIDE PLAIN.TXT SYS.COM"},
    {0x10, "PLAIN.TXT SUB"},
    {0x08, "MYDISKLA.BEL"},
    {0x3F, "MYDISKLA.BEL OUTSIDE PLAIN.TXT SUB SYS.COM %HIDDEN%"},
  };
  // clang-format on
  const std::string hidden = dos::DosNameFor(".hidden", false);
  // The short name of .hidden is worked out by DosNameFor, so the table holds the 8-character mark
  // %HIDDEN% and the real name is put in its place here.
  for (const auto& c : kCases) {
    std::string want = c.names;
    if (size_t at = want.find("%HIDDEN%"); at != std::string::npos) want.replace(at, 8, hidden);
    std::vector<std::string> wanted;
    // Cuts the list at blanks. For "PLAIN.TXT SUB" (13 characters) the first blank is at 9, the
    // second name starts at 10 and ends at 13, and `from` becomes 14, which ends the loop.
    for (size_t from = 0; from <= want.size();) {
      size_t blank = std::min(want.find(' ', from), want.size());
      wanted.push_back(want.substr(from, blank - from));
      from = blank + 1;
    }
    EXPECT_EQ(Joined(Names("C:\\*.*", c.mask)), Joined(wanted)) << "mask " << int(c.mask);
  }
  // The single-name searches check the attribute byte itself, which the name lists above cannot
  // show.
  SearchRec rec;
  ASSERT_EQ(FindFirst("C:\\*.*", 0x3F, rec), 0);
  EXPECT_EQ(rec.name, "MYDISKLA.BEL") << "the label comes first";
  EXPECT_EQ(rec.attr, FileAttr::kVolume);
  ASSERT_EQ(FindFirst("C:\\OUTSIDE", 0x3F, rec), 0);
  EXPECT_EQ(rec.attr, FileAttr::kSystem);
  EXPECT_EQ(rec.size, 0u);
  ASSERT_EQ(FindFirst("C:\\SYS.COM", 0x3F, rec), 0);
  EXPECT_EQ(rec.attr, FileAttr::kSystem | FileAttr::kArchive);
}

// The expected list is not written down but taken from an ordinary walk of the same directory, so
// the two kinds of search are held to the same answer for hidden, system, long-named and linked
// directories.
TEST(Find, CountingSearchGivesTheSubdirectoriesAnyWalkFindsAndNothingElse) {
  DosDrives pc;
  pc.MakeDir('C', "top/plain");
  pc.MakeDir('C', "top/.dotted");
  pc.MakeDir('C', "top/marked");
  pc.MakeDir('C', "top/system");
  pc.MakeDir('C', "top/Long Directory Name");
  // 12h is hidden and directory, 14h is system and directory. Mask 10h has to leave both out and
  // mask 16h lets both in.
  ASSERT_EQ(setxattr(pc.HostPath('C', "top/marked").c_str(), "user.DOSATTRIB", "0x12", 4, 0), 0);
  ASSERT_EQ(setxattr(pc.HostPath('C', "top/system").c_str(), "user.DOSATTRIB", "0x14", 4, 0), 0);
  pc.Write('C', "top/file.txt", "");
  pc.Write('C', "top/tool", "");
  chmod(pc.HostPath('C', "top/tool").c_str(), 0755);
  // Three kinds of link: to a directory on the drive, to one outside it, and to nothing. The count
  // must judge each of them as the walk does.
  ASSERT_EQ(symlink("plain", pc.HostPath('C', "top/inside").c_str()), 0);
  ASSERT_EQ(symlink("/", pc.HostPath('C', "top/offdrive").c_str()), 0);
  ASSERT_EQ(symlink("missing", pc.HostPath('C', "top/dangling").c_str()), 0);
  // Enough entries for the workers to fetch them ahead, and few enough
  // for the search to ask for each itself.
  for (int many : {0, 20}) {
    // The second round adds its files to the directory of the first, so the subdirectories stay
    // the same and only the number of entries grows.
    for (int i = 0; i < many; ++i) pc.Write('C', "top/f" + std::to_string(i), "");
    for (uint8_t mask : {uint8_t(0x10), uint8_t(0x16)}) {
      std::vector<std::string> walked;
      // Each name found is searched for again by its full path and kept if that second look calls
      // it a directory. This drops the files, and the test on the first character drops "." and
      // "..".
      for (const std::string& n : Names("C:\\TOP\\*.*", mask)) {
        SearchRec one;
        if (n[0] != '.' && FindFirst("C:\\TOP\\" + n, mask, one) == 0 && FileAttr(one.attr).Directory())
          walked.push_back(n);
      }
      std::vector<std::string> counted;
      SearchRec rec;
      for (uint16_t e = FindFirst("C:\\TOP\\*.*", mask, rec, SearchNeeds::DirectoryNames); e == 0; e = FindNext(rec)) {
        counted.push_back(rec.name);
        EXPECT_TRUE(FileAttr(rec.attr).Directory()) << rec.name;
      }
      EXPECT_EQ(Joined(counted), Joined(walked)) << "mask " << int(mask) << ", " << many << " files";
    }
  }
  SearchRec rec;
  // Asking for less does not change the error: a missing directory is still 3, not an empty count.
  EXPECT_EQ(FindFirst("C:\\TOP\\NOWHERE\\*.*", 0x10, rec, SearchNeeds::DirectoryNames), kPathNotFound);
}

// A count lists no identities: a directory listed first by a full search
// and then counted is still renamed and removed as listed.
TEST(Find, ACountingSearchLeavesWhatAListingNotedAlone) {
  DosDrives pc;
  pc.MakeDir('C', "top/old");
  pc.MakeDir('C', "top/gone");
  for (int i = 0; i < 12; ++i) pc.Write('C', "top/f" + std::to_string(i), "");
  // The full listing has to come first, since the test is about what it leaves behind; the names
  // themselves are not needed.
  Names("C:\\TOP\\*.*", 0x10);
  SearchRec rec;
  int counted = 0;
  for (uint16_t e = FindFirst("C:\\TOP\\*.*", 0x10, rec, SearchNeeds::DirectoryNames); e == 0; e = FindNext(rec))
    ++counted;
  // OLD and GONE; the 12 files and the dot entries must not be counted.
  EXPECT_EQ(counted, 2);
  EXPECT_EQ(RenameFile("C:\\TOP\\OLD", "C:\\TOP\\NEW"), kDosOk);
  EXPECT_EQ(RemoveDir("C:\\TOP\\GONE"), kDosOk);
}

// Every directory below `dir`, as a tree walk finds them (DOS paths).
void WalkDirs(const std::string& dir, std::vector<std::string>& out, SearchNeeds needs) {
  // `dir` comes without a closing backslash, so the root is "C:". One level is listed to its end
  // before the walk goes down. There is no limit on depth here, so a link that loops ends the walk
  // only because the search does not give it as a directory.
  SearchRec rec;
  std::vector<std::string> subs;
  for (uint16_t e = FindFirst(dir + "\\*.*", 0x10, rec, needs); e == 0; e = FindNext(rec))
    if (FileAttr(rec.attr).Directory() && rec.name[0] != '.') subs.push_back(rec.name);
  for (const std::string& n : subs) {
    out.push_back(dir + "\\" + n);
    WalkDirs(dir + "\\" + n, out, needs);
  }
}

// Links that lead back to where a walk came from end it there; links to
// elsewhere on the drive are directories as before.
TEST(Find, AWalkThroughLinksThatLoopEnds) {
  // clang-format off
  const struct { const char* what; std::vector<std::pair<const char*, const char*>> links; const char* dirs; } kCases[] = {
    {"to itself",          {{"a/self", "."}, {"a/again", "."}},     "C:\\A C:\\B"},
    {"to its parent",      {{"a/up", ".."}, {"b/root", "../.."}},  "C:\\A C:\\B"},
    {"round two folders",  {{"a/x", "../b"}, {"b/y", "../a"}},      "C:\\A C:\\A\\X C:\\B C:\\B\\Y"},
    {"to a sibling",       {{"a/to_b", "../b"}},                    "C:\\A C:\\A\\TO_B C:\\B"},
  };
  // clang-format on
  for (const auto& c : kCases) {
    // Both kinds of search must stop at the same links. In the case of two folders, C:\A\X leads
    // to b and is listed, but the y inside it leads back to a, where the walk came from, so
    // C:\A\X\Y is not.
    for (SearchNeeds needs : {SearchNeeds::Everything, SearchNeeds::DirectoryNames}) {
      DosDrives pc;
      pc.MakeDir('C', "a");
      pc.MakeDir('C', "b");
      for (const auto& [link, target] : c.links)
        ASSERT_EQ(symlink(target, pc.HostPath('C', link).c_str()), 0) << c.what;
      std::vector<std::string> dirs;
      WalkDirs("C:", dirs, needs);
      std::sort(dirs.begin(), dirs.end());
      std::string joined;
      for (const auto& d : dirs) joined += (joined.empty() ? "" : " ") + d;
      EXPECT_EQ(joined, c.dirs) << c.what;
    }
  }
}

TEST(Find, GivesDotEntriesFirstBelowTheRootOnly) {
  DosDrives pc;
  pc.Write('C', "dir/a.txt", "abc");
  pc.Write('C', "b.txt", "");
  // Left unsorted, because the places of "." and ".." are what is tested; with a single file in
  // the directory the third place is certain too.
  auto below = Names("C:\\DIR\\*.*", 0x10);
  ASSERT_EQ(below.size(), 3u);
  EXPECT_EQ(below[0], ".");
  EXPECT_EQ(below[1], "..");
  EXPECT_EQ(below[2], "A.TXT");
  EXPECT_EQ(Joined(Names("C:\\DIR\\*.*", 0)), "A.TXT") << "dot entries need the directory bit";
  // The mask has the directory bit here as well, so it is the root itself that has no dot entries.
  EXPECT_EQ(Joined(Names("C:\\*.*", 0x10)), "B.TXT DIR");
}

// A directory that exists but holds no match gives 18. A missing directory, a file used as a
// directory and a name DOS does not allow as a directory all give 3.
TEST(Find, ReportsMissingDirectoriesAndEmptyMatchesAsDosDoes) {
  DosDrives pc;
  pc.Write('C', "a.txt", "");
  // clang-format off
  // path                  error
  const struct { const char* path; uint16_t error; } kCases[] = {
    {"C:\\*.ZZZ",          kNoMoreFiles},
    {"C:\\NOWHERE\\*.*",   kPathNotFound},
    {"C:\\A.TXT\\*.*",     kPathNotFound},
    {"Q:\\*.*",            kInvalidDrive},
    {"C:\\A+B\\*.*",       kPathNotFound},
    {"C:\\DIR\\",          kPathNotFound},
  };
  // clang-format on
  for (const auto& c : kCases) {
    uint16_t error = 0;
    Names(c.path, 0x3F, &error);
    EXPECT_EQ(error, c.error) << c.path;
    // The code must also be left as the pending DOS error, for callers that ask for it afterwards.
    EXPECT_EQ(DosError(), c.error) << c.path << ": left pending";
  }
  SearchRec rec;
  EXPECT_EQ(FindNext(rec), kNoMoreFiles) << "a search never started ends at once";
}

// Both host names would be A.TXT in DOS, so one of them has to get another short name or it could
// not be reached.
TEST(Find, KeepsShortNamesUniqueWhateverTheCase) {
  DosDrives pc;
  pc.Write('C', "A.TXT", "upper");
  pc.Write('C', "a.txt", "lower!");
  auto names = Names("C:\\*.*", 0);
  ASSERT_EQ(names.size(), 2u);
  std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), 2u);
  EXPECT_TRUE(unique.count("A.TXT"));
  SearchRec rec;
  ASSERT_EQ(FindFirst("C:\\A.TXT", 0, rec), 0);
  // The two files differ in length, 5 and 6 bytes, so the size tells which one was opened by the
  // name. 'A' (41h) sorts before 'a' (61h).
  EXPECT_EQ(rec.size, 5u) << "the host name first byte-wise keeps the short name";
}

TEST(Find, ReportsSizesAndTimes) {
  DosDrives pc;
  pc.Write('C', "f.txt", std::string(1000, 'x'));
  struct tm tm {};
  tm.tm_year = 2001 - 1900;
  // Months count from 0, so 2 is March, which DOS gives as 3.
  tm.tm_mon = 2;
  tm.tm_mday = 4;
  tm.tm_hour = 5;
  tm.tm_min = 6;
  tm.tm_sec = 7;
  // Lets mktime find out whether summer time applies, so the hour stays 5 in any time zone.
  tm.tm_isdst = -1;
  struct timespec times[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
  utimensat(AT_FDCWD, pc.HostPath('C', "f.txt").c_str(), times, 0);
  SearchRec rec;
  // A small drive letter, a forward slash and a lower-case name must reach the same file.
  ASSERT_EQ(FindFirst("c:/f.txt", 0, rec), 0);
  EXPECT_EQ(rec.size, 1000u);
  DosStamp s(rec.time);
  EXPECT_EQ(s.year(), 2001u);
  EXPECT_EQ(s.month(), 3u);
  EXPECT_EQ(s.day(), 4u);
  EXPECT_EQ(s.hour(), 5u);
  EXPECT_EQ(s.minute(), 6u);
  // DOS keeps seconds in steps of two: 7 is stored as 3 and read back as 6.
  EXPECT_EQ(s.second(), 6u) << "seconds round down to even";
}

TEST(Find, ShowsHostProgramsHugeFilesAndDirectoryBirthTimes) {
  DosDrives pc;
  pc.Write('C', "tool", "#!/bin/sh\n");
  // The execute permission is what makes the difference: tool is found as TOOL.EXE, while notes,
  // which has none, keeps its bare name.
  chmod(pc.HostPath('C', "tool").c_str(), 0755);
  pc.Write('C', "notes", "");
  pc.Write('C', "nul", "");
  ASSERT_EQ(truncate(pc.HostPath('C', "notes").c_str(), 5LL << 30), 0);  // sparse: costs nothing
  pc.MakeDir('C', "old");
  // The access time is left alone. 315532800 is the start of 1980 in UTC; 400 days on, past that
  // leap year's 366, is 4 February 1981, far enough from New Year for no time zone to change the
  // year.
  struct timespec times[2] = {{0, UTIME_OMIT}, {315532800 + 86400 * 400, 0}};  // early 1981
  utimensat(AT_FDCWD, pc.HostPath('C', "old").c_str(), times, 0);
  SearchRec rec;
  ASSERT_EQ(FindFirst("C:\\TOOL.EXE", 0, rec), 0) << "a host program gets a program extension";
  ASSERT_EQ(FindFirst("C:\\NOTES", 0, rec), 0);
  EXPECT_EQ(rec.size, 0xFFFFFFFFu) << "5 GiB is more than DOS can say";
  EXPECT_EQ(FindFirst("C:\\NUL", 0, rec), kNoMoreFiles) << "a device name on the host is mangled";
  EXPECT_EQ(Joined(Names("C:\\*.*", 0)).find("NUL"), std::string::npos);
  ASSERT_EQ(FindFirst("C:\\OLD", 0x10, rec), 0);
  // The test asks the host itself whether it keeps birth times. If it does, the directory shows
  // the year it was made in this run, as setting the modification time does not move it; if not,
  // the 1981 modification time must show.
  struct statx sx;
  statx(AT_FDCWD, pc.HostPath('C', "old").c_str(), 0, STATX_BTIME, &sx);
  if (sx.stx_mask & STATX_BTIME) {
    EXPECT_GT(DosStamp(rec.time).year(), 2000u) << "a directory shows when it was made";
  } else {
    EXPECT_EQ(DosStamp(rec.time).year(), 1981u);
  }
}

}  // namespace
}  // namespace pc
