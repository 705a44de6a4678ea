#include "ovr/date_time_attr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/main_state.h"
#include "kit/command_table.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "ovr/panes_fixture_test.h"
#include "pc/console/headless.h"
#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/files.h"
#include "pc/machine/host_calls.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/panes.h"
#include "tests/kit/test_pc.h"

namespace kvn::ovr {
namespace {

using kit::key::kEnter;
using kit::key::kEsc;
constexpr uint16_t kYes = 0x1579, kNo = 0x316E;
// The seconds are even, so the stamp survives the two-second steps of DOS unchanged.
const uint32_t kStamp = pc::PackDosTime({2026, 12, 24, 10, 30, 0});

TEST(ParseFields, RefusesADateThatDoesNotExistAndNamesIt) {
  struct Case {
    const char* text;
    const char* why;  // empty: valid
  };
  const Case cases[] = {
      {"12-24-2026 10:30:00 R..A", ""},
      {"12-24-2026 10:30:00 ....", ""},
      {"02-29-2026 10:30:00 ....", "02-29-2026 IS NOT A DATE"},
      {"12-24-2026 10:30 ....", "10:30 IS NOT A TIME"},
      {"12-24-2026 10:30:00 RXSA", "ATTRIBUTES"},
      {"12-24-2026", "GIVE DATE, TIME AND ATTRIBUTES"},
  };
  for (const Case& c : cases) {
    uint32_t stamp = 0;
    uint8_t attr = 0;
    std::string why;
    bool ok = ParseFields(c.text, stamp, attr, why);
    EXPECT_EQ(ok, std::string(c.why).empty()) << c.text;
    if (!ok) {
      // Part of the message is enough, so the table need not repeat the long ones in full.
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
  uint32_t stamp = 0;
  uint8_t attr = 0;
  std::string why;
  // 21h is R and A, so the round trip covers letters that are on and dots between them.
  ASSERT_TRUE(ParseFields(FieldsText(kStamp, 0x21), stamp, attr, why));
  EXPECT_EQ(stamp, kStamp);
  EXPECT_EQ(attr, 0x21);
  EXPECT_EQ(FieldsText(kStamp, 0x21), "12-24-2026 10:30:00 R..A");
}

// The main screen over three files, the file pane on the root.
class DateAttr : public ::testing::Test {
 protected:
  DateAttr() : pc_({.terminalRows = 25}) {
    Config() = shipped::Build();
    Main() = MainState{};
    kit::ResetCommandTables();
    // The files get their stamps and attributes before the pane reads the directory below, so that
    // its list agrees with the disk.
    for (const char* f : {"A.TXT", "B.TXT", "C.TXT"}) {
      pc_.WriteHostFile('C', f, f);
      SetStamp((std::string("C:\\") + f).c_str(), kStamp);
      pc::SetFileAttr((std::string("C:\\") + f).c_str(), pc::FileAttr::kArchive);
    }
    fixture::ShowPanesAtRoot();
    FilePane()->SetMask("C:\\*.*", 0x3F);
    FilePane()->Read();
  }
  ~DateAttr() override {
    // The hook made by Answer holds `this`, so it is removed before the members go.
    pc::headless::SetWaitHook({});
    DisposeTreePane();
    DisposeFilePane();
    kit::ResetCommandTables();
  }
  static void SetStamp(const char* name, uint32_t stamp) {
    uint16_t h = 0;
    // The handle is opened for reading, as in the code under test; setting the time needs no more.
    ASSERT_EQ(pc::OpenFile(name, pc::kOpenRead, h), 0);
    pc::SetFileTime(h, stamp);
    pc::CloseFile(h);
  }
  static uint32_t StampOf(const char* name) {
    uint16_t h = 0;
    uint32_t s = 0;
    pc::OpenFile(name, pc::kOpenRead, h);
    pc::GetFileTime(h, s);
    pc::CloseFile(h);
    return s;
  }
  static uint8_t AttrOf(const char* name) {
    uint8_t a = 0;
    pc::GetFileAttr(name, a);
    // 27h covers R, H, S and A; other bits are left out of the comparison.
    return a & 0x27;
  }
  uint16_t Item(const std::string& name) const {
    for (uint16_t i = 1; i <= FilePane()->ItemCount(); ++i)
      if (FilePane()->Entry(i).Name() == name) return i;
    // Items count from 1, so 0 tells that the name is not listed.
    return 0;
  }
  // Starts a new script: the keys, the position and the rows recorded before are all replaced. It
  // must be called before the function that is to read the keys.
  void Answer(std::vector<uint16_t> keys) {
    keys_ = std::move(keys);
    next_ = 0;
    seen_.clear();
    pc::headless::SetWaitHook([this] {
      const int h = kit::ScreenHeight();
      // Recorded before the key is queued, so each entry shows what that key answers. The bottom
      // two rows are where the hint and the prompt are written.
      seen_.push_back(pc_.Row(h - 8) + "|" + pc_.Row(h - 1) + "|" + pc_.Row(h));
      // A script that has run out supplies nothing more and returns false.
      if (next_ >= keys_.size()) return false;
      pc_.Key(keys_[next_++]);
      return true;
    });
  }
  // Clears the field and types `text`, then Enter.
  static std::vector<uint16_t> Fields(std::string_view text) {
    // 30 backspaces are more than the 24 characters of the field, so nothing of the old values is
    // left before the new text.
    std::vector<uint16_t> keys(30, kit::key::kBackspace);
    for (char ch : text) keys.push_back(testkit::KeyFor(ch));
    keys.push_back(kEnter);
    return keys;
  }
  bool Seen(const std::string& text) const {
    for (const auto& s : seen_)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  testkit::TestPc pc_;
  std::vector<uint16_t> keys_;
  size_t next_ = 0;
  std::vector<std::string> seen_;
};

TEST_F(DateAttr, TheDialogStartsFromTheFileAndAppliesWhatWasTyped) {
  Answer(Fields("01-02-2027 10:30:00 rh-a"));
  std::string change;
  AskDateTimeAttr("C:\\A.TXT", change, 1);
  EXPECT_TRUE(Seen("12-24-2026 10:30:00 ...A"));  // the file's own values first
  EXPECT_EQ(change, "01-02-2027 10:30:00 RH.A");
  EXPECT_EQ(StampOf("C:\\A.TXT"), pc::PackDosTime({2027, 1, 2, 10, 30, 0}));
  EXPECT_EQ(AttrOf("C:\\A.TXT"), 0x23);
  EXPECT_EQ(pc::headless::StarvedWaits(), 0);
}

TEST_F(DateAttr, ADateThatDoesNotExistIsRefusedAndAskedAgain) {
  // February has no 30th, so this entry is refused. The loop then asks again, and the two keys
  // added below answer the message and the second prompt.
  std::vector<uint16_t> keys = Fields("02-30-2027 10:30:00 ...A");
  keys.push_back(kEnter);  // the message
  keys.push_back(kEsc);    // then leave the dialog
  Answer(keys);
  // The old content shows that the text is emptied also when the user leaves with Esc.
  std::string change = "old";
  AskDateTimeAttr("C:\\A.TXT", change, 1);
  EXPECT_TRUE(Seen("02-30-2027 IS NOT A DATE"));
  EXPECT_EQ(change, "");
  EXPECT_EQ(StampOf("C:\\A.TXT"), kStamp);
}

TEST_F(DateAttr, MarkedFilesAreChangedWithOrWithoutAQuestionEach) {
  for (uint16_t auto_answer : {kYes, kNo}) {
    SCOPED_TRACE(auto_answer == kYes ? "auto" : "ask each");
    for (const char* f : {"A.TXT", "B.TXT", "C.TXT"}) ASSERT_TRUE(FilePane()->SetMarked(Item(f), true));
    FilePane()->SetCurrent(Item("A.TXT"));
    std::vector<uint16_t> keys = Fields(auto_answer == kYes ? "12-24-2026 10:30:00 R..A" : "12-24-2026 10:30:00 R...");
    keys.push_back(auto_answer);
    // Ask each: YES, NO, YES.
    if (auto_answer == kNo) keys.insert(keys.end(), {kYes, kNo, kYes});
    Answer(keys);
    EXPECT_TRUE(ChangeDateTimeAttr(0));
    const std::string change = auto_answer == kYes ? "12-24-2026 10:30:00 R..A" : "12-24-2026 10:30:00 R...";
    EXPECT_TRUE(Seen("Auto change Date, Time & Attr ? " + change));
    EXPECT_TRUE(Seen("Changes will appear after all are done..."));
    EXPECT_EQ(FilePane()->MarkedCount(), 0);
    if (auto_answer == kYes) {
      for (const char* f : {"C:\\A.TXT", "C:\\B.TXT", "C:\\C.TXT"}) EXPECT_EQ(AttrOf(f), 0x21) << f;
    } else {
      EXPECT_EQ(AttrOf("C:\\A.TXT"), 0x01);
      EXPECT_EQ(AttrOf("C:\\B.TXT"), 0x21);
      EXPECT_EQ(AttrOf("C:\\C.TXT"), 0x01);
    }
  }
}

// The question about the marked files shows the whole change, also the
// longest one.
TEST_F(DateAttr, TheQuestionShowsTheWholeChange) {
  for (const char* f : {"A.TXT", "B.TXT"}) ASSERT_TRUE(FilePane()->SetMarked(Item(f), true));
  pc::SetFileAttr("C:\\A.TXT", pc::FileAttr::kSystem | pc::FileAttr::kArchive);
  FilePane()->SetCurrent(Item("A.TXT"));
  std::vector<uint16_t> keys = Fields("01-02-2027 11:45:00 RH..");
  keys.push_back(kEsc);
  Answer(keys);
  ChangeDateTimeAttr(0);
  bool shown = false;
  for (const auto& s : seen_)
    if (s.find("Auto change Date, Time & Attr ? 01-02-2027 11:45:00 RH..") != std::string::npos) shown = true;
  EXPECT_TRUE(shown);
  EXPECT_EQ(AttrOf("C:\\A.TXT"), 0x24);  // Esc: nothing changed
}

TEST_F(DateAttr, WithTheBarOnADriveOrADirectoryTheValuesStartFromTheFirstMarkedFile) {
  pc_.MakeHostDir('C', "SUB");
  // The pane has to be read again to list the new directory.
  FilePane()->Read();
  for (bool onDrive : {true, false}) {
    SCOPED_TRACE(onDrive ? "bar on a drive" : "bar on a directory");
    for (const char* f : {"A.TXT", "B.TXT"}) ASSERT_TRUE(FilePane()->SetMarked(Item(f), true));
    uint16_t bar = 0;
    for (uint16_t i = 1; i <= FilePane()->ItemCount(); ++i)
      if (onDrive ? FilePane()->Entry(i).IsDrive() : FilePane()->Entry(i).Name() == "SUB") bar = i;
    // Without a drive or the directory in the list the bar would stay at 0 and the test would
    // prove nothing.
    ASSERT_NE(bar, 0);
    FilePane()->SetCurrent(bar);
    // Starting from "...A", the first round adds H and ends at 22h, the second adds R and ends at
    // 21h.
    std::vector<uint16_t> keys = Fields(onDrive ? "12-24-2026 10:30:00 .H.A" : "12-24-2026 10:30:00 R..A");
    keys.push_back(kYes);
    Answer(keys);
    EXPECT_TRUE(ChangeDateTimeAttr(0));
    EXPECT_TRUE(Seen("12-24-2026 10:30:00 ...A")) << "the values of A.TXT first";
    EXPECT_FALSE(Seen("PATH NOT FOUND") || Seen("NOT A FILE"));
    EXPECT_EQ(FilePane()->MarkedCount(), 0);
    for (const char* f : {"C:\\A.TXT", "C:\\B.TXT"}) EXPECT_EQ(AttrOf(f), onDrive ? 0x22 : 0x21) << f;
    // C.TXT was not marked and keeps its archive bit alone.
    EXPECT_EQ(AttrOf("C:\\C.TXT"), 0x20);
    // Takes H off again, so that the second round also starts from "...A", as its expected text
    // and 21h require.
    if (onDrive) {
      for (const char* f : {"C:\\A.TXT", "C:\\B.TXT"}) pc::SetFileAttr(f, pc::FileAttr::kArchive);
    }
  }
}

// Every marked file gets what was typed, also where it is what the file
// under the bar already has: the other files' own values do not stay.
TEST_F(DateAttr, EveryMarkedFileGetsTheValuesTyped) {
  const uint32_t other = pc::PackDosTime({2020, 5, 6, 7, 8, 10});
  SetStamp("C:\\B.TXT", other);
  ASSERT_EQ(pc::SetFileAttr("C:\\B.TXT", pc::FileAttr::kReadOnly | pc::FileAttr::kArchive), 0);
  SetStamp("C:\\C.TXT", other);
  ASSERT_EQ(pc::SetFileAttr("C:\\C.TXT", pc::FileAttr::kHidden), 0);
  for (const char* f : {"A.TXT", "B.TXT", "C.TXT"}) ASSERT_TRUE(FilePane()->SetMarked(Item(f), true));
  FilePane()->SetCurrent(Item("A.TXT"));
  // A.TXT's own values, typed back as they stand.
  std::vector<uint16_t> keys = {kEnter, kYes};
  Answer(keys);
  EXPECT_TRUE(ChangeDateTimeAttr(0));
  EXPECT_TRUE(Seen("Auto change Date, Time & Attr ? 12-24-2026 10:30:00 ...A"));
  for (const char* f : {"C:\\A.TXT", "C:\\B.TXT", "C:\\C.TXT"}) {
    EXPECT_EQ(StampOf(f), kStamp) << f;
    EXPECT_EQ(AttrOf(f), 0x20) << f;
  }
  EXPECT_EQ(FilePane()->MarkedCount(), 0);
}

// The host refuses one step of the change (the attributes, the time): the
// file keeps all its old values, and the message says it was not changed.
TEST_F(DateAttr, AChangeTheHostRefusesHalfWayLeavesTheFileAsItWas) {
  using pc::hostcall::Kind;
  const uint32_t wanted = pc::PackDosTime({2027, 1, 2, 3, 4, 6});
  for (Kind kind : {Kind::Chmod, Kind::SetXattr, Kind::SetTime}) {
    SCOPED_TRACE(pc::hostcall::KindName(kind));
    Answer({kEnter});
    pc::hostcall::Reset();
    pc::hostcall::FailAt(kind, 1, EIO);
    ApplyDateTimeAttr("C:\\A.TXT", FieldsText(wanted, 0x23), 0);
    pc::hostcall::Reset();
    EXPECT_EQ(StampOf("C:\\A.TXT"), kStamp);
    EXPECT_EQ(AttrOf("C:\\A.TXT"), 0x20);
    EXPECT_TRUE(Seen("C:\\A.TXT: NOT CHANGED: WRITE FAULT"));
  }
  // Where even the way back is refused, the message says what was changed.
  Answer({kEnter});
  pc::hostcall::Reset();
  pc::hostcall::FailAt(Kind::SetTime, 1, EIO);
  pc::hostcall::FailAt(Kind::SetXattr, 2, EIO);
  ApplyDateTimeAttr("C:\\A.TXT", FieldsText(wanted, 0x22), 0);
  pc::hostcall::Reset();
  EXPECT_EQ(StampOf("C:\\A.TXT"), kStamp);
  EXPECT_EQ(AttrOf("C:\\A.TXT"), 0x22);
  EXPECT_TRUE(Seen("C:\\A.TXT: ATTRIBUTES CHANGED, DATE AND TIME NOT: WRITE FAULT"));
  // And nothing refused: all of it.
  ApplyDateTimeAttr("C:\\A.TXT", FieldsText(wanted, 0x01), 0);
  EXPECT_EQ(StampOf("C:\\A.TXT"), wanted);
  EXPECT_EQ(AttrOf("C:\\A.TXT"), 0x01);
}

}  // namespace
}  // namespace kvn::ovr
