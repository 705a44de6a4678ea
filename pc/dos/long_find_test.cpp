/*
 * Runs the long-name search over host folders built by the DosDrives fixture, and tries its
 * pattern matcher alone on a table of names. The listing tests go through Found, which follows one
 * search to its end and flattens the entries into strings. The 8.3 names they expect come from the
 * 8.3 search, so the two searches must agree. The last test reads the record's fields directly,
 * for sizes and times.
 */
#include "pc/dos/long_find.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/dos/dostime.h"
#include "pc/dos/long_fixture_test.h"

namespace pc {
namespace {

using dos::testing::DosDrives;
using dos::testing::ShortNames;

// Every entry a search gives: "long|short" each, sorted unless `inOrder`.
std::vector<std::string> Found(std::string_view path, uint8_t allowed, uint8_t required = 0, uint16_t* first = nullptr,
                               bool inOrder = false) {
  std::vector<std::string> found;
  LongSearchRec rec;
  uint16_t error = LongFindFirst(path, allowed, required, rec);
  if (first) *first = error;
  if (error == 0) {
    // The first call has already filled rec, so it is stored before LongFindNext overwrites it.
    for (; error == 0; error = LongFindNext(rec)) found.push_back(rec.longName + "|" + rec.shortName);
    EXPECT_EQ(error, kNoMoreFiles);
    EXPECT_EQ(LongFindNext(rec), kNoMoreFiles);  // and again after the end
  }
  // The order is by byte, so capitals come before small letters: "Sub Folder" stands before
  // "café.txt" in the expected lists.
  if (!inOrder) std::sort(found.begin(), found.end());
  return found;
}

// The star must be able to give back what it took: in "abcbc" against "a*bc" the first "bc" leaves
// text over, so the star has to cover "bc" and let the last two letters match.
TEST(LongFind, MatchesPatternsAsTheLongSearchDoes) {
  // clang-format off
  // name                   pattern        matches
  const struct { const char* name; const char* pattern; bool match; } kCases[] = {
    {"My Long Name.txt",    "*",           true},
    {"README",              "*.*",         true},   // a name without a dot too
    {"README",              "README.*",    true},
    {"README",              "*.",          true},
    {"a.txt",               "*.",          false},
    {"archive.tar.gz",      "*.gz",        true},   // a star takes dots
    {"archive.tar.gz",      "*.tar",       false},
    {"Photo.JPG",           "*.jpg",       true},   // without case
    {"café.txt",            "CAF?.TXT",    true},   // ? is one character, é too
    {"cafe.txt",            "caf??.txt",   false},
    {"abc",                 "a*b*c",       true},
    {"abcbc",               "a*bc",        true},
    {"abcb",                "a*bc",        false},
    {".",                   "*",           true},
    {"..",                  "*.*",         true},
    {"wild*card",           "wild?card",   true},
    {"x",                   "",            false},
  };
  // clang-format on
  for (const auto& c : kCases)
    EXPECT_EQ(MatchesLongPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(LongFind, GivesEachEntryWithItsHostNameAndItsShortName) {
  DosDrives pc;
  pc.Write('C', "Notes From Meeting.txt", "notes");
  pc.Write('C', "B.TXT", "b");
  pc.Write('C', "café.txt", "c");
  pc.Write('C', ".hidden file", "h");
  pc.MakeDir('C', "Sub Folder");
  pc.Write('C', "Sub Folder/Inner.md", "i");
  auto root = ShortNames("C:\\");
  auto entry = [&](const std::string& host) { return host + "|" + root[host]; };
  EXPECT_EQ(Found("C:\\*", FileAttr::kAnyFile),
            (std::vector<std::string>{entry(".hidden file"), entry("B.TXT"), entry("Notes From Meeting.txt"),
                                      entry("Sub Folder"), entry("café.txt")}));
  // Plain files only; hidden too; directories required; by a short name.
  EXPECT_EQ(Found("C:\\*.txt", 0),
            (std::vector<std::string>{entry("B.TXT"), entry("Notes From Meeting.txt"), entry("café.txt")}));
  EXPECT_EQ(Found("C:\\.*", FileAttr::kHidden), (std::vector<std::string>{entry(".hidden file")}));
  // Allowing directories still lets plain files through; requiring the bit as well is what drops
  // them.
  EXPECT_EQ(Found("C:\\*", FileAttr::kDirectory, FileAttr::kDirectory),
            (std::vector<std::string>{entry("Sub Folder")}));
  EXPECT_EQ(Found("C:\\" + root["Notes From Meeting.txt"].substr(0, 4) + "*", 0),
            (std::vector<std::string>{entry("Notes From Meeting.txt")}));
  // Below the root "." and ".." come first, as DOS gives them.
  auto sub = ShortNames("C:\\" + root["Sub Folder"] + "\\");
  // Order is kept here because sorting would hide it: "..|.." sorts before ".|.", as a dot is a
  // lower byte than the bar.
  EXPECT_EQ(Found("C:\\sub folder\\*", FileAttr::kDirectory, 0, nullptr, true),
            (std::vector<std::string>{".|.", "..|..", "Inner.md|" + sub["Inner.md"]}));
  // A name without wildcards is that one entry, by any name that finds it.
  EXPECT_EQ(Found("C:\\notes from meeting.TXT", 0), (std::vector<std::string>{entry("Notes From Meeting.txt")}));
  EXPECT_EQ(Found("C:\\" + root["café.txt"], 0), (std::vector<std::string>{entry("café.txt")}));
  // An empty list alone cannot tell a pattern without matches from a missing directory, so the
  // first call's error is checked too.
  uint16_t first = 0;
  EXPECT_TRUE(Found("C:\\*.none", FileAttr::kAnyFile, 0, &first).empty());
  EXPECT_EQ(first, kNoMoreFiles);
  EXPECT_TRUE(Found("C:\\None\\*", FileAttr::kAnyFile, 0, &first).empty());
  EXPECT_EQ(first, kPathNotFound);
  EXPECT_EQ(DosError(), kPathNotFound);
}

TEST(LongFind, GivesWholeSizesAndTheHostsTimes) {
  DosDrives pc;
  pc.Write('C', "Small File.txt", "12345");
  const std::string huge = pc.HostPath('C', "Huge Image.iso");
  int fd = open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // 5 GiB does not fit in 32 bits; a size cut to its low half would read as 1 GiB.
  ASSERT_EQ(ftruncate(fd, off_t(5) << 30), 0);  // sparse: 5 GiB of nothing
  close(fd);
  // utimensat takes the access time first, then the write time.
  struct timespec times[2] = {{1000000000, 500}, {1234567890, 123456789}};
  ASSERT_EQ(utimensat(AT_FDCWD, pc.HostPath('C', "Small File.txt").c_str(), times, 0), 0);
  LongSearchRec rec;
  ASSERT_EQ(LongFindFirst("C:\\Huge Image.iso", 0, 0, rec), 0);
  EXPECT_EQ(rec.size, uint64_t(5) << 30);
  EXPECT_EQ(rec.attr, FileAttr::kArchive);
  ASSERT_EQ(LongFindFirst("C:\\small file.txt", 0, 0, rec), 0);
  EXPECT_EQ(rec.size, 5u);
  EXPECT_EQ(rec.written, FileTimeOf(1234567890, 123456789));
  // The written-out number checks FileTimeOf itself: 1234567890 + 11644473600 = 12879041490
  // seconds, times 10000000, plus 123456789 / 100 = 1234567 ticks, the last 89 ns dropped.
  EXPECT_EQ(rec.written, 128790414901234567u);  // 100 ns ticks since 1601
  EXPECT_EQ(rec.accessed, FileTimeOf(1000000000, 500));
  EXPECT_EQ(rec.time, DosStampFromUnix(1234567890));
  // utimensat cannot set a creation time, so only a lower bound, 1970, is checked.
  EXPECT_GE(rec.created, FileTimeOf(0, 0));
  EXPECT_EQ(LongFindClose(rec), 0);
}

}  // namespace
}  // namespace pc
