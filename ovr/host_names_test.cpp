// The copy and move of the file manager where the PC has the long-name
// services: the host's names kept byte for byte, the file of exactly the
// destination's name the only one asked about or replaced, a move one
// rename, and nothing done to a file the pane's name no longer stands for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kit/host_names.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "ovr/file_transfer.h"
#include "pc/console/headless.h"
#include "pc/dos/attr.h"
#include "pc/dos/find.h"
#include "pc/dos/long_names.h"
#include "pc/machine/host_calls.h"
#include "settings/config_block.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/test_pc.h"

namespace kvn::ovr {
namespace {

namespace fs = std::filesystem;
constexpr uint16_t kYes = 0x1579, kNo = 0x316E;

// The bottom rows at every wait, each wait answered in turn.
struct Answers {
  Answers(testkit::TestPc& pc, std::vector<uint16_t> keys) : keys_(std::move(keys)) {
    pc::headless::SetWaitHook([this, &pc] {
      const int h = kit::ScreenHeight();
      rows.push_back(pc.Row(h - 1) + "|" + pc.Row(h));
      if (next_ >= keys_.size()) return false;
      pc.Key(keys_[next_++]);
      return true;
    });
  }
  ~Answers() { pc::headless::SetWaitHook({}); }
  bool AllAnswered() const { return next_ == keys_.size() && rows.size() == keys_.size(); }
  std::vector<std::string> rows;

 private:
  std::vector<uint16_t> keys_;
  size_t next_ = 0;
};

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

ino_t Inode(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The 8.3 names a listing of the DOS directory shows, by host name, as the
// file pane lists them (the listing is what a later change is checked
// against).
std::map<std::string, std::string> Listed(const std::string& dosDir) {
  std::map<std::string, std::string> byHost;
  std::vector<std::string> shown;
  pc::SearchRec rec;
  for (uint16_t e = pc::FindFirst(dosDir + "\\*.*", pc::FileAttr::kAnyFile, rec); e == 0; e = pc::FindNext(rec))
    if (rec.name[0] != '.') shown.push_back(rec.name);
  for (const std::string& dos : shown) {
    std::string host;
    if (pc::HostNameOf(dosDir + "\\" + dos, host) == 0) byHost[host.substr(host.rfind('/') + 1)] = dos;
  }
  return byHost;
}

// The names of the bug report, and names no 8.3 view shows: a control
// character, bytes that are no UTF-8, two names that differ only in case,
// a dot file, and UTF-8 the screen can show.
const std::vector<std::string> kHostNames = {
    "My Long Name.txt", "CamelCase.md", "B.TXT",      "Notes From Meeting.txt", "ctl\x01name.txt", "bad\xff\xfe.txt",
    "Same.txt",         "same.txt",     ".hidden rc", "caf\xc3\xa9.txt",        "a:colon.txt"};

struct Folder {
  testkit::TempDir other;
  testkit::TestPc pc;
  explicit Folder(bool secondDrive = false)
      : pc(secondDrive ? testkit::PcSetup{.drives = {{.letter = 'C'}, {.letter = 'D', .hostDir = other.Path()}}}
                       : testkit::PcSetup{}) {
    Config().SkipSameFiles = 1;
    pc.MakeHostDir('C', "SRC");
    pc.MakeHostDir('C', "OUT");
    for (const std::string& n : kHostNames) pc.WriteHostFile('C', "SRC/" + n, "contents of " + n);
  }
};

TEST(HostNames, ACopyOfMarkedFilesKeepsEveryHostNameByteForByte) {
  Folder f;
  f.pc.WriteHostFile('C', "OUT/b.txt", "lower b");
  const auto listed = Listed("C:\\SRC");
  ASSERT_EQ(listed.size(), kHostNames.size());
  Answers answers(f.pc, {});
  {
    TransferBatch batch;
    for (const auto& [host, dos] : listed) TransferOneFile(kTransferCopy, "C:\\SRC\\" + dos, "C:\\OUT\\" + dos, true);
  }
  EXPECT_TRUE(answers.rows.empty()) << answers.rows.front();  // b.txt is another name than B.TXT: nothing to ask
  std::set<std::string> expected(kHostNames.begin(), kHostNames.end());
  expected.insert("b.txt");
  EXPECT_EQ(Names(f.pc.HostPath('C', "OUT")), expected);
  for (const std::string& n : kHostNames) EXPECT_EQ(f.pc.ReadHostFile('C', "OUT/" + n), "contents of " + n) << n;
  EXPECT_EQ(f.pc.ReadHostFile('C', "OUT/b.txt"), "lower b");
  EXPECT_EQ(Names(f.pc.HostPath('C', "SRC")), std::set<std::string>(kHostNames.begin(), kHostNames.end()));
}

TEST(HostNames, AMoveKeepsNamesAndInodesWithinADriveAndBetweenDrivesOfOneFileSystem) {
  for (bool otherDrive : {false, true}) {
    SCOPED_TRACE(otherDrive ? "to another drive" : "within the drive");
    Folder f(true);
    fs::remove(f.pc.HostPath('C', "SRC/same.txt"));  // the pair that differs in case alone: below
    std::map<std::string, ino_t> inodes;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(f.pc.HostPath('C', "SRC"))) {
      names.insert(e.path().filename().string());
      inodes[e.path().filename().string()] = Inode(e.path().string());
    }
    const auto listed = Listed("C:\\SRC");
    Answers answers(f.pc, {});
    const std::string to = otherDrive ? "D:\\" : "C:\\OUT\\";
    {
      TransferBatch batch;
      for (const auto& [host, dos] : listed) {
        bool moved = false;
        MoveOneTracked("C:\\SRC\\" + dos, to + dos, false, moved);
        EXPECT_TRUE(moved) << host << (answers.rows.empty() ? "" : answers.rows.back());
      }
    }
    const std::string dir = otherDrive ? f.pc.HostDir('D') : f.pc.HostPath('C', "OUT");
    EXPECT_EQ(Names(dir), names);
    for (const std::string& n : names) EXPECT_EQ(Inode(dir + "/" + n), inodes[n]) << n << ": not one rename";
    EXPECT_TRUE(Names(f.pc.HostPath('C', "SRC")).empty());
  }
}

// Same.txt and same.txt show two 8.3 names, the second made unique; once
// the first has moved away, the second's 8.3 name is no more (the file
// shows the plain one now). Its move is refused with the reason, the file
// stays as it is, and listed again it moves.
TEST(HostNames, OfTwoNamesThatDifferInCaseAloneTheSecondIsRefusedUntilListedAgain) {
  Folder f;
  const auto listed = Listed("C:\\SRC");
  std::vector<std::string> pair;
  for (const auto& [host, dos] : listed)
    if (host == "Same.txt" || host == "same.txt") pair.push_back(dos);
  ASSERT_EQ(pair.size(), 2u);
  const ino_t lower = Inode(f.pc.HostPath('C', "SRC/same.txt"));
  std::vector<bool> moved(2, false);
  {
    Answers answers(f.pc, {kit::key::kEnter});
    for (size_t i = 0; i < 2; ++i) {
      bool m = false;
      MoveOneTracked("C:\\SRC\\" + pair[i], "C:\\OUT\\" + pair[i], false, m);
      moved[i] = m;
    }
    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_NE(answers.rows[0].find("THE FILE IS NO LONGER THERE"), std::string::npos) << answers.rows[0];
  }
  EXPECT_EQ(moved, (std::vector<bool>{true, false}));
  EXPECT_EQ(Names(f.pc.HostPath('C', "OUT")), std::set<std::string>{"Same.txt"});
  EXPECT_EQ(Inode(f.pc.HostPath('C', "SRC/same.txt")), lower);
  const std::string now = Listed("C:\\SRC").at("same.txt");
  Answers answers(f.pc, {});
  bool m = false;
  MoveOneTracked("C:\\SRC\\" + now, "C:\\OUT\\" + now, false, m);
  EXPECT_TRUE(m);
  EXPECT_EQ(Names(f.pc.HostPath('C', "OUT")), (std::set<std::string>{"Same.txt", "same.txt"}));
  EXPECT_EQ(Inode(f.pc.HostPath('C', "OUT/same.txt")), lower);
}

// b.txt beside B.TXT: the question, the same-file test and the switch are
// about the file of exactly the name the copy makes.
TEST(HostNames, OnlyTheFileOfExactlyTheDestinationsNameIsAskedAboutOrReplaced) {
  struct Case {
    const char* what;
    bool exactThere;    // OUT/B.TXT stands there besides OUT/b.txt
    bool sameAsSource;  // ... with the source's size and time
    std::vector<uint16_t> keys;
    const char* after;  // OUT/B.TXT afterwards ("" for none)
  };
  const Case cases[] = {
      {"only b.txt: a new B.TXT, no question", false, false, {}, "contents of B.TXT"},
      {"B.TXT too, NO keeps it", true, false, {kNo}, "older B"},
      {"B.TXT too, YES replaces it alone", true, false, {kYes}, "contents of B.TXT"},
      {"B.TXT the same file: skipped, no question", true, true, {}, "contents of B.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    f.pc.WriteHostFile('C', "OUT/b.txt", "lower b, another file of the same 8.3 name");
    if (c.exactThere) {
      f.pc.WriteHostFile('C', "OUT/B.TXT", c.sameAsSource ? "contents of B.TXT" : "older B");
      if (c.sameAsSource) {
        struct stat st;
        ASSERT_EQ(stat(f.pc.HostPath('C', "SRC/B.TXT").c_str(), &st), 0);
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, f.pc.HostPath('C', "OUT/B.TXT").c_str(), times, 0), 0);
      }
    }
    const ino_t lower = Inode(f.pc.HostPath('C', "OUT/b.txt"));
    Answers answers(f.pc, c.keys);
    TransferOneFile(kTransferCopy, "C:\\SRC\\B.TXT", "C:\\OUT\\B.TXT", true);
    EXPECT_TRUE(answers.AllAnswered());
    if (!c.keys.empty()) {
      // The lines describe the two B.TXT files: 17 bytes and 7 bytes.
      EXPECT_NE(answers.rows[0].find("17   ...A"), std::string::npos) << answers.rows[0];
      EXPECT_NE(answers.rows[0].find("|B       .TXT           7   ...A"), std::string::npos) << answers.rows[0];
    }
    EXPECT_EQ(f.pc.ReadHostFile('C', "OUT/B.TXT"), c.after);
    EXPECT_EQ(f.pc.ReadHostFile('C', "OUT/b.txt"), "lower b, another file of the same 8.3 name");
    EXPECT_EQ(Inode(f.pc.HostPath('C', "OUT/b.txt")), lower);
  }
}

// The overwrite question names the host files where their 8.3 names do not.
TEST(HostNames, TheOverwriteQuestionShowsTheHostNamesAfterTheLines) {
  Folder f;
  f.pc.WriteHostFile('C', "OUT/My Long Name.txt", "older");
  const auto listed = Listed("C:\\SRC");
  const std::string dos = listed.at("My Long Name.txt");
  Answers answers(f.pc, {kNo});
  TransferOneFile(kTransferCopy, "C:\\SRC\\" + dos, "C:\\OUT\\" + dos, true);
  ASSERT_TRUE(answers.AllAnswered());
  const std::string& rows = answers.rows[0];
  EXPECT_NE(rows.find(dos.substr(0, dos.find('.'))), std::string::npos) << rows;
  EXPECT_NE(rows.find("AM My Long Name.txt"), std::string::npos) << rows;
  EXPECT_NE(rows.find("* My Long Name.txt"), std::string::npos) << rows;
  EXPECT_EQ(f.pc.ReadHostFile('C', "OUT/My Long Name.txt"), "older");
}

// Two host names share one alias where they differ in case alone: the
// pane lists A.TXT for the first byte-wise, and an alias of its own for the
// other. Then another program renames A.TXT away on the host (and the name
// A.TXT comes to stand for a.txt), or puts a new file there in its place:
// the pane's A.TXT is neither of those files, and nothing is copied, moved
// or deleted under it.
TEST(HostNames, NothingIsDoneToAFileThePanesNameNoLongerStandsFor) {
  struct Case {
    const char* what;
    bool replaced;  // a new file under A.TXT; else A.TXT renamed away
    const char* copy;
    const char* move;
  };
  const Case cases[] = {
      {"A.TXT renamed away", false, "THE FILE IS NO LONGER THERE", "THE FILE IS NO LONGER THERE"},
      {"A.TXT replaced", true, "NOT COPIED: CHANGED SINCE IT WAS LISTED", "NOT MOVED: CHANGED SINCE IT WAS LISTED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    f.pc.WriteHostFile('C', "SRC/A.TXT", "upper");
    f.pc.WriteHostFile('C', "SRC/a.txt", "lower");
    auto listed = Listed("C:\\SRC");
    ASSERT_EQ(listed.at("A.TXT"), "A.TXT");
    const std::string lowerAlias = listed.at("a.txt");
    ASSERT_NE(lowerAlias, "A.TXT");
    {
      // Before: each alias is its own file, copied under its own name.
      Answers answers(f.pc, {});
      TransferOneFile(kTransferCopy, "C:\\SRC\\A.TXT", "C:\\OUT\\A.TXT", false);
      TransferOneFile(kTransferCopy, "C:\\SRC\\" + lowerAlias, "C:\\OUT\\" + lowerAlias, false);
      EXPECT_EQ(f.pc.ReadHostFile('C', "OUT/A.TXT"), "upper");
      EXPECT_EQ(f.pc.ReadHostFile('C', "OUT/a.txt"), "lower");
      fs::remove(f.pc.HostPath('C', "OUT/A.TXT"));
      fs::remove(f.pc.HostPath('C', "OUT/a.txt"));
    }
    const std::string upper = f.pc.HostPath('C', "SRC/A.TXT");
    if (c.replaced) {
      ASSERT_EQ(rename(upper.c_str(), f.pc.HostPath('C', "SRC/renamed.txt").c_str()), 0);
      f.pc.WriteHostFile('C', "SRC/A.TXT", "another program's");
    } else {
      ASSERT_EQ(rename(upper.c_str(), f.pc.HostPath('C', "SRC/renamed.txt").c_str()), 0);
    }
    const std::set<std::string> before = Names(f.pc.HostPath('C', "SRC"));
    for (uint8_t mode : {kTransferCopy, kTransferMove}) {
      SCOPED_TRACE(mode == kTransferCopy ? "copy" : "move");
      Answers answers(f.pc, {kit::key::kEnter});
      TransferOneFile(mode, "C:\\SRC\\A.TXT", "C:\\OUT\\A.TXT", false);
      ASSERT_TRUE(answers.AllAnswered());
      EXPECT_NE(answers.rows[0].find(mode == kTransferCopy ? c.copy : c.move), std::string::npos) << answers.rows[0];
      EXPECT_TRUE(Names(f.pc.HostPath('C', "OUT")).empty());
      EXPECT_EQ(Names(f.pc.HostPath('C', "SRC")), before);
      EXPECT_EQ(f.pc.ReadHostFile('C', "SRC/a.txt"), "lower");
    }
    {
      bool deleted = true;
      Answers answers(f.pc, {kit::key::kEnter});
      DeleteOneFile("C:\\SRC\\A.TXT", false, deleted);
      EXPECT_FALSE(deleted);
      EXPECT_EQ(Names(f.pc.HostPath('C', "SRC")), before);
    }
    // Listed again, the names mean what they show now.
    listed = Listed("C:\\SRC");
    Answers answers(f.pc, {});
    TransferOneFile(kTransferCopy, "C:\\SRC\\" + listed.at("a.txt"), "C:\\OUT\\" + listed.at("a.txt"), false);
    EXPECT_EQ(Names(f.pc.HostPath('C', "OUT")), std::set<std::string>{"a.txt"});
    EXPECT_EQ(f.pc.ReadHostFile('C', "OUT/a.txt"), "lower");
  }
}

// The attributes a copy gives its file are its source's as they are when
// it is copied. Where the listing saw the file as it still is (its change
// time says so), they are the listing's, not read again; where another
// program changed the DOS attributes or the permissions since, or the file
// was changed too shortly before it was listed for its time to tell, they
// are read from the file opened. Never the listing's stale ones.
TEST(HostNames, ACopyGetsItsSourcesAttributesAsTheyAreWhenItIsCopied) {
  struct Case {
    const char* what;
    bool old;  // the file counts as changed a while before it was listed
    void (*change)(const std::string& host);
    uint8_t attr;    // the copy's
    unsigned reads;  // of the source's DOS attributes, in the copy
  };
  const Case cases[] = {
      {"unchanged since it was listed", true, nullptr, pc::FileAttr::kHidden | pc::FileAttr::kArchive, 0},
      {"made system meanwhile", true,
       [](const std::string& host) { ASSERT_EQ(setxattr(host.c_str(), "user.DOSATTRIB", "0x24", 4, 0), 0); },
       pc::FileAttr::kSystem | pc::FileAttr::kArchive, 1},
      {"made read-only meanwhile", true, [](const std::string& host) { ASSERT_EQ(chmod(host.c_str(), 0444), 0); },
       pc::FileAttr::kHidden | pc::FileAttr::kArchive | pc::FileAttr::kReadOnly, 1},
      {"made system meanwhile, listed just after it was made", false,
       [](const std::string& host) { ASSERT_EQ(setxattr(host.c_str(), "user.DOSATTRIB", "0x24", 4, 0), 0); },
       pc::FileAttr::kSystem | pc::FileAttr::kArchive, 1},
      {"unchanged, listed just after it was made", false, nullptr, pc::FileAttr::kHidden | pc::FileAttr::kArchive, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    f.pc.WriteHostFile('C', "SRC/Hidden Notes.txt", "notes");
    const std::string host = f.pc.HostPath('C', "SRC/Hidden Notes.txt");
    if (setxattr(host.c_str(), "user.DOSATTRIB", "0x22", 4, 0) != 0) GTEST_SKIP() << "no user attributes here";
    pc::hostcall::ChangesLookOld(c.old);
    const std::string dos = Listed("C:\\SRC").at("Hidden Notes.txt");
    pc::hostcall::ChangesLookOld(false);
    if (c.change) {
      struct stat before, after;
      ASSERT_EQ(stat(host.c_str(), &before), 0);
      c.change(host);
      ASSERT_EQ(stat(host.c_str(), &after), 0);
      // A host that gives a change the time of the one before it cannot
      // tell it; the grain the listing allows for covers that on its own.
      if (c.old && before.st_ctim.tv_sec == after.st_ctim.tv_sec && before.st_ctim.tv_nsec == after.st_ctim.tv_nsec)
        GTEST_SKIP() << "this host's change times are too coarse to tell the change";
    }
    Answers answers(f.pc, {});
    pc::hostcall::Reset();
    TransferOneFile(kTransferCopy, "C:\\SRC\\" + dos, "C:\\OUT\\" + dos, false);
    EXPECT_EQ(pc::hostcall::Calls(pc::hostcall::Kind::DosAttrib), c.reads);
    pc::hostcall::SetHook(nullptr);
    EXPECT_TRUE(answers.rows.empty()) << answers.rows[0];
    EXPECT_EQ(f.pc.ReadHostFile('C', "OUT/Hidden Notes.txt"), "notes");
    uint8_t attr = 0;
    EXPECT_EQ(pc::LongGetFileAttr("C:\\OUT\\Hidden Notes.txt", attr), 0);
    EXPECT_EQ(attr, c.attr);
    chmod(host.c_str(), 0644);
    chmod(f.pc.HostPath('C', "OUT/Hidden Notes.txt").c_str(), 0644);
  }
}

// Host names the services cannot be given (a backslash in them, a device's
// name) and paths too long for them are refused with the reason, and
// nothing is made.
TEST(HostNames, ANameTheServicesCannotTakeIsRefusedWithItsReason) {
  testkit::TempDir other;
  testkit::TestPc pc({.drives = {{.letter = 'C'}, {.letter = 'D', .hostDir = other.Path()}}});
  Config().SkipSameFiles = 0;
  pc.MakeHostDir('C', "SRC");
  pc.MakeHostDir('D', "A LONG FOLDER NAME");
  const std::string longest(255, 'n');
  for (const std::string& n : {std::string("back\\slash.txt"), std::string("aux.c"), longest})
    pc.WriteHostFile('C', "SRC/" + n, "x");
  const auto listed = Listed("C:\\SRC");
  struct Case {
    std::string host;
    std::string to;
    const char* said;
  };
  const Case cases[] = {
      {"back\\slash.txt", "D:\\", "ITS HOST NAME CANNOT BE GIVEN TO DOS: NOT COPIED"},
      {"aux.c", "D:\\", "ITS HOST NAME CANNOT BE GIVEN TO DOS: NOT COPIED"},
      {longest, "D:\\A LONG FOLDER NAME\\", "LONGER THAN 260 CHARACTERS WITH ITS PATH: NOT COPIED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Answers answers(pc, {kit::key::kEnter});
    const std::string dos = listed.at(c.host);
    TransferOneFile(kTransferCopy, "C:\\SRC\\" + dos, c.to + dos, false);
    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_NE(answers.rows[0].find(c.said), std::string::npos) << answers.rows[0];
  }
  EXPECT_EQ(Names(pc.HostDir('D')), std::set<std::string>{"A LONG FOLDER NAME"});
  EXPECT_TRUE(Names(pc.HostPath('D', "A LONG FOLDER NAME")).empty());
  // The longest name fits in a root.
  Answers answers(pc, {});
  TransferOneFile(kTransferCopy, "C:\\SRC\\" + listed.at(longest), "D:\\" + listed.at(longest), false);
  EXPECT_EQ(pc.ReadHostFile('D', longest), "x");
}

// A batch that finds a destination folder empty looks up no name of it
// before each copy; a file another program puts there meanwhile is still
// never replaced, and a name the batch has made itself is asked about.
TEST(HostNames, ABatchIntoAnEmptyFolderNeverReplacesAFileAnotherProgramPutThere) {
  Folder f;
  Config().SkipSameFiles = 0;
  const auto listed = Listed("C:\\SRC");
  const std::string first = listed.at("CamelCase.md"), second = listed.at("My Long Name.txt");
  Answers answers(f.pc, {kit::key::kEnter, kNo});
  {
    TransferBatch batch;
    TransferOneFile(kTransferCopy, "C:\\SRC\\" + first, "C:\\OUT\\" + first, true);
    f.pc.WriteHostFile('C', "OUT/My Long Name.txt", "another program's");
    TransferOneFile(kTransferCopy, "C:\\SRC\\" + second, "C:\\OUT\\" + second, true);
    TransferOneFile(kTransferCopy, "C:\\SRC\\" + first, "C:\\OUT\\" + first, true);
  }
  ASSERT_TRUE(answers.AllAnswered());
  EXPECT_NE(answers.rows[0].find("NOT REPLACED: CHANGED SINCE IT WAS LISTED"), std::string::npos) << answers.rows[0];
  EXPECT_NE(answers.rows[1].find("CamelCase.md"), std::string::npos) << answers.rows[1];  // the overwrite question
  EXPECT_EQ(f.pc.ReadHostFile('C', "OUT/My Long Name.txt"), "another program's");
  EXPECT_EQ(f.pc.ReadHostFile('C', "OUT/CamelCase.md"), "contents of CamelCase.md");
  EXPECT_EQ(Names(f.pc.HostPath('C', "OUT")), (std::set<std::string>{"CamelCase.md", "My Long Name.txt"}));
}

// Where the PC has no long-name services, the 8.3 names are what a copy
// makes, as DOS makes them.
TEST(HostNames, WithoutTheLongNameServicesCopiesAndMovesMake83Names) {
  Folder f;
  const auto listed = Listed("C:\\SRC");
  kit::SetLongNamesForTesting(false);
  Answers answers(f.pc, {});
  const std::string dos = listed.at("My Long Name.txt");
  TransferOneFile(kTransferCopy, "C:\\SRC\\" + dos, "C:\\OUT\\" + dos, false);
  bool moved = false;
  MoveOneTracked("C:\\SRC\\B.TXT", "C:\\OUT\\B.TXT", false, moved);
  kit::SetLongNamesForTesting(std::nullopt);
  std::string lower = dos;
  for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_EQ(Names(f.pc.HostPath('C', "OUT")), (std::set<std::string>{lower, "b.txt"}));
  EXPECT_TRUE(moved);
}

}  // namespace
}  // namespace kvn::ovr
