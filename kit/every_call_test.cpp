// The editor's save and block write run once per host call they make,
// failed there and ended there (tests/kit/every_call.h): the name the user
// edited always holds a whole file, the old text or the new one, under its
// own spelling; the old text is the backup, or still the file; and what
// the user is told says which, in the words of the cause.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "kit/command_table.h"
#include "kit/editor.h"
#include "kit/keys.h"
#include "pc/console/headless.h"
#include "pc/dos/attr.h"
#include "pc/dos/files.h"
#include "tests/kit/every_call.h"
#include "tests/kit/test_pc.h"

namespace kit {
namespace {

using testkit::Trial;
using namespace key;

const std::string kOldText = "old text\r\n" + std::string(2000, 'o') + "\r\n";
const std::string kNewText = "new text\r\n" + std::string(2000, 'o') + "\r\n";
const std::string kOlder = "older text\r\n";

std::optional<testkit::HostEntryState> Entry(const testkit::TestPc& pc, const std::string& key) {
  testkit::HostTree now = testkit::TakeTree({{'C', pc.HostDir('C')}});
  auto it = now.find(key);
  if (it == now.end()) return std::nullopt;
  return it->second;
}

// Two.Txt as the host spells it (hidden, mode 640), an older backup beside
// it under its host name (or none), a file of the backup's 8.3 name in
// other letters and one that is not the editor's (both stay as they are),
// and the text changed.
struct SaveFixture {
  static bool& WithBackup() {
    static bool with = true;
    return with;
  }
  testkit::TestPc pc;
  TextEditor editor;
  SaveFixture() {
    ResetCommandTables();
    pc.WriteHostFile('C', "Two.Txt", kOldText);
    chmod(pc.HostPath('C', "Two.Txt").c_str(), 0640);
    EXPECT_EQ(pc::SetFileAttr("C:\\TWO.TXT", pc::FileAttr::kHidden | pc::FileAttr::kArchive), 0);
    if (WithBackup()) pc.WriteHostFile('C', "Two.bak", kOlder);
    pc.WriteHostFile('C', "TWO.BAK", "not the editor's backup");
    pc.WriteHostFile('C', "OTHER.TXT", "not the editor's");
    EXPECT_EQ(editor.Open("C:\\TWO.TXT"), 0);
    editor.Buffer().Replace(0, 3, "new");
  }
  ~SaveFixture() { ResetCommandTables(); }
};

TEST(EveryCall, TheEditorsSave) {
  for (bool backup : {true, false}) {
    SaveFixture::WithBackup() = backup;
    testkit::RunAtEveryCall<SaveFixture>({
        .name = backup ? "the editor's save over an older backup" : "the editor's save",
        .roots =
            [](SaveFixture& f) {
              return std::vector<testkit::Root>{{'C', f.pc.HostDir('C')}};
            },
        .mayChange = [](const std::string& path) { return path == "C:Two.Txt" || path == "C:Two.bak"; },
        .op = [](SaveFixture& f) { f.editor.Save(); },
        .check =
            [&](SaveFixture& f, const Trial& t) {
              const auto now = Entry(f.pc, "C:Two.Txt");
              ASSERT_TRUE(now) << "no file under the name the user edited";
              EXPECT_TRUE(now->data == kOldText || now->data == kNewText) << now->data.substr(0, 20);
              auto bak = Entry(f.pc, "C:Two.bak");
              if (bak) {
                EXPECT_TRUE(bak->data == (backup ? kOlder : kOldText) || bak->data == kOldText);
              }
              if (t.killed) return;
              const std::string& said = f.editor.LastMessage();
              if (now->data == kOldText) {
                // Not saved: the user is told why, and the file is as it was.
                EXPECT_TRUE(t.Failed()) << said;
                EXPECT_TRUE(t.Tells(said, "Two.Txt NOT SAVED: ")) << said;
                EXPECT_EQ(now->mode, 0640u);
                return;
              }
              EXPECT_NE(said.find("Two.Txt SAVED"), std::string::npos) << said;
              // The new file keeps what the old one had beyond its text.
              EXPECT_EQ(now->mode, 0640u);
              uint8_t attr = 0;
              EXPECT_EQ(pc::GetFileAttr("C:\\TWO.TXT", attr), 0);
              EXPECT_EQ(attr, pc::FileAttr::kHidden | pc::FileAttr::kArchive);
              if (bak && bak->data == kOldText) {
                EXPECT_EQ(said.find("NOT KEPT"), std::string::npos) << said;
              } else {
                EXPECT_TRUE(t.Failed());
                EXPECT_TRUE(t.Tells(said, "Two.bak NOT KEPT: ")) << said;
              }
            },
    });
  }
  SaveFixture::WithBackup() = true;
}

// ^K W of the first line, as the user types it: the overwrite question
// answered YES when it comes, every message the editor shows kept, and the
// editor left afterwards.
struct BlockFixture {
  static bool& Over() {
    static bool over = true;
    return over;
  }
  testkit::TestPc pc;
  TextEditor editor;
  std::vector<std::string> said;
  bool leaving = false;
  BlockFixture() {
    ResetCommandTables();
    pc.WriteHostFile('C', "f.txt", "ab\ncd\n");
    if (Over()) pc.WriteHostFile('C', "Part.Txt", "the old part\n");
    EXPECT_EQ(editor.Open("C:\\F.TXT"), 0);
    pc.Keys({Ctrl('K'), Ctrl('B'), key::kDown, Ctrl('K'), Ctrl('K'), Ctrl('K'), Ctrl('W')});
    pc.Type("C:\\Part.Txt");  // the host's name, as the user sees it there
    pc.Key(key::kEnter);
    pc::headless::SetWaitHook([this] {
      said.push_back(editor.LastMessage());
      if (!leaving && pc.Screen().find("Overwrite it?") != std::string::npos) {
        pc.Key(testkit::KeyFor('y'));
      } else if (!leaving) {
        leaving = true;
        pc.Keys({Ctrl('K'), Ctrl('Q')});
      } else {
        pc.Key(key::kEsc);
      }
      return true;
    });
  }
  ~BlockFixture() {
    pc::headless::SetWaitHook({});
    ResetCommandTables();
  }
  bool Said(const std::string& text) const {
    for (const std::string& s : said)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  bool Told(const Trial& t, std::string_view prefix) const {
    for (const std::string& s : said)
      if (t.Tells(s, prefix)) return true;
    return false;
  }
  std::string AllSaid() const {
    std::string all;
    for (const std::string& s : said) all += "[" + s + "]";
    return all;
  }
};

TEST(EveryCall, TheEditorsBlockWrite) {
  for (bool over : {true, false}) {
    BlockFixture::Over() = over;
    const std::string key = "C:Part.Txt";
    testkit::RunAtEveryCall<BlockFixture>({
        .name = over ? "the block write over an old file" : "the block write to a new file",
        .roots =
            [](BlockFixture& f) {
              return std::vector<testkit::Root>{{'C', f.pc.HostDir('C')}};
            },
        .mayChange = [&](const std::string& path) { return path == key; },
        .op = [](BlockFixture& f) { f.editor.Run(PageColors{}); },
        .check =
            [&](BlockFixture& f, const Trial& t) {
              const auto now = Entry(f.pc, key);
              if (over) {
                ASSERT_TRUE(now);
                EXPECT_TRUE(now->data == "the old part\n" || now->data == "ab\n") << now->data;
              } else if (now) {
                EXPECT_EQ(now->data, "ab\n");
              }
              if (t.killed) return;
              if (now && now->data == "ab\n") {
                EXPECT_TRUE(f.Said("BLOCK WRITTEN TO C:\\Part.Txt")) << f.AllSaid();
              } else {
                EXPECT_TRUE(t.Failed());
                EXPECT_TRUE(f.Told(t, "BLOCK NOT WRITTEN: ")) << f.AllSaid();
              }
            },
    });
  }
  BlockFixture::Over() = true;
}

}  // namespace
}  // namespace kit
