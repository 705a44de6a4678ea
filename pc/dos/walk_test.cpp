// A walk of a drive's tree on bad ground: very many directories, a folder of
// very many files, a farm of links, a folder that cannot be read, a slow
// disk. Nothing here is timed: the host calls are counted through the seam
// every directory read passes, and the walks must come to their end with
// what a plain walk finds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pc/dos/attr.h"
#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"
#include "pc/dos/find.h"
#include "pc/internal/dos/dir_map.h"
#include "pc/internal/dos/dos_state.h"
#include "pc/internal/dos/fetch_pool.h"
#include "pc/internal/dos/read_ahead.h"
#include "pc/machine/host_calls.h"

namespace pc {
namespace {

using dos::testing::DosDrives;
using hostcall::Kind;

// What the seam saw, and what it is to make fail.
std::atomic<size_t> calls[size_t(Kind::kKinds)];
std::string failDir;         // OpenDir of a path ending in this fails with EIO
std::string failEntry;       // StatEntry of this name fails with EIO
std::atomic<int> slowMs{0};  // every OpenDir waits this long first
std::string countBelow;      // OpenDir of the folders below this one is counted apart
std::atomic<size_t> openedBelow{0};

// Set as the door's hook: it sees the workers' calls too.
int Seam(Kind call, const char* name) {
  calls[int(call)].fetch_add(1, std::memory_order_relaxed);
  std::string_view n(name);
  if (call == Kind::OpenDir && slowMs.load()) std::this_thread::sleep_for(std::chrono::milliseconds(slowMs.load()));
  if (call == Kind::OpenDir && !failDir.empty() && n.ends_with(failDir)) return EIO;
  if (call == Kind::OpenDir && !countBelow.empty() && n.find(countBelow) != std::string_view::npos) ++openedBelow;
  if (call == Kind::StatEntry && !failEntry.empty() && n == failEntry) return EIO;
  return 0;
}

size_t Seen(Kind call) { return calls[int(call)].load(); }

// What the tree reader's walk found: every directory with its files' total.
struct Walked {
  std::vector<std::string> dirs;
  std::string lines;  // "PATH total" a line, in walk order
  uint64_t files = 0;
};

void Walk(const std::string& dir, SearchNeeds needs, Walked& out) {
  out.dirs.push_back(dir);
  uint64_t total = 0;
  size_t at = out.lines.size();
  out.lines += dir + "\n";
  SearchRec rec;
  for (uint16_t e = FindFirst(dir + "\\*.*", FileAttr::kDirectory, rec, needs); e == 0; e = FindNext(rec)) {
    if (!FileAttr(rec.attr).Directory()) {
      total += rec.size;
      ++out.files;
      continue;
    }
    if (rec.name[0] != '.') Walk(dir + "\\" + rec.name, needs, out);
  }
  out.lines.insert(at + dir.size(), " " + std::to_string(total));
}

class BadGround : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& c : calls) c = 0;
    hostcall::SetHook(Seam);
  }
  void TearDown() override {
    hostcall::SetHook(nullptr);
    failDir.clear();
    failEntry.clear();
    countBelow.clear();
    slowMs = 0;
    dos::SetFactsWorkers(kWorkers);
  }
  void Reset() {
    for (auto& c : calls) c = 0;
  }
  // Folders made just now are read again at each look, in case they change
  // within the same tick of the host's clock; the counts are of a tree that
  // has stood as a user's does.
  void Settle() {
    int fd = open(pc_.Host('C').c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    int64_t span = dos::SettleNs(fd, st.st_dev);
    close(fd);
    std::this_thread::sleep_for(std::chrono::nanoseconds(span + 5'000'000));
  }
  // A walk with the workers given, the mappings cache emptied first.
  Walked WalkWith(unsigned workers, SearchNeeds needs = SearchNeeds::TreeTotals) {
    dos::SetFactsWorkers(workers);
    dos::ResetSearches();
    dos::ClearDirectoryCache();
    Reset();
    Walked w;
    Walk("C:", needs, w);
    return w;
  }
  const unsigned kWorkers = dos::FactsWorkers();
  DosDrives pc_;
};

TEST_F(BadGround, ATreeOfAHundredThousandDirectoriesIsReadOnceWhateverTheWorkers) {
  // 10 x 100 x 100 directories below the root, and the 1,010 between.
  const std::string root = pc_.Host('C');
  for (int a = 0; a < 10; ++a) {
    std::string top = root + "/t" + std::to_string(a);
    ASSERT_EQ(mkdir(top.c_str(), 0755), 0);
    for (int b = 0; b < 100; ++b) {
      std::string mid = top + "/m" + std::to_string(b);
      ASSERT_EQ(mkdir(mid.c_str(), 0755), 0);
      for (int c = 0; c < 100; ++c) ASSERT_EQ(mkdir((mid + "/l" + std::to_string(c)).c_str(), 0755), 0);
    }
  }
  const size_t dirs = 1 + 10 + 10 * 100 + 10 * 100 * 100;
  Settle();
  Walked alone = WalkWith(0);
  ASSERT_EQ(alone.dirs.size(), dirs);
  // Each directory opened once (the root once more, for its drive), each
  // entry looked at once: linear in what is read.
  EXPECT_LE(Seen(Kind::OpenDir), dirs + 2);
  EXPECT_LE(Seen(Kind::StatEntry), dirs);
  for (unsigned workers : {1u, 3u}) {
    size_t before = dos::ReadAheadCounted().directories;
    Walked ahead = WalkWith(workers);
    // A walk this long leaves any worker time to take whole subtrees.
    EXPECT_GT(dos::ReadAheadCounted().directories, before) << workers << " workers";
    EXPECT_EQ(ahead.lines, alone.lines) << workers << " workers";
    EXPECT_LE(Seen(Kind::OpenDir), dirs + 2) << workers << " workers";
    EXPECT_LE(Seen(Kind::StatEntry), dirs) << workers << " workers";
  }
  // The count asks nothing of the entries but their extended attributes.
  Walked names = WalkWith(3, SearchNeeds::DirectoryNames);
  EXPECT_EQ(names.dirs, alone.dirs);
  EXPECT_EQ(Seen(Kind::StatEntry), 0u);
  EXPECT_LE(Seen(Kind::OpenDir), dirs + 2);
}

TEST_F(BadGround, AFolderOfTwoHundredThousandFilesIsReadInOnePass) {
  const std::string dir = pc_.HostPath('C', "many");
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  const int kFiles = 200000;
  for (int i = 0; i < kFiles; ++i) {
    int fd = open((dir + "/f" + std::to_string(i) + ".dat").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    if (i % 1000 == 0) {
      ASSERT_EQ(write(fd, "12345", 5), 5);
    }
    close(fd);
  }
  Settle();
  for (unsigned workers : {0u, 3u}) {
    Walked w = WalkWith(workers);
    EXPECT_EQ(w.files, uint64_t(kFiles)) << workers << " workers";
    EXPECT_NE(w.lines.find("C:\\MANY 1000\n"), std::string::npos) << workers << " workers";
    // One look at each file; the attributes only of those with bytes,
    // which alone can change a total.
    EXPECT_EQ(Seen(Kind::StatEntry), size_t(kFiles) + 1) << workers << " workers";
    // (the folder's own once more where a worker takes it as a subtree's top)
    EXPECT_LE(Seen(Kind::DosAttrib), size_t(kFiles / 1000) + 2) << workers << " workers";
    // The names come in large reads, not one call a name.
    EXPECT_LT(Seen(Kind::ReadDir), size_t(kFiles) / 100) << workers << " workers";
  }
}

TEST_F(BadGround, AFarmOfLinksIsWalkedThroughEachLinkOnceAndNeverRound) {
  pc_.MakeDir('C', "target/a");
  pc_.MakeDir('C', "target/b");
  pc_.Write('C', "target/a/x.txt", "xyz");
  pc_.MakeDir('C', "farm");
  const int kLinks = 300;
  for (int i = 0; i < kLinks; ++i)
    ASSERT_EQ(symlink("../target", pc_.HostPath('C', "farm/l" + std::to_string(i)).c_str()), 0);
  // Links that would go round: to the folder itself, to the drive's root,
  // and to one another.
  ASSERT_EQ(symlink(".", pc_.HostPath('C', "farm/self").c_str()), 0);
  ASSERT_EQ(symlink(pc_.Host('C').c_str(), pc_.HostPath('C', "farm/top").c_str()), 0);
  ASSERT_EQ(symlink("ping", pc_.HostPath('C', "farm/pong").c_str()), 0);
  ASSERT_EQ(symlink("pong", pc_.HostPath('C', "farm/ping").c_str()), 0);
  Settle();
  Walked alone = WalkWith(0);
  // The root, the target with its two, the farm, and each link as a
  // folder with the target's two below it.
  EXPECT_EQ(alone.dirs.size(), size_t(1 + 3 + 1 + kLinks * 3)) << alone.lines.substr(0, 2000);
  EXPECT_EQ(alone.lines.find("C:\\FARM\\SELF"), std::string::npos);
  EXPECT_EQ(alone.lines.find("C:\\FARM\\TOP"), std::string::npos);
  EXPECT_EQ(alone.lines.find("C:\\FARM\\PING"), std::string::npos);
  // Each link's folder is read as a folder of its own, and no more often.
  EXPECT_LE(Seen(Kind::OpenDir), alone.dirs.size() + 2);
  Walked ahead = WalkWith(3);
  EXPECT_EQ(ahead.lines, alone.lines);
}

TEST_F(BadGround, AFolderThatCannotBeReadLeavesTheRestOfTheWalkWhole) {
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b) pc_.Write('C', "t" + std::to_string(a) + "/s" + std::to_string(b) + "/f.dat", "1234");
  Walked whole = WalkWith(0);
  for (unsigned workers : {0u, 3u}) {
    failDir = "/t3";
    failEntry = "s5";  // of every folder: the look at it fails
    Walked w = WalkWith(workers);
    failDir.clear();
    failEntry.clear();
    SCOPED_TRACE(std::to_string(workers) + " workers");
    // T3 is listed by its parent, with nothing below it; S5 is nowhere.
    EXPECT_NE(w.lines.find("C:\\T3 0\n"), std::string::npos) << w.lines;
    EXPECT_EQ(w.lines.find("C:\\T3\\"), std::string::npos) << w.lines;
    EXPECT_EQ(w.lines.find("\\S5"), std::string::npos) << w.lines;
    // Everything else as a walk on sound ground finds it.
    std::string expected;
    for (size_t from = 0, to; from < whole.lines.size(); from = to + 1) {
      to = whole.lines.find('\n', from);
      std::string line = whole.lines.substr(from, to - from);
      if (line.starts_with("C:\\T3\\") || line.find("\\S5") != std::string::npos) continue;
      expected += line + "\n";
    }
    EXPECT_EQ(w.lines, expected);
  }
  // The folder's own search says why: the disk failed its read.
  failDir = "/t3";
  SearchRec rec;
  EXPECT_EQ(FindFirst("C:\\T3\\*.*", FileAttr::kDirectory, rec, SearchNeeds::TreeTotals), kReadFault);
}

TEST_F(BadGround, AHiddenFolderIsNotReadAhead) {
  for (int a = 0; a < 10; ++a)
    for (int b = 0; b < (a == 5 ? 400 : 10); ++b) pc_.MakeDir('C', "t" + std::to_string(a) + "/s" + std::to_string(b));
  ASSERT_EQ(setxattr(pc_.HostPath('C', "t5").c_str(), "user.DOSATTRIB", "0x2", 3, 0), 0);
  countBelow = "/t5/";
  Walked w = WalkWith(3);
  EXPECT_EQ(w.dirs.size(), size_t(1 + 9 + 9 * 10));
  EXPECT_EQ(w.lines.find("C:\\T5"), std::string::npos);
  // Its 400 folders are not read for nothing: a worker that takes it looks
  // at its attributes first.
  EXPECT_EQ(openedBelow.load(), 0u);
}

TEST_F(BadGround, ASlowDiskIsWalkedToItsEnd) {
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 6; ++b) pc_.Write('C', "t" + std::to_string(a) + "/s" + std::to_string(b) + "/f.dat", "12");
  Walked sound = WalkWith(0);
  slowMs = 3;  // each folder: a round trip to a slow server
  for (unsigned workers : {0u, 3u}) {
    Walked w = WalkWith(workers);
    EXPECT_EQ(w.lines, sound.lines) << workers << " workers";
  }
}

TEST_F(BadGround, AWalkEndedEarlyStopsTheWorkers) {
  for (int a = 0; a < 20; ++a)
    for (int b = 0; b < 20; ++b) pc_.MakeDir('C', "t" + std::to_string(a) + "/s" + std::to_string(b));
  dos::SetFactsWorkers(3);
  dos::ResetSearches();
  slowMs = 2;
  {
    // The root's search ends before its walk has gone anywhere.
    SearchRec rec;
    ASSERT_EQ(FindFirst("C:\\*.*", FileAttr::kDirectory, rec, SearchNeeds::TreeTotals), 0);
    EXPECT_TRUE(dos::Walking());
    FindClose(rec);
  }
  EXPECT_FALSE(dos::Walking());
  size_t opened = Seen(Kind::OpenDir);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // What the workers were on when it ended, and nothing after.
  EXPECT_LE(Seen(Kind::OpenDir), opened + dos::FactsWorkers());
}

}  // namespace
}  // namespace pc
