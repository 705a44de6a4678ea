#include <gtest/gtest.h>

#include <string>

#include "pc/bios/keyboard.h"
#include "pc/console/headless.h"
#include "pc/internal/console/host_text.h"
#include "pc/internal/console/streams.h"
#include "pc/video/video.h"
#include "tests/kit/test_pc.h"

namespace pc {
namespace {

void Write(int handle, std::string_view text) {
  internal::WriteStdStream(handle, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(HostText, TurnsDosBytesIntoHostLines) {
  // clang-format off
  const struct { std::vector<std::string> writes; const char* text; int bells; } kCases[] = {
    {{"a\r\nb\r\n"},          "a\nb\n",        0},
    {{"a\r", "\nb"},          "a\nb",          0},   // CR LF split over two writes
    {{"a\rb"},                "a\rb",          0},   // a lone CR stays
    {{"x\r"},                 "x\r",           0},   // and is written at the end
    {{"\xDA\xC4\xBF\xB3"},    "┌─┐│",          0},
    {{"\x1b[2J"},             "←[2J",          0},   // no escape reaches the host
    {{"\x07" "ding\x07"},     "ding",          2},
    {{"\t\b"},                "\t\b",          0},
    {{std::string("\0\x01", 2)}, " ☺",         0},
  };
  // clang-format on
  for (const auto& c : kCases) {
    internal::HostText host;
    std::string out;
    int bells = 0;
    for (const auto& w : c.writes) host.Convert(w, out, bells);
    // Releases a CR still held back, which is how the row with a lone x and CR gets its ending.
    host.Finish(out);
    EXPECT_EQ(out, c.text) << testing::PrintToString(c.writes);
    EXPECT_EQ(bells, c.bells) << testing::PrintToString(c.writes);
  }
}

TEST(StdStreams, SoundTheBellInBothPlaces) {
  testkit::TestPc pc;
  Write(1, "\x07");
  EXPECT_EQ(headless::BellCount(), 1);
  SetVideoMode(3);
  Write(2, "\x07");
  EXPECT_EQ(headless::BellCount(), 2);
  EXPECT_EQ(pc.Char(1, 1), ' ') << "the bell is no glyph on the screen";
}

TEST(StdStreams, WriteBothHandlesAtTheCursorWhileTheScreenIsInUse) {
  testkit::TestPc pc;
  SetVideoMode(3);
  Write(1, "A\tB\r\n");
  Write(2, "err");
  // A stands in column 1, the tab fills columns 2 to 8, and B lands in column 9.
  EXPECT_EQ(pc.Text(1, 1, 10), "A       B ") << "tabs stop every 8 columns";
  EXPECT_EQ(pc.Text(2, 1, 3), "err");
  EXPECT_EQ(headless::HostOutput(), "");
}

// Standard output since the screen was last cleared is repeated on standard
// output; what went to standard error while the screen was in use is said
// again on standard error, whenever it was written.
TEST(StdStreams, RepeatStandardOutputSinceTheLastClearAndEveryErrorWhenTheProgramEnds) {
  {
    testkit::TestPc pc;
    SetVideoMode(3);
    Write(2, "an error before the clear\r\n");
    Write(1, "old line\r\n");
    for (int i = 0; i < 80 * 25; ++i) ScreenCells()[i * 2] = 0;
    Write(1, "Error: -2\r\n");
    Write(2, "an error\r\n");
    Write(1, "KV overlay file \"KVN.OVR\" not found!\r\n");
    EXPECT_EQ(headless::HostOutput(), "");
  }
  EXPECT_EQ(headless::HostOutput(),
            "Error: -2\nKV overlay file \"KVN.OVR\" not found!\nan error before the clear\nan error\n");
  EXPECT_EQ(headless::HostErrors(), "an error before the clear\nan error\n");
}

TEST(StdStreams, IgnoreOtherHandlesAndEmptyWrites) {
  testkit::TestPc pc;
  Write(3, "printer?");
  Write(0, "in");
  Write(1, "");
  // A null pointer is turned away even with a size of 5, before anything reads from it.
  internal::WriteStdStream(1, nullptr, 5);
  EXPECT_EQ(headless::HostOutput(), "");
}

TEST(HeadlessConsole, GivesEscWhenTheScriptRunsDryAndCountsIt) {
  testkit::TestPc pc;
  headless::SetWaitHook([] { return false; });
  // 0x011B is Esc: scan code 01 in the high byte, ASCII 1B in the low byte.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadKey(), 0x011B);
  EXPECT_EQ(headless::StarvedWaits(), 3);
}

TEST(HeadlessConsole, AHookThatReplacesItselfRunsToItsEnd) {
  testkit::TestPc pc;
  // What the hook holds lives on the heap with it: a hook that set the next
  // one while the wait still ran the first would read it after it was freed.
  const std::string keys(64, 'k');
  int second = 0;
  headless::SetWaitHook([&pc, &second, keys] {
    headless::SetWaitHook([&second] {
      ++second;
      return false;
    });
    // The character goes in the low byte: 0x2500 with 'k' (0x6B) gives the 0x256B expected below.
    for (char ch : keys) pc.Key(uint16_t(0x2500 | uint8_t(ch)));
    return true;
  });
  for (int i = 0; i < 64; ++i) ASSERT_EQ(ReadKey(), 0x256B) << i;
  EXPECT_EQ(ReadKey(), 0x011B) << "the second hook has nothing more";
  // The first hook supplied all 64 keys in a single run, so its successor is asked just once, by
  // the 65th read.
  EXPECT_EQ(second, 1);
}

TEST(HeadlessConsole, SurvivesSuspendAndResumeAroundAChild) {
  testkit::TestPc pc;
  SetVideoMode(3);
  // Written straight into the cells, so suspending and resuming must leave the screen's contents
  // untouched.
  ScreenCells()[0] = 'Z';
  internal::SuspendConsole();
  internal::ResumeConsole();
  EXPECT_EQ(pc.Char(1, 1), 'Z');
}

}  // namespace
}  // namespace pc
