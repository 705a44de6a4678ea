/*
 * Checks that directory searches helped by worker threads give the same results as searches that
 * run with none. Two fixtures build host directories, one crowded and one a three-level tree, and
 * the tests take a listing with the worker count at zero as the reference for the listing with
 * workers. Other tests change files, abandon a batch or stop the pool in the middle of a search,
 * then look at results, open descriptors and signal masks. The worker count and the read-ahead
 * limit outlive a single test, so each fixture puts back what it changes.
 */
#include "pc/internal/dos/fetch_pool.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pc/dos/attr.h"
#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/internal/dos/dos_state.h"
#include "pc/internal/dos/read_ahead.h"

namespace pc {
namespace {

using dos::testing::DosDrives;

// A copy of the compared fields, because the SearchRec they come from is overwritten by the next
// FindNext.
struct Found {
  std::string name;
  uint8_t attr;
  uint32_t size, time;
  bool operator==(const Found&) const = default;
};

// Any nonzero code ends the loop, so a search that fails outright and one that matches nothing
// both give an empty vector. Callers that need a result must check for that themselves.
std::vector<Found> Search(std::string_view path, uint8_t mask) {
  std::vector<Found> out;
  SearchRec rec;
  for (uint16_t e = FindFirst(path, mask, rec); e == 0; e = FindNext(rec))
    out.push_back({rec.name, rec.attr, rec.size, rec.time});
  return out;
}

// Comparing these strings compares order as well as content, and a failing EXPECT_EQ then prints
// the entries instead of raw bytes.
std::string Show(const std::vector<Found>& found) {
  std::string out;
  for (const auto& f : found)
    out += f.name + "/" + std::to_string(f.attr) + "/" + std::to_string(f.size) + "/" + std::to_string(f.time) + " ";
  return out;
}

// The count includes "." and ".." and the descriptor opendir itself holds, so only the difference
// between two calls means anything. It is 0 when /proc cannot be opened.
int OpenFds() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++count;
    closedir(d);
  }
  return count;
}

// A directory of every kind of entry a search tells apart, large enough to
// be fetched ahead: plain files of many sizes, hidden and system ones by
// their attribute, dot names, read-only files, directories (one hidden),
// a dangling link and a link leading off the drive.
class Crowded : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 150; ++i) {
      // Every seventh file is a .txt, from f0.txt to f147.txt, which gives 22 of them.
      std::string name = "dir/f" + std::to_string(i) + (i % 7 == 0 ? ".txt" : ".dat");
      // Sizes wrap at 900: file 24 has 888 bytes, file 25 has 25 and file 0 is empty.
      pc_.Write('C', name, std::string(size_t(i * 37 % 900), 'x'));
      std::string host = pc_.HostPath('C', name);
      // The value is text, and the length leaves out the terminating zero. 0x22 is hidden with
      // archive, and 0x4 below is system.
      if (i % 5 == 1) setxattr(host.c_str(), "user.DOSATTRIB", "0x22", 4, 0);
      if (i % 5 == 2) setxattr(host.c_str(), "user.DOSATTRIB", "0x4", 3, 0);
      // Must come after the attribute is written, since the kernel refuses a user attribute on a
      // file its owner may not write. File 36 gets both: 36 % 5 is 1 and 36 % 11 is 3.
      if (i % 11 == 3) chmod(host.c_str(), 0444);
      // The access time is left alone. Modification times lie one day apart, so facts attached to
      // the wrong entry show up in the comparison.
      struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(400000000 + i * 86400), 0}};
      utimensat(AT_FDCWD, host.c_str(), times, 0);
    }
    pc_.Write('C', "dir/.profile", "dot");
    pc_.MakeDir('C', "dir/sub");
    pc_.MakeDir('C', "dir/secret");
    setxattr(pc_.HostPath('C', "dir/secret").c_str(), "user.DOSATTRIB", "0x12", 4, 0);
    ASSERT_EQ(symlink("nowhere", pc_.HostPath('C', "dir/dangling").c_str()), 0);
    ASSERT_EQ(symlink(pc_.Outside("etc/").c_str(), pc_.HostPath('C', "dir/outside").c_str()), 0);
  }
  void TearDown() override { dos::SetFactsWorkers(kWorkers); }

  // Read while the fixture is constructed, before a test body can change the count.
  const unsigned kWorkers = dos::FactsWorkers();
  DosDrives pc_;
};

// Each case runs the same search twice and expects the same entries in the same order. The masks
// go from plain files only (0x00) over hidden, system and directory together (0x16) to all six
// attribute bits (0x3F).
TEST_F(Crowded, SearchFetchedAheadMatchesTheOneThatAsksForEachEntry) {
  // clang-format off
  // path             mask
  const struct { const char* path; uint8_t mask; } kCases[] = {
    {"C:\\DIR\\*.*",  0x00},
    {"C:\\DIR\\*.*",  0x10},
    {"C:\\DIR\\*.*",  0x16},
    {"C:\\DIR\\*.*",  0x3F},
    {"C:\\DIR\\*.TXT", 0x02},
    {"C:\\DIR\\F1?.*", 0x04},
  };
  // clang-format on
  for (const auto& c : kCases) {
    dos::SetFactsWorkers(0);
    std::vector<Found> alone = Search(c.path, c.mask);
    dos::SetFactsWorkers(3);
    std::vector<Found> ahead = Search(c.path, c.mask);
    // Without this, two searches that both find nothing would count as a match.
    EXPECT_FALSE(alone.empty()) << c.path;
    EXPECT_EQ(Show(ahead), Show(alone)) << c.path << " mask " << int(c.mask);
  }
}

TEST_F(Crowded, SearchLeavesOutHiddenAndSystemEntriesAsTheMaskSays) {
  dos::SetFactsWorkers(3);
  for (uint8_t mask : {uint8_t(0x00), uint8_t(0x02), uint8_t(0x04), uint8_t(0x10)}) {
    for (const Found& f : Search("C:\\DIR\\*.*", mask)) {
      // Hidden, system and directory must be asked for; read-only and archive never keep an entry
      // out. Mask 0x02 gives 0x14 here, so a hidden file (0x22) passes while a system file (0x04)
      // would fail.
      uint8_t excluded = (FileAttr::kHidden | FileAttr::kSystem | FileAttr::kDirectory) & ~mask;
      EXPECT_EQ(f.attr & excluded, 0) << f.name << " with mask " << int(mask);
    }
  }
}

TEST_F(Crowded, SearchLetGoHalfWayClosesItsDirectoryAndLeavesNoWork) {
  dos::SetFactsWorkers(3);
  // Taken before the search starts, so it is the level the count must return to.
  int before = OpenFds();
  SearchRec rec;
  ASSERT_EQ(FindFirst("C:\\DIR\\*.*", 0x16, rec), 0);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(FindNext(rec), 0);
  FindClose(rec);
  EXPECT_EQ(OpenFds(), before) << "the directory stays open after the search was let go";
  dos::SetFactsWorkers(0);
  // SetUp makes 150 files, .profile, two directories and two links, 155 entries; "." and ".."
  // bring the search to 157.
  EXPECT_EQ(Search("C:\\DIR\\*.*", 0x16).size(), 157u) << "a new search still finds everything";
}

TEST_F(Crowded, BatchGivesNothingOnceAbandoned) {
  dos::SetFactsWorkers(3);
  int fd = open(pc_.HostPath('C', "dir").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The mapping is built by hand instead of read from the directory. Entry 0 is f0.txt, which
  // SetUp made, so its facts must come back as found.
  auto map = std::make_shared<dos::DirMap>();
  for (int i = 0; i < 40; ++i)
    map->entries.push_back(
        {"f" + std::to_string(i * 7) + ".txt", "F" + std::to_string(i * 7) + ".TXT", dos::EntryKind::File, false});
  std::vector<uint32_t> all(40);
  // Asks for every entry, in the order of the mapping.
  for (uint32_t i = 0; i < 40; ++i) all[i] = i;
  auto batch = dos::StartFacts(fd, pc_.HostPath('C', "dir"), map, all);
  ASSERT_TRUE(batch);
  dos::HostFacts facts;
  ASSERT_TRUE(batch->Take(0, facts));
  EXPECT_TRUE(facts.found);
  // Abandon comes before close: the batch was started on this descriptor, and closing it first
  // could take the directory away from a fetch still running.
  batch->Abandon();
  close(fd);
  EXPECT_FALSE(batch->Take(39, facts));
  EXPECT_FALSE(batch->WorkOne()) << "a worker finds nothing left to fetch";
}

TEST_F(Crowded, SearchSeesWhatThePcChangedWhileItRuns) {
  dos::SetFactsWorkers(3);
  SearchRec rec;
  ASSERT_EQ(FindFirst("C:\\DIR\\F*.DAT", 0, rec), 0);
  std::vector<Found> rest;
  // Behind the search's back, by the PC: one later file goes, one grows,
  // one becomes hidden.
  std::vector<Found> later = Search("C:\\DIR\\F*.DAT", 0);
  ASSERT_GT(later.size(), 10u);
  // Finds the running search's current entry in the second listing. The victims are two, four and
  // six places further on, so untouched entries lie between them, and the assertion below makes
  // sure that all three exist.
  size_t at = 0;
  while (at < later.size() && later[at].name != rec.name) ++at;
  ASSERT_LT(at + 6, later.size());
  const std::string gone = later[at + 2].name, grown = later[at + 4].name, hidden = later[at + 6].name;
  ASSERT_EQ(DeleteFile("C:\\DIR\\" + gone), 0);
  uint16_t handle = 0;
  ASSERT_EQ(OpenFile("C:\\DIR\\" + grown, 2, handle), 0);
  uint32_t done = 0;
  // Origin 2 is the end of the file, so the write appends its five bytes and the size must grow by
  // exactly 5.
  ASSERT_EQ(SeekFile(handle, 0, 2, done), 0);
  ASSERT_EQ(WriteFile(handle, "12345", 5, done), 0);
  ASSERT_EQ(CloseFile(handle), 0);
  uint8_t attr = 0;
  ASSERT_EQ(GetFileAttr("C:\\DIR\\" + hidden, attr), 0);
  // Keeps the read-only bit as it was, so the host permissions stay the same and only the stored
  // attribute changes.
  ASSERT_EQ(SetFileAttr("C:\\DIR\\" + hidden, uint8_t((attr & FileAttr::kReadOnly) | FileAttr::kHidden)), 0);
  bool sawGrown = false;
  while (FindNext(rec) == 0) {
    EXPECT_NE(rec.name, gone) << "a deleted file is still found";
    EXPECT_NE(rec.name, hidden) << "a file made hidden is still found";
    if (rec.name == grown) {
      sawGrown = true;
      EXPECT_EQ(rec.size, later[at + 4].size + 5) << "the size from before the write";
    }
  }
  // The size check sits inside the loop and would pass unseen if the grown file never turned up.
  EXPECT_TRUE(sawGrown);
}

// Whether each of the pool's workers blocks the resize and interrupt
// signals. Threads the process has besides (a sanitizer's among them) are
// told from the workers by their name.
std::map<std::string, bool> WorkersBlockResizeAndInterrupt() {
  // Keyed by thread id, so the size of the map is the number of workers running.
  std::map<std::string, bool> out;
  DIR* d = opendir("/proc/self/task");
  if (!d) return out;
  while (dirent* t = readdir(d)) {
    if (t->d_name[0] == '.') continue;
    const std::string task = std::string("/proc/self/task/") + t->d_name;
    std::string name;
    std::getline(std::ifstream(task + "/comm"), name);
    // A thread that ended after it was listed leaves the name empty and is skipped here too.
    if (name != dos::kFactsWorkerName) continue;
    std::ifstream status(task + "/status");
    for (std::string line; std::getline(status, line);) {
      if (!line.starts_with("SigBlk:")) continue;
      // The kernel prints the mask in hexadecimal with signal n at bit n - 1. SIGINT is 2 and so
      // bit 1; where SIGWINCH is 28 it is bit 27, and 08000002 blocks both.
      unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      out[t->d_name] = (mask >> (SIGWINCH - 1) & 1) && (mask >> (SIGINT - 1) & 1);
    }
  }
  closedir(d);
  return out;
}

TEST_F(Crowded, WorkersLeaveTheProcesssSignalsToThePcsThread) {
  dos::SetFactsWorkers(2);
  dos::StopFactsPool();  // the count starts from none
  // The pool was just stopped, so it is this search that brings up the two workers counted below.
  EXPECT_FALSE(Search("C:\\DIR\\*.*", 0x16).empty());
  auto workers = WorkersBlockResizeAndInterrupt();
  ASSERT_EQ(workers.size(), 2u) << "two workers run";
  for (const auto& [tid, blocked] : workers) EXPECT_TRUE(blocked) << "thread " << tid;
  dos::StopFactsPool();
  // A joined thread's entry may linger in /proc a moment after it exits.
  bool gone = false;
  // Looks again up to 10000 times, yielding the processor in between, and stops at the first look
  // that finds no worker.
  for (int look = 0; look < 10000 && !(gone = WorkersBlockResizeAndInterrupt().empty()); ++look) sched_yield();
  EXPECT_TRUE(gone) << "the workers are joined";
}

TEST_F(Crowded, SearchHeldOverAShutdownOfTheWorkersGoesOn) {
  dos::SetFactsWorkers(0);
  std::vector<Found> alone = Search("C:\\DIR\\*.*", 0x16);
  dos::SetFactsWorkers(3);
  SearchRec rec;
  ASSERT_EQ(FindFirst("C:\\DIR\\*.*", 0x16, rec), 0);
  // FindFirst already delivered an entry; it is kept so that the whole list can be compared with
  // the reference.
  std::vector<Found> found = {{rec.name, rec.attr, rec.size, rec.time}};
  // From here the search has to finish without the workers it began with, losing, repeating or
  // reordering nothing.
  dos::StopFactsPool();
  while (FindNext(rec) == 0) found.push_back({rec.name, rec.attr, rec.size, rec.time});
  EXPECT_EQ(Show(found), Show(alone));
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

// A tree of three levels as a walk reads it: ten directories below the
// root, three below each, files of many sizes and attributes throughout,
// and a link to a directory, which is left for the search itself.
class Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int a = 0; a < 10; ++a) {
      std::string top = "t" + std::to_string(a);
      for (int b = 0; b < 3; ++b) {
        std::string dir = top + "/s" + std::to_string(b);
        pc_.MakeDir('C', dir);
        for (int f = 0; f < 12; ++f) {
          std::string name = dir + "/f" + std::to_string(f) + ".dat";
          // For example t2/s1/f3.dat has 62 + 7 + 39 = 108 bytes.
          pc_.Write('C', name, std::string(size_t((a * 31 + b * 7 + f * 13) % 500), 'y'));
          if (f % 4 == 1) setxattr(pc_.HostPath('C', name).c_str(), "user.DOSATTRIB", "0x2", 3, 0);
        }
      }
      pc_.Write('C', top + "/top.txt", "top");
    }
    // 0x12 is a hidden directory. Walk does not ask for hidden entries, so nothing below t3/s1 may
    // appear.
    setxattr(pc_.HostPath('C', "t3/s1").c_str(), "user.DOSATTRIB", "0x12", 4, 0);
    // The walk follows this link as a directory, so the contents of t1 appear a second time below
    // T0\BACK.
    ASSERT_EQ(symlink(pc_.HostPath('C', "t1").c_str(), pc_.HostPath('C', "t0/back").c_str()), 0);
    // Names the mapping asks the host of already: programs without a dot
    // (one hidden), a link to a file, a link to one of those.
    for (int a = 0; a < 10; ++a) {
      std::string dir = "t" + std::to_string(a) + "/s1/";
      pc_.Write('C', dir + "tool", std::string(size_t(100 + a), 't'));
      // The execute permission is what makes "tool" appear as TOOL.EXE; "notes" stays without an
      // extension.
      chmod(pc_.HostPath('C', dir + "tool").c_str(), 0755);
      pc_.Write('C', dir + "notes", std::string(size_t(200 + a), 'n'));
      if (a % 3 == 0) setxattr(pc_.HostPath('C', dir + "notes").c_str(), "user.DOSATTRIB", "0x2", 3, 0);
      ASSERT_EQ(symlink("f3.dat", pc_.HostPath('C', dir + "alias.dat").c_str()), 0);
      ASSERT_EQ(symlink("tool", pc_.HostPath('C', dir + "again").c_str()), 0);
    }
  }
  void TearDown() override {
    dos::SetFactsWorkers(kWorkers);
    dos::SetReadAheadLimit(dos::kDefaultReadAhead);
  }

  // Every directory's search, depth first inside its parent's, the way the
  // tree reader asks.
  void Walk(const std::string& dir, std::string& out, SearchNeeds needs = SearchNeeds::TreeTotals) {
    // Each level has its own record, so the parent's search stays open while the levels below are
    // walked.
    SearchRec rec;
    for (uint16_t e = FindFirst(dir + "\\*.*", FileAttr::kDirectory, rec, needs); e == 0; e = FindNext(rec)) {
      out += dir + "\\" + rec.name + "/" + std::to_string(rec.attr) + "/" + std::to_string(rec.size) + "/" +
             std::to_string(rec.time) + "\n";
      // Skipping names that begin with a dot keeps the walk from entering "." and "..", where it
      // would never end.
      if (FileAttr(rec.attr).Directory() && rec.name[0] != '.') Walk(dir + "\\" + rec.name, out, needs);
    }
  }

  const unsigned kWorkers = dos::FactsWorkers();
  DosDrives pc_;
};

TEST_F(Tree, WalkReadAheadFindsExactlyWhatAWalkWithoutItFinds) {
  // clang-format off
  // workers  entries read ahead
  const struct { unsigned workers; size_t limit; } kCases[] = {
    {3, dos::kDefaultReadAhead},
    {1, dos::kDefaultReadAhead},
    {3, 40},   // less room than a few directories' entries: the workers stop and go on
    {3, 0},    // none read ahead
  };
  // clang-format on
  for (SearchNeeds needs : {SearchNeeds::TreeTotals, SearchNeeds::DirectoryNames}) {
    // The reference is taken anew for each kind of need and checked against known entries first,
    // so that a wrong reference cannot pass by being equally wrong everywhere.
    dos::SetFactsWorkers(0);
    std::string alone;
    Walk("C:", alone, needs);
    ASSERT_NE(alone.find("C:\\T0\\BACK\\S2/16/"), std::string::npos) << alone;
    if (needs == SearchNeeds::TreeTotals) {
      // In t2 the tool has 100 + 2 = 102 bytes and attribute 32, archive. AGAIN.EXE is a link to
      // it and must show the size of the file it leads to.
      ASSERT_NE(alone.find("C:\\T2\\S1\\TOOL.EXE/32/102/"), std::string::npos) << alone;
      ASSERT_NE(alone.find("C:\\T2\\S1\\AGAIN.EXE/32/102/"), std::string::npos) << alone;
      ASSERT_NE(alone.find("C:\\T2\\S1\\ALIAS.DAT/32/" + std::to_string((2 * 31 + 7 + 3 * 13) % 500) + "/"),
                std::string::npos)
          << alone;
      ASSERT_EQ(alone.find("C:\\T3\\S1\\NOTES"), std::string::npos) << "below a hidden folder";
      ASSERT_EQ(alone.find("C:\\T0\\S1\\NOTES"), std::string::npos) << "hidden";
    }
    ASSERT_EQ(alone.find("C:\\T3\\S1"), std::string::npos) << "hidden and system: not in the walk";
    for (const auto& c : kCases) {
      dos::SetFactsWorkers(c.workers);
      dos::SetReadAheadLimit(c.limit);
      for (int round = 0; round < 2; ++round) {  // the second finds the root's mapping cached
        std::string ahead;
        Walk("C:", ahead, needs);
        EXPECT_EQ(ahead, alone) << c.workers << " workers, " << c.limit << " ahead, round " << round;
      }
    }
  }
}

TEST_F(Tree, WalkSeesWhatThePcChangedInADirectoryReadAhead) {
  dos::SetFactsWorkers(3);
  // The root's search begins the walk; the directories below are read
  // ahead while the walk goes through T5 first.
  SearchRec root;
  ASSERT_EQ(FindFirst("C:\\*.*", FileAttr::kDirectory, root, SearchNeeds::TreeTotals), 0);
  std::string unused;
  // Its output is not looked at; the walk gives the workers time to read ahead in T4 before the
  // changes below.
  Walk("C:\\T5", unused);
  ASSERT_EQ(DeleteFile("C:\\T4\\S0\\F3.DAT"), 0);
  uint16_t handle = 0;
  ASSERT_EQ(OpenFile("C:\\T4\\S1\\F2.DAT", 2, handle), 0);
  uint32_t done = 0;
  ASSERT_EQ(SeekFile(handle, 0, 2, done), 0);
  ASSERT_EQ(WriteFile(handle, "12345", 5, done), 0);
  ASSERT_EQ(CloseFile(handle), 0);
  ASSERT_EQ(SetFileAttr("C:\\T4\\S2\\F0.DAT", FileAttr::kHidden), 0);
  std::string after;
  Walk("C:\\T4", after);
  // The root's search stays open until T4 has been walked, so the changes fall within one walk.
  FindClose(root);
  EXPECT_EQ(after.find("C:\\T4\\S0\\F3.DAT/"), std::string::npos) << after;
  EXPECT_EQ(after.find("C:\\T4\\S2\\F0.DAT/"), std::string::npos) << after;
  // The file had 124 + 7 + 26 = 157 bytes, and five more make 162.
  size_t grown = (4 * 31 + 1 * 7 + 2 * 13) % 500 + 5;
  EXPECT_NE(after.find("C:\\T4\\S1\\F2.DAT/32/" + std::to_string(grown) + "/"), std::string::npos) << after;
  // A walk without workers, after the changes, must agree on everything else in T4 too.
  dos::SetFactsWorkers(0);
  std::string alone;
  Walk("C:\\T4", alone);
  EXPECT_EQ(after, alone);
}

TEST_F(Tree, ReadAheadLeftUnusedClosesEverythingAtShutdown) {
  dos::SetFactsWorkers(3);
  int before = OpenFds();
  SearchRec rec;
  ASSERT_EQ(FindFirst("C:\\*.*", FileAttr::kDirectory, rec, SearchNeeds::TreeTotals), 0);
  ASSERT_TRUE(dos::Walking());
  // Ends the walk while its search is still open and before any directory below the root was asked
  // for.
  dos::ResetSearches();
  EXPECT_FALSE(dos::Walking());
  FindClose(rec);
  EXPECT_EQ(OpenFds(), before) << "directories read ahead stay open";
}

}  // namespace
}  // namespace pc
