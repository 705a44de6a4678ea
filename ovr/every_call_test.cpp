// The file manager's writing operations run once per host call they make,
// with that call failing (a failing disk, a full one, refused permission,
// another file system) and with the process ended there: the copy and the
// move (to a new name and over an old file, on one file system and onto
// another, one file and a batch), the delete, the rename, the making of
// directories and the change of date, time and attributes. Beside what
// every run is held to (tests/kit/every_call.h), each says what its own
// files may have become and what the user must have been told.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/main_state.h"
#include "kit/command_table.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "ovr/date_time_attr.h"
#include "ovr/delete_entry.h"
#include "ovr/dir_and_mask.h"
#include "ovr/file_transfer.h"
#include "ovr/panes_fixture_test.h"
#include "ovr/rename_entry.h"
#include "pc/console/headless.h"
#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/files.h"
#include "pc/dos/long_names.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/panes.h"
#include "tests/kit/every_call.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/test_pc.h"

namespace kvn::ovr {
namespace {

using testkit::Trial;
using Kind = pc::hostcall::Kind;

const uint32_t kSourceStamp = pc::PackDosTime({2025, 3, 4, 5, 6, 8});
const uint32_t kOldStamp = pc::PackDosTime({2001, 2, 3, 4, 5, 6});
const std::string kSource = "the source " + std::string(3000, 'n');
const std::string kOld = "the old file";

bool OnAnotherFileSystem() { return !testkit::TempDir("/dev/shm").Path().empty(); }

// C: and E:, two folders of one host file system, and D: another one
// (a RAM disk) where there is one. Every wait for a key is answered with
// the next of `answers` (Enter when they are used up) and the bottom rows
// are kept, so a run can be asked what the user was told.
struct Drives {
  testkit::TempDir c, d{"/dev/shm"}, e;
  testkit::TestPc pc;
  std::vector<std::string> rows;
  std::vector<uint16_t> answers;
  size_t next = 0;
  std::string shortName;  // of the entry a run works on, found before it
  static std::function<void(Drives&)>& Setup() {
    static std::function<void(Drives&)> setup;
    return setup;
  }
  Drives()
      : pc({.drives = {{.letter = 'C', .hostDir = c.Path()},
                       {.letter = 'D', .hostDir = d.Path().empty() ? e.Sub("d") : d.Path()},
                       {.letter = 'E', .hostDir = e.Path()}},
            .terminalRows = 25}) {
    Config() = shipped::Build();
    Config().SkipSameFiles = 0;
    Main() = MainState{};
    kit::ResetCommandTables();
    pc::headless::SetWaitHook([this] {
      const int h = kit::ScreenHeight();
      rows.push_back(pc.Row(h - 1) + "|" + pc.Row(h));
      pc.Key(next < answers.size() ? answers[next++] : kit::key::kEnter);
      return true;
    });
    if (Setup()) Setup()(*this);
  }
  ~Drives() {
    pc::headless::SetWaitHook({});
    DisposeTreePane();
    DisposeFilePane();
    kit::ResetCommandTables();
  }
  std::vector<testkit::Root> Roots() const {
    return {{'C', pc.HostDir('C')}, {'D', pc.HostDir('D')}, {'E', pc.HostDir('E')}};
  }
  bool Said(std::string_view text) const {
    for (const std::string& r : rows)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
  // The user was told the error of the run, after `prefix` when given.
  bool Told(const Trial& t, std::string_view prefix = {}) const {
    for (const std::string& r : rows)
      if (t.Tells(r, prefix)) return true;
    return false;
  }
  std::string AllSaid() const {
    std::string all;
    for (const std::string& r : rows) all += "[" + r + "]\n";
    return all;
  }
  // A file of the drive with its time and attributes set through the PC.
  void File(char drive, const std::string& rel, const std::string& bytes, uint32_t stamp, uint8_t attr) {
    pc.WriteHostFile(drive, rel, bytes);
    std::string name = std::string(1, drive) + ":\\" + rel;
    for (char& ch : name)
      if (ch == '/') ch = '\\';
    uint16_t h = 0;
    ASSERT_EQ(pc::OpenFile(name, pc::kOpenRead, h), 0) << name;
    ASSERT_EQ(pc::SetFileTime(h, stamp), 0);
    pc::CloseFile(h);
    ASSERT_EQ(pc::SetFileAttr(name, attr), 0) << name;
  }
  std::optional<testkit::HostEntryState> Entry(const std::string& key) const {
    testkit::HostTree now = testkit::TakeTree(Roots());
    auto it = now.find(key);
    if (it == now.end()) return std::nullopt;
    return it->second;
  }
};

template <class F>
struct Scoped {
  explicit Scoped(F setup) { Drives::Setup() = std::move(setup); }
  ~Scoped() { Drives::Setup() = {}; }
};

uint8_t AttrOf(const std::string& dosName) {
  uint8_t attr = 0xFF;
  pc::GetFileAttr(dosName, attr);
  pc::DosError();
  return attr;
}

uint32_t StampOf(const std::string& dosName) {
  uint16_t h = 0;
  uint32_t stamp = 0;
  if (pc::OpenFile(dosName, pc::kOpenRead, h) != 0) return 0;
  pc::GetFileTime(h, stamp);
  pc::CloseFile(h);
  return stamp;
}

// What a run of a copy or move must have left at its destination and told
// the user: the old file (or none) and a failure in the words of its
// cause, or the source's copy whole with its date, time and attributes and
// no failure; for a move, the source gone only where its copy is whole.
struct Transfer {
  std::string sourceKey, sourceDos;
  std::string destKey, destDos;
  bool over = false;  // an old file stands at the destination
  bool move = false;
  uint8_t attr = 0;  // the source's attributes
  bool noLinks = false;
  void Check(Drives& f, const Trial& t) const {
    const auto dest = f.Entry(destKey);
    const auto source = f.Entry(sourceKey);
    const bool copied = dest && dest->data == kSource;
    if (over) {
      ASSERT_TRUE(dest) << destKey << ": the old destination is gone";
      EXPECT_TRUE(copied || dest->data == kOld) << destKey << ": " << dest->data.substr(0, 40);
    } else if (dest) {
      EXPECT_TRUE(copied) << destKey << ": a part of the copy under its name";
    }
    // Where the host makes no second links, a moved file is exchanged with
    // the old one itself: its name holds that one until it is removed.
    const bool oldUnderSource =
        noLinks && source && source->data == kOld && (t.killed || (t.Failed() && t.kind == Kind::Unlink));
    if (oldUnderSource) {
      if (t.Failed()) {
        EXPECT_TRUE(f.Told(t, "THE FILE IT REPLACED IS LEFT UNDER ITS NAME: ")) << f.AllSaid();
      }
      return;
    }
    if (source) {
      EXPECT_EQ(source->data, kSource) << sourceKey;
    } else {
      EXPECT_TRUE(move && copied) << sourceKey << ": the source is gone without a whole copy";
    }
    if (t.killed) return;
    if (copied && !(move && source)) {
      // Done: the copy is the source's with its date, time and attributes.
      EXPECT_EQ(StampOf(destDos), kSourceStamp) << destKey;
      EXPECT_EQ(AttrOf(destDos), attr) << destKey;
      EXPECT_TRUE(f.rows.empty()) << "done, yet a message: " << f.AllSaid();
      return;
    }
    // Not done, or (a move) done but the source kept: the user is told why.
    EXPECT_TRUE(t.Failed()) << "not done unarmed: " << f.AllSaid();
    EXPECT_TRUE(f.Told(t)) << "not told " << t.Words() << ":\n" << f.AllSaid();
    EXPECT_FALSE(f.Said("copy done")) << f.AllSaid();
  }
};

std::function<bool(const std::string&)> Only(std::vector<std::string> keys) {
  return [keys = std::move(keys)](const std::string& path) {
    for (const std::string& k : keys)
      if (path == k) return true;
    return false;
  };
}

struct TransferCase {
  const char* name;
  char destDrive;
  const char* destName;  // below the destination drive's OUT folder, as the host spells it
  bool over;
  bool move;
  bool otherFileSystem;
  uint8_t attr;
  // A host without the exchange of two files (EINVAL), or without second
  // links (EPERM), for every run.
  bool noExchange = false;
  bool noLinks = false;
};

void RunTransfer(const TransferCase& c) {
  Transfer x{.sourceKey = "C:SRC.DAT",
             .sourceDos = "C:\\SRC.DAT",
             .destKey = std::string(1, c.destDrive) + ":OUT/" + c.destName,
             .destDos = std::string(1, c.destDrive) + ":\\OUT\\" + c.destName,
             .over = c.over,
             .move = c.move,
             .attr = c.attr,
             .noLinks = c.noLinks};
  Scoped setup([c](Drives& f) {
    f.File('C', "SRC.DAT", kSource, kSourceStamp, c.attr);
    f.File('C', "KEEP.TXT", "another file", kOldStamp, 0x20);
    f.pc.MakeHostDir(c.destDrive, "OUT");
    f.File(c.destDrive, "OUT/Other.Txt", "a file beside it", kOldStamp, 0x20);
    if (c.over) f.File(c.destDrive, std::string("OUT/") + c.destName, kOld, kOldStamp, 0x20);
  });
  testkit::RunAtEveryCall<Drives>({
      .name = c.name,
      .roots = [](Drives& f) { return f.Roots(); },
      .mayChange = Only({x.destKey, c.move ? x.sourceKey : ""}),
      .prepare =
          [c](Drives&) {
            if (c.noExchange) pc::hostcall::FailAt(Kind::Rename, 1, EINVAL);
            if (c.noLinks) pc::hostcall::FailAt(Kind::Link, 1, EPERM);
          },
      .op =
          [&](Drives&) {
            if (c.move) {
              bool moved = false;
              MoveOneTracked(x.sourceDos, x.destDos, false, moved);
            } else {
              TransferOneFile(kTransferCopy, x.sourceDos, x.destDos, false);
            }
          },
      .check = [&](Drives& f, const Trial& t) { x.Check(f, t); },
  });
}

TEST(EveryCall, CopyOfOneFile) {
  const TransferCase cases[] = {
      {"copy to a new name", 'C', "new.dat", false, false, false, 0x22},
      {"copy over an old file", 'C', "Old.Dat", true, false, false, 0x22},
      {"copy to a new name on another file system", 'D', "new.dat", false, false, true, 0x22},
      {"copy over an old file on another file system", 'D', "Old.Dat", true, false, true, 0x22},
      {"copy over an old file, the host without the exchange", 'C', "Old.Dat", true, false, false, 0x22, true},
  };
  for (const TransferCase& c : cases) {
    if (c.otherFileSystem && !OnAnotherFileSystem()) continue;
    RunTransfer(c);
  }
}

TEST(EveryCall, MoveOfOneFile) {
  const TransferCase cases[] = {
      {"move within a drive", 'C', "new.dat", false, true, false, 0x22},
      {"move within a drive over an old file", 'C', "Old.Dat", true, true, false, 0x22},
      {"move to another drive", 'E', "new.dat", false, true, false, 0x22},
      {"move to another drive over an old file", 'E', "Old.Dat", true, true, false, 0x22},
      {"move of a read-only file onto another file system", 'D', "new.dat", false, true, true, 0x23},
      {"move onto another file system over an old file", 'D', "Old.Dat", true, true, true, 0x22},
      {"move within a drive over an old file, the host without the exchange", 'C', "Old.Dat", true, true, false, 0x22,
       true},
      {"move within a drive over an old file, the host without second links", 'C', "Old.Dat", true, true, false, 0x22,
       false, true},
  };
  for (const TransferCase& c : cases) {
    if (c.otherFileSystem && !OnAnotherFileSystem()) continue;
    RunTransfer(c);
  }
}

// Marked files go in a batch: the copies over old files, and the moves to
// another file system, are finished together.
TEST(EveryCall, CopyAndMoveOfMarkedFiles) {
  for (bool move : {false, true}) {
    if (move && !OnAnotherFileSystem()) continue;
    const char drive = move ? 'D' : 'C';
    const std::vector<Transfer> files = {
        // The copies under the sources' own host names.
        {"C:A.DAT", "C:\\A.DAT", std::string(1, drive) + ":OUT/A.DAT", std::string(1, drive) + ":\\OUT\\A.DAT", true,
         move, 0x20},
        {"C:B.DAT", "C:\\B.DAT", std::string(1, drive) + ":OUT/B.DAT", std::string(1, drive) + ":\\OUT\\B.DAT", false,
         move, 0x20},
    };
    Scoped setup([&](Drives& f) {
      f.pc.MakeHostDir(drive, "OUT");
      for (const Transfer& x : files) {
        f.File('C', x.sourceKey.substr(2), kSource, kSourceStamp, 0x20);
        if (x.over) f.File(drive, x.destKey.substr(2), kOld, kOldStamp, 0x20);
      }
    });
    std::vector<std::string> keys;
    for (const Transfer& x : files) keys.insert(keys.end(), {x.destKey, move ? x.sourceKey : ""});
    testkit::RunAtEveryCall<Drives>({
        .name = move ? "move of two marked files onto another file system" : "copy of two marked files",
        .roots = [](Drives& f) { return f.Roots(); },
        .mayChange = Only(keys),
        .op =
            [&](Drives&) {
              TransferBatch batch;
              for (const Transfer& x : files) {
                bool moved = false;
                if (move) {
                  MoveOneTracked(x.sourceDos, x.destDos, false, moved);
                } else {
                  TransferOneFile(kTransferCopy, x.sourceDos, x.destDos, false);
                }
              }
            },
        .check =
            [&](Drives& f, const Trial& t) {
              for (const Transfer& x : files) {
                SCOPED_TRACE(x.sourceKey);
                const auto dest = f.Entry(x.destKey);
                const auto source = f.Entry(x.sourceKey);
                const bool copied = dest && dest->data == kSource;
                if (x.over) {
                  ASSERT_TRUE(dest);
                  EXPECT_TRUE(copied || dest->data == kOld);
                } else if (dest) {
                  EXPECT_TRUE(copied);
                }
                if (!source) {
                  EXPECT_TRUE(copied) << "the source is gone without a whole copy";
                } else {
                  EXPECT_EQ(source->data, kSource);
                }
                if (t.killed) continue;
                if (!t.armed) {
                  EXPECT_TRUE(copied && !(move && source));
                }
              }
              if (t.killed) return;
              bool allDone = true;
              for (const Transfer& x : files) {
                const auto dest = f.Entry(x.destKey);
                allDone = allDone && dest && dest->data == kSource && !(move && f.Entry(x.sourceKey));
              }
              if (allDone) {
                EXPECT_TRUE(f.rows.empty()) << f.AllSaid();
              } else {
                EXPECT_TRUE(f.Told(t)) << "not told " << t.Words() << ":\n" << f.AllSaid();
              }
            },
    });
  }
}

TEST(EveryCall, DeleteOfAFile) {
  for (bool readOnly : {false, true}) {
    Scoped setup([&](Drives& f) {
      f.File('C', "GONE.DAT", kSource, kSourceStamp, readOnly ? 0x21 : 0x20);
      f.File('C', "KEEP.DAT", kOld, kOldStamp, 0x20);
      f.answers = {readOnly ? uint16_t(0x1579) : kit::key::kEnter};
    });
    testkit::RunAtEveryCall<Drives>({
        .name = readOnly ? "delete of a read-only file" : "delete of a file",
        .roots = [](Drives& f) { return f.Roots(); },
        .mayChange = Only({"C:GONE.DAT"}),
        .op =
            [](Drives&) {
              bool deleted = false;
              DeleteOneFile("C:\\GONE.DAT", false, deleted);
            },
        .check =
            [&](Drives& f, const Trial& t) {
              const auto left = f.Entry("C:GONE.DAT");
              if (left) {
                EXPECT_EQ(left->data, kSource);
              }
              if (t.killed) return;
              if (!left) {
                EXPECT_FALSE(f.Said("CANNOT BE DELETED")) << f.AllSaid();
                return;
              }
              // Kept: whole, as it was, and the user told why.
              EXPECT_EQ(AttrOf("C:\\GONE.DAT"), readOnly ? 0x21 : 0x20);
              EXPECT_TRUE(t.Failed());
              EXPECT_TRUE(f.Told(t)) << "not told " << t.Words() << ":\n" << f.AllSaid();
            },
    });
  }
}

// The entry under the bar: a file, and an empty directory.
TEST(EveryCall, DeleteOfTheEntryUnderTheBar) {
  for (bool dir : {false, true}) {
    Scoped setup([&](Drives& f) {
      if (dir) {
        f.pc.MakeHostDir('C', "EMPTY");
      } else {
        f.File('C', "GONE.DAT", kSource, kSourceStamp, 0x20);
      }
      f.File('C', "KEEP.DAT", kOld, kOldStamp, 0x20);
      f.answers = {uint16_t(0x1579)};
    });
    const std::string key = dir ? "C:EMPTY" : "C:GONE.DAT";
    testkit::RunAtEveryCall<Drives>({
        .name = dir ? "delete of an empty directory" : "delete of the file under the bar",
        .roots = [](Drives& f) { return f.Roots(); },
        .mayChange = Only({key}),
        .op = [&](Drives&) { DeleteEntry(0, dir ? "C:\\EMPTY" : "C:\\GONE.DAT"); },
        .check =
            [&](Drives& f, const Trial& t) {
              const auto left = f.Entry(key);
              if (t.killed) return;
              if (!left) {
                EXPECT_FALSE(f.Said("UNABLE TO DELETE")) << f.AllSaid();
                return;
              }
              EXPECT_TRUE(t.Failed());
              EXPECT_TRUE(f.Told(t)) << "not told " << t.Words() << ":\n" << f.AllSaid();
            },
    });
  }
}

TEST(EveryCall, RenameOfAFileAndADirectory) {
  for (bool dir : {false, true}) {
    Scoped setup([&](Drives& f) {
      if (dir) {
        f.pc.MakeHostDir('C', "Old Dir");
        f.pc.WriteHostFile('C', "Old Dir/IN.TXT", kOld);
      } else {
        f.File('C', "Old.Dat", kSource, kSourceStamp, 0x22);
      }
      f.File('C', "KEEP.DAT", kOld, kOldStamp, 0x20);
      // The prompt offers the old name: it goes; the new one is typed, and the
      // host gets it as typed.
      f.answers = std::vector<uint16_t>(12, kit::key::kBackspace);
      for (char ch : std::string("NEW.DAT")) f.answers.push_back(testkit::KeyFor(ch));
      f.answers.push_back(kit::key::kEnter);
      pc::LongNameForm(dir ? "C:\\Old Dir" : "C:\\Old.Dat", pc::NameForm::Short, f.shortName);
    });
    const std::string from = dir ? "C:Old Dir" : "C:Old.Dat";
    testkit::RunAtEveryCall<Drives>({
        .name = dir ? "rename of a directory" : "rename of a file",
        .roots = [](Drives& f) { return f.Roots(); },
        .mayChange =
            [&](const std::string& path) {
              return path == from || path.starts_with(from + "/") || path == "C:NEW.DAT" ||
                     path.starts_with("C:NEW.DAT/");
            },
        .op = [&](Drives& f) { RenameEntry(f.shortName); },
        .check =
            [&](Drives& f, const Trial& t) {
              const auto old = f.Entry(from);
              const auto now = f.Entry("C:NEW.DAT");
              EXPECT_TRUE(bool(old) != bool(now)) << "the entry under both names, or neither";
              const std::string inside = (old ? from : std::string("C:NEW.DAT")) + (dir ? "/IN.TXT" : "");
              const auto file = f.Entry(inside);
              ASSERT_TRUE(file) << inside;
              EXPECT_EQ(file->data, dir ? kOld : kSource);
              if (t.killed) return;
              if (now) {
                EXPECT_FALSE(f.Said("UNABLE TO RENAME")) << f.AllSaid();
              } else {
                EXPECT_TRUE(t.Failed());
                EXPECT_TRUE(f.Told(t)) << "not told " << t.Words() << ":\n" << f.AllSaid();
              }
            },
    });
  }
}

// Two levels below the tree's directory.
TEST(EveryCall, MakeDirectories) {
  Scoped setup([](Drives& f) {
    f.File('C', "KEEP.DAT", kOld, kOldStamp, 0x20);
    fixture::ShowPanesAtRoot();
    for (char ch : std::string("NEW\\DEEP")) f.answers.push_back(testkit::KeyFor(ch));
    f.answers.push_back(kit::key::kEnter);
  });
  testkit::RunAtEveryCall<Drives>({
      .name = "make directories",
      .roots = [](Drives& f) { return f.Roots(); },
      .mayChange = Only({"C:NEW", "C:NEW/DEEP"}),
      .op = [](Drives&) { MakeDirectory(); },
      .check =
          [](Drives& f, const Trial& t) {
            const bool made = bool(f.Entry("C:NEW/DEEP"));
            if (t.killed) return;
            if (made) {
              EXPECT_FALSE(f.Said("UNABLE TO MAKE")) << f.AllSaid();
              return;
            }
            EXPECT_TRUE(t.Failed());
            EXPECT_TRUE(f.Told(t)) << "not told " << t.Words() << ":\n" << f.AllSaid();
          },
  });
}

// From one date, time and set of attributes to others that need every step:
// the permissions, the DOS attributes and the time.
TEST(EveryCall, DateTimeAndAttributes) {
  const uint32_t wanted = pc::PackDosTime({2027, 1, 2, 3, 4, 6});
  for (uint8_t from : {uint8_t(0x20), uint8_t(0x21)}) {
    const uint8_t to = from == 0x20 ? 0x23 : 0x06;
    // Between the steps of the attributes: hidden stored before the
    // read-only bit; a read-only file opened before its hidden is stored.
    const uint8_t between = from == 0x20 ? 0x22 : 0x20;
    Scoped setup([&](Drives& f) {
      f.File('C', "F.DAT", kSource, kSourceStamp, from);
      f.File('C', "KEEP.DAT", kOld, kOldStamp, 0x20);
    });
    testkit::RunAtEveryCall<Drives>({
        .name = from == 0x20 ? "date, time and attributes" : "date, time and attributes of a read-only file",
        .roots = [](Drives& f) { return f.Roots(); },
        .mayChange = Only({"C:F.DAT"}),
        .op = [&](Drives&) { ApplyDateTimeAttr("C:\\F.DAT", FieldsText(wanted, to), 0); },
        .check =
            [&](Drives& f, const Trial& t) {
              ASSERT_EQ(f.Entry("C:F.DAT")->data, kSource);
              const uint32_t stamp = StampOf("C:\\F.DAT");
              const uint8_t attr = AttrOf("C:\\F.DAT") & 0x27;
              const bool all = stamp == wanted && attr == to;
              const bool none = stamp == kSourceStamp && attr == from;
              if (t.killed) {
                // A kill between the steps leaves part of it made, in the
                // order they are made: the attributes (step by step), then
                // the time.
                EXPECT_TRUE(all || (stamp == kSourceStamp && (attr == from || attr == between || attr == to)))
                    << "attributes " << int(attr) << ", time " << stamp;
                return;
              }
              if (all) {
                EXPECT_TRUE(f.rows.empty()) << f.AllSaid();
                return;
              }
              EXPECT_TRUE(t.Failed());
              EXPECT_TRUE(f.Told(t)) << "not told " << t.Words() << ":\n" << f.AllSaid();
              if (none) {
                EXPECT_TRUE(f.Said("NOT CHANGED")) << f.AllSaid();
              } else {
                // Part of it: the message says which part.
                EXPECT_TRUE(attr == to && stamp == kSourceStamp) << "attributes " << int(attr) << ", time " << stamp;
                EXPECT_TRUE(f.Said("ATTRIBUTES CHANGED, DATE AND TIME NOT")) << f.AllSaid();
              }
            },
    });
  }
}

}  // namespace
}  // namespace kvn::ovr
