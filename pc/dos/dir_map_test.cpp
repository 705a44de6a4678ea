#include "pc/internal/dos/dir_map.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/dos/dirs.h"
#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/internal/dos/dos_path.h"
#include "pc/internal/dos/dos_state.h"

namespace pc {
namespace {

using dos::testing::DosDrives;

std::set<std::string> Listing(std::string_view pattern) {
  std::set<std::string> names;
  SearchRec rec;
  for (uint16_t e = FindFirst(pattern, 0x10, rec); e == 0; e = FindNext(rec)) names.insert(rec.name);
  return names;
}

// The names of a directory probed once are kept while it stays as it was:
// what the host adds, removes or renames since is seen at the next look.
TEST(DirMap, AProbedDirectorySeesWhatTheHostChangesSince) {
  DosDrives pc;
  const std::string dir = pc.HostPath('C', "bin");
  pc.Write('C', "bin/old.exe", "");
  pc.Write('C', "bin/keep.txt", "");
  // Only a directory left alone for a while is trusted as it was read.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  const dos::Drive& drive = dos::State().drives[2];
  dos::ClearDirectoryCache();
  auto found = [&](const char* name) {
    std::shared_ptr<const dos::DirMap> map;
    const dos::MappedEntry* e = dos::FindInDirectory(dir, drive.realRoot, name, map);
    return e ? e->host : std::string("-");
  };
  EXPECT_EQ(found("OLD.EXE"), "old.exe");
  EXPECT_EQ(found("KEEP.TXT"), "keep.txt");
  EXPECT_EQ(found("NEW.EXE"), "-");
  // clang-format off
  const struct { const char* what; const char* from; const char* to; const char* name; const char* host; } kSteps[] = {
    {"made",      nullptr,   "new.exe", "NEW.EXE", "new.exe"},
    {"renamed",   "new.exe", "NEW.EXE", "NEW.EXE", "NEW.EXE"},
    {"removed",   "old.exe", nullptr,   "OLD.EXE", "-"},
  };
  // clang-format on
  for (const auto& step : kSteps) {
    if (step.from && step.to) {
      ASSERT_EQ(rename((dir + "/" + step.from).c_str(), (dir + "/" + step.to).c_str()), 0) << step.what;
    } else if (step.to) {
      pc.Write('C', std::string("bin/") + step.to, "");
    } else {
      ASSERT_EQ(unlink((dir + "/" + step.from).c_str()), 0) << step.what;
    }
    EXPECT_EQ(found(step.name), step.host) << step.what;
    EXPECT_EQ(found("KEEP.TXT"), "keep.txt") << step.what;
  }
}

// A name looked up in a directory never listed is read straight from the
// host; it must come out as the whole directory's mapping has it.
TEST(DirMap, OneNameLookedUpAloneMapsAsTheWholeDirectory) {
  DosDrives pc;
  const std::string dir = pc.HostPath('C', "bin");
  pc.MakeDir('C', "bin/Sub");
  const char* files[] = {"arj.exe",    "ARJ.EXE", "Arj.Exe",  "zip.exe",          "vim.exe",
                         "readme.txt", "con.exe", "abcdef~1", "LongFileName.txt", "x.c"};
  for (const char* f : files) pc.Write('C', std::string("bin/") + f, "");
  const char* programs[] = {"zip", "tool", "lha"};
  for (const char* f : programs) {
    pc.Write('C', std::string("bin/") + f, "");
    chmod((dir + "/" + f).c_str(), 0755);
  }
  pc.Write('C', "bin/vim", "");  // no execute bit: no .EXE
  pc.Write('C', "real/prog", "");
  chmod(pc.HostPath('C', "real/prog").c_str(), 0755);
  ASSERT_EQ(symlink("../real/prog", (dir + "/linked").c_str()), 0);
  ASSERT_EQ(symlink("/bin/sh", (dir + "/offdrive").c_str()), 0);
  ASSERT_EQ(symlink("Sub", (dir + "/sublink").c_str()), 0);
  ASSERT_EQ(symlink("loop", (dir + "/loop").c_str()), 0);
  ASSERT_EQ(symlink("nothing", (dir + "/lha.exe").c_str()), 0);
  const dos::Drive& drive = dos::State().drives[2];
  uint16_t error = 0;
  dos::ClearDirectoryCache();
  auto whole = dos::MapDirectory(dir, drive.realRoot, error);
  ASSERT_TRUE(whole);
  std::vector<std::string> names = {"ARJ", "VIM", "TOOL", "NONE.EXE", "SUBLINK.EXE", "LOOP.EXE", "CON.EXE"};
  for (const auto& e : whole->entries) names.push_back(e.dos);
  for (const std::string& name : names) {
    const dos::MappedEntry* want = whole->Find(name);
    dos::ClearDirectoryCache();
    std::shared_ptr<const dos::DirMap> map;
    const dos::MappedEntry* got = dos::FindInDirectory(dir, drive.realRoot, name, map);
    ASSERT_TRUE(map) << name;
    ASSERT_EQ(got != nullptr, want != nullptr) << name;
    if (!got) continue;
    EXPECT_EQ(got->host, want->host) << name;
    EXPECT_EQ(int(got->kind), int(want->kind)) << name;
    EXPECT_EQ(got->link, want->link) << name;
  }
  for (const auto& e : whole->entries) {
    dos::ClearDirectoryCache();
    EXPECT_EQ(dos::DosNameIn(drive, dir, e.host), e.dos) << e.host;
  }
  dos::ClearDirectoryCache();
  EXPECT_EQ(dos::DosNameIn(drive, dir, "gone.txt"), "");
  std::shared_ptr<const dos::DirMap> map;
  EXPECT_EQ(dos::FindInDirectory(dir + "/nowhere", drive.realRoot, "ARJ.EXE", map), nullptr);
  EXPECT_FALSE(map) << "a directory that is not there";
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

namespace pc {
namespace {

// A directory is trusted as read once a few ticks of the host's clock have
// passed since its last change; until then, and whatever the PC itself
// did to it, a change the host makes behind its back in the same tick as
// the PC's last look must still be seen by the next search and look-up.
TEST(DirMap, SeesTheHostsChangeMadeInTheTickOfTheLastLook) {
  DosDrives pc;
  pc.MakeDir('C', "busy");
  const std::string dir = pc.HostPath('C', "busy");
  uint16_t h = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "h" + std::to_string(i) + ".dat";
    const std::string dos = "C:\\BUSY\\H" + std::to_string(i) + ".DAT";
    if (i % 3 == 1) {
      // The PC's own change first, so its mapping is the one kept up to date.
      ASSERT_EQ(CreateFile("C:\\BUSY\\P" + std::to_string(i) + ".DAT", 0, h), 0) << i;
      CloseFile(h);
    }
    ASSERT_EQ(Listing("C:\\BUSY\\*.*").count("H" + std::to_string(i) + ".DAT"), 0u) << i;
    pc.Write('C', "busy/" + name, "x");
    ASSERT_EQ(Listing("C:\\BUSY\\*.*").count("H" + std::to_string(i) + ".DAT"), 1u) << i;
    ASSERT_EQ(OpenFile(dos, 0, h), 0) << i;
    CloseFile(h);
    if (i % 3 == 2) {
      ASSERT_EQ(unlink((dir + "/" + name).c_str()), 0);
      EXPECT_EQ(Listing("C:\\BUSY\\*.*").count("H" + std::to_string(i) + ".DAT"), 0u) << i;
      EXPECT_EQ(OpenFile(dos, 0, h), kFileNotFound) << i;
    }
  }
  // Left alone past the span, the directory is trusted, and still follows.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(Listing("C:\\BUSY\\*.*").count("LATE.DAT"), 0u);
  pc.Write('C', "busy/late.dat", "x");
  EXPECT_EQ(Listing("C:\\BUSY\\*.*").count("LATE.DAT"), 1u);
}

// The span itself: short on a local file system with fine stamps, never
// longer than two seconds.
TEST(DirMap, SettleSpanOfTheTestsFileSystem) {
  DosDrives pc;
  const std::string dir = pc.HostPath('C', "");
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  int64_t span = dos::SettleNs(fd, st.st_dev);
  close(fd);
  EXPECT_GE(span, 20'000'000);
  EXPECT_LE(span, 2'000'000'000);
  EXPECT_TRUE(dos::SettledSince(10'000'000'000, span, 10'000'000'000 - span - 1, 0));
  EXPECT_FALSE(dos::SettledSince(10'000'000'000, span, 10'000'000'000 - span, 0));
}

}  // namespace
}  // namespace pc
