#include "pc/internal/dos/dir_map.h"

#include <gtest/gtest.h>

#include <set>

#include "pc/dos/dirs.h"
#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"

namespace pc {
namespace {

using dos::testing::DosDrives;

std::set<std::string> Listing(std::string_view pattern) {
  std::set<std::string> names;
  SearchRec rec;
  for (uint16_t e = FindFirst(pattern, 0x10, rec); e == 0; e = FindNext(rec)) names.insert(rec.name);
  return names;
}

TEST(DirMap, FollowsThePcsOwnChangesWithoutLosingAny) {
  DosDrives pc;
  pc.Write('C', "dest/old.txt", "");
  SearchRec open;
  ASSERT_EQ(FindFirst("C:\\DEST\\*.*", 0, open), 0) << "a search running while the directory changes";
  for (int i = 0; i < 50; ++i) {
    uint16_t h = 0;
    ASSERT_EQ(CreateFile("C:\\DEST\\F" + std::to_string(i) + ".DAT", 0, h), 0) << i;
    CloseFile(h);
  }
  ASSERT_EQ(MakeDir("C:\\DEST\\SUB"), 0);
  ASSERT_EQ(RenameFile("C:\\DEST\\F1.DAT", "C:\\DEST\\ONE.DAT"), 0);
  ASSERT_EQ(DeleteFile("C:\\DEST\\F2.DAT"), 0);
  ASSERT_EQ(RemoveDir("C:\\DEST\\SUB"), 0);
  uint16_t h = 0;
  // clang-format off
  // name                   open error
  const struct { const char* name; uint16_t error; } kCases[] = {
    {"C:\\DEST\\F0.DAT",    0},
    {"C:\\DEST\\ONE.DAT",   0},
    {"C:\\DEST\\F1.DAT",    kFileNotFound},
    {"C:\\DEST\\F2.DAT",    kFileNotFound},
    {"C:\\DEST\\F49.DAT",   0},
    {"C:\\DEST\\OLD.TXT",   0},
  };
  // clang-format on
  for (const auto& c : kCases) {
    EXPECT_EQ(OpenFile(c.name, 0, h), c.error) << c.name;
    if (!c.error) CloseFile(h);
  }
  std::set<std::string> names = Listing("C:\\DEST\\*.*");
  EXPECT_EQ(names.size(), 2u + 1 + 49) << "dot entries, old.txt and 49 of the 50";
  EXPECT_TRUE(names.count("ONE.DAT"));
  EXPECT_FALSE(names.count("F2.DAT"));
  EXPECT_FALSE(names.count("SUB"));
  EXPECT_TRUE(pc.Exists('C', "dest/one.dat"));
  EXPECT_FALSE(pc.Exists('C', "dest/f2.dat"));
  int rest = 1;
  while (FindNext(open) == 0) ++rest;
  EXPECT_EQ(rest, 1) << "the older search keeps the listing it started with";
}

TEST(DirMap, SeesWhatTheHostDoesBesideThePc) {
  DosDrives pc;
  uint16_t h = 0;
  ASSERT_EQ(CreateFile("C:\\MINE.TXT", 0, h), 0);
  CloseFile(h);
  pc.Write('C', "theirs.txt", "x");
  EXPECT_EQ(OpenFile("C:\\THEIRS.TXT", 0, h), 0);
  CloseFile(h);
  std::filesystem::remove(pc.HostPath('C', "mine.txt"));
  EXPECT_EQ(OpenFile("C:\\MINE.TXT", 0, h), kFileNotFound);
  EXPECT_EQ(Listing("C:\\*.*"), (std::set<std::string>{"THEIRS.TXT"}));
}

}  // namespace
}  // namespace pc
