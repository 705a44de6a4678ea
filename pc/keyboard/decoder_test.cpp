/*
 * Checks KeyDecoder by feeding it the bytes a terminal sends and comparing the events that come
 * out with tables of expected ones. The key tables go through one helper that turns a whole run
 * into a line of hex codes, so a lost, extra or reordered key shows up as a text difference. Mouse
 * and lock events are compared field by field instead. A decoder keeps unfinished bytes, held
 * buttons and the lock switch between calls, so each table row starts with a new one, while the
 * tests of that memory feed the same decoder several times.
 */
#include "pc/internal/keyboard/decoder.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "pc/bios/keyboard.h"

namespace pc {
namespace {

// Pads to four digits, so scan code 0 stays visible: 0082h gives "0082". A 16-bit value needs at
// most four digits and the NUL, which fit the buffer.
std::string Hex(uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

// The keys of everything fed, then of the timeout, as "1E61 011B".
std::string KeysOf(std::string_view bytes, bool timeout = true) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed(bytes, events);
  // Without this step a lone Esc would give an empty string, because Feed holds it back as a
  // possible start of a sequence.
  if (timeout) decoder.Timeout(events);
  std::string out;
  for (const auto& e : events) {
    if (e.kind != InputEvent::Key) continue;
    if (!out.empty()) out += ' ';
    out += Hex(e.key);
  }
  return out;
}

// Two rows traced: ESC [1;2P has parameter 2, so bits 1, Shift, and its letter picks F1, giving
// 5400. ESC [97;5u is 'a' with bits 4, Ctrl; 61h & 1Fh is 01h, giving 1E01. "\x1b" "1" is split
// because a hex escape would take the digit as part of itself.
TEST(KeyDecoder, DecodesTheKeysOfTheTerminalIntoPcCodes) {
  // clang-format off
  const struct { const char* bytes; const char* keys; } kCases[] = {
    {"a",             "1E61"},  {"A",          "1E41"},  {"z",          "2C7A"},
    {"1",             "0231"},  {" ",          "3920"},  {"\r",         "1C0D"},
    {"\x1b",          "011B"},  {"\x7f",       "0E08"},  {"\b",         "0E08"},
    {"\t",            "0F09"},  {"\x1b[Z",     "0F00"},  {"\x1a",       "2C1A"},
    {"\x03",          "2E03"},  {"\x1bx",      "2D00"},  {"\x1bX",      "2D00"},
    {"\x1b" "1",      "7800"},  {"\x1b=",      "8300"},
    {"\x1bOP",        "3B00"},  {"\x1bOS",     "3E00"},  {"\x1b[15~",   "3F00"},
    {"\x1b[21~",      "4400"},  {"\x1b[23~",   "8500"},  {"\x1b[24~",   "8600"},
    {"\x1b[1;2P",     "5400"},  {"\x1b[15;5~", "6200"},  {"\x1b[21;3~", "7100"},
    {"\x1b[24;2~",    "8800"},  {"\x1b[[A",    "3B00"},  {"\x1b[[E",    "3F00"},
    {"\x1b[A",        "4800"},  {"\x1b[B",     "5000"},  {"\x1b[D",     "4B00"},
    {"\x1b[C",        "4D00"},  {"\x1bOA",     "4800"},  {"\x1b[H",     "4700"},
    {"\x1b[F",        "4F00"},  {"\x1b[1~",    "4700"},  {"\x1b[4~",    "4F00"},
    {"\x1b[5~",       "4900"},  {"\x1b[6~",    "5100"},  {"\x1b[2~",    "5200"},
    {"\x1b[3~",       "5300"},  {"\x1b[1;5D",  "7300"},  {"\x1b[1;5C",  "7400"},
    {"\x1b[1;5H",     "7700"},  {"\x1b[1;5F",  "7500"},  {"\x1b[1;2A",  "4800"},
    {"\xc3\xa9",      "0082"},  {"\xe2\x94\x80", "00C4"},
    {"\x1b[97;5u",    "1E01"},  {"\x1b[27u",   "011B"},  {"\x1b[120;3u", "2D00"},
    {"\x1b[9;2u",     "0F00"},  {"\x1b[9u",    "0F09"},
  };
  // clang-format on
  for (const auto& c : kCases)
    EXPECT_EQ(KeysOf(c.bytes), c.keys) << "input " << testing::PrintToString(std::string(c.bytes));
}

TEST(KeyDecoder, TellsALoneEscFromTheStartOfASequence) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed("\x1b", events);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("[A", events);  // the rest arrived before the timeout
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key, 0x4800);
  events.clear();
  decoder.Feed("\x1b", events);
  decoder.Timeout(events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key, 0x011B);
  EXPECT_FALSE(decoder.Pending());
}

// In the endless row the decoder gives up after 64 of the sequence's bytes; Feed then skips the
// other 38 digits and the '~', so only the 'a' is left as a key. In the row with C3h before 'b',
// only the lead byte is dropped and the 'b' is decoded afresh.
TEST(KeyDecoder, DropsGarbageAndKeepsTheKeysAroundIt) {
  // clang-format off
  const struct { std::string bytes; const char* keys; } kCases[] = {
    {"a\x1b[99~b",                 "1E61 3062"},        // unknown key number
    {"a\x1b[?1;2cb",               "1E61 3062"},        // a terminal's answer
    {"\x1b[1;2",                   ""},                 // cut short, then the timeout
    {"\x1b[1;\x1b[A",              "4800"},             // cut short by the next sequence
    {"\x1b[" + std::string(100, '1') + "~a", "1E61"},   // endless parameters
    {"a\xff\xfe" "b",              "1E61 3062"},        // invalid UTF-8
    {"a\xc3" "b",                  "1E61 3062"},        // a lead byte without its tail
    {"\xed\xa0\x80" "a",           "1E61"},             // an encoded surrogate
    {"\xc0\xaf" "a",               "1E61"},             // an over-long form
    {"\xe4\xb8\xad" "a",           "1E61"},             // no CP437 glyph
    {"\x1b[200~x\x1b[201~",        "2D78"},             // pasted text is typed
    {"\x1b[I\x1b[O",               ""},                 // focus reports
    {"\x1b\x1b[A",                 "011B 4800"},
    {"\x1bO",                      "1800"},             // Alt+O once time tells
    {"\x1b[",                      "1A00"},             // Alt+[
  };
  // clang-format on
  for (const auto& c : kCases) EXPECT_EQ(KeysOf(c.bytes), c.keys) << "input " << testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, SurvivesAnyByteSplitOfAStream) {
  const std::string stream = "ab\x1b[1;5D\xe2\x94\x80\x1b[<0;10;5M\x1b[<0;10;5m\x1bOPz";
  std::string whole = KeysOf(stream);
  // Both ends are included, so one of the two Feed calls gets no bytes at the first and last cut.
  // The cuts between fall inside the CSI, UTF-8, mouse and SS3 sequences.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    KeyDecoder decoder;
    std::vector<InputEvent> events;
    decoder.Feed(stream.substr(0, cut), events);
    // No Timeout may come between the two halves: a cut just after an ESC would then turn it into
    // a key of its own.
    decoder.Feed(stream.substr(cut), events);
    decoder.Timeout(events);
    std::string keys;
    int mice = 0;
    for (const auto& e : events) {
      if (e.kind == InputEvent::Mouse) ++mice;
      if (e.kind != InputEvent::Key) continue;
      if (!keys.empty()) keys += ' ';
      keys += Hex(e.key);
    }
    EXPECT_EQ(keys, whole) << "cut at " << cut;
    // One press and one release. The release yields an event only if the press was recorded as
    // held.
    EXPECT_EQ(mice, 2) << "cut at " << cut;
  }
}

TEST(KeyDecoder, DecodesMouseReportsInBothEncodings) {
  // The buttons field is the set held after the event: left 1, right 2, middle 4, so right pressed
  // while left is down gives 3. Rows and columns count from 0, the reports from 1 with the column
  // first: 10;5 is row 4, column 9. In the X10 form "#(" is 35 - 32 = 3 and 40 - 32 = 8, so column
  // 2, row 7.
  struct Want {
    MouseEvent::Kind kind;
    uint8_t button, buttons;
    int row, col;
  };
  // clang-format off
  const struct { std::string bytes; std::vector<Want> events; } kCases[] = {
    {"\x1b[<0;10;5M",              {{MouseEvent::Press, button::kLeft, 1, 4, 9}}},
    {"\x1b[<0;10;5M\x1b[<0;10;5m", {{MouseEvent::Press, 1, 1, 4, 9}, {MouseEvent::Release, 1, 0, 4, 9}}},
    {"\x1b[<2;1;1M",               {{MouseEvent::Press, button::kRight, 2, 0, 0}}},
    {"\x1b[<1;80;25M",             {{MouseEvent::Press, button::kMiddle, 4, 24, 79}}},
    {"\x1b[<0;1;1M\x1b[<2;1;1M",   {{MouseEvent::Press, 1, 1, 0, 0}, {MouseEvent::Press, 2, 3, 0, 0}}},
    {"\x1b[<0;1;1M\x1b[<32;7;3M",  {{MouseEvent::Press, 1, 1, 0, 0}, {MouseEvent::Move, 0, 1, 2, 6}}},
    {"\x1b[<64;1;1M",              {}},   // the wheel
    {"\x1b[M #(",                  {{MouseEvent::Press, 1, 1, 7, 2}}},
    {"\x1b[M !!\x1b[M#!!",         {{MouseEvent::Press, 1, 1, 0, 0}, {MouseEvent::Release, 1, 0, 0, 0}}},
  };
  // clang-format on
  for (const auto& c : kCases) {
    // A button left down by one row would make the decoder ignore the same press in the next.
    KeyDecoder decoder;
    std::vector<InputEvent> events;
    decoder.Feed(c.bytes, events);
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // Stops here on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(events.size(), c.events.size());
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, InputEvent::Mouse);
      EXPECT_EQ(events[i].mouse.kind, c.events[i].kind);
      EXPECT_EQ(events[i].mouse.button, c.events[i].button);
      EXPECT_EQ(events[i].mouse.buttons, c.events[i].buttons);
      EXPECT_EQ(events[i].mouse.row, c.events[i].row);
      EXPECT_EQ(events[i].mouse.col, c.events[i].col);
    }
  }
}

TEST(KeyDecoder, TakesLockStatesOnlyOnceTheKeyboardProtocolAnswered) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed("\x1b[27;65u", events);  // caps bit, but nobody asked for the protocol
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, InputEvent::Key);
  events.clear();
  // Parameter 65 is bits 64, Caps Lock alone, so the key itself carries no modifier. The lock
  // event comes before the key it arrived with.
  decoder.Feed("\x1b[?1u\x1b[27;65u", events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, InputEvent::Locks);
  EXPECT_EQ(events[0].locks, shift::kCapsLock);
  EXPECT_EQ(events[1].key, 0x011B);
}

}  // namespace
}  // namespace pc
