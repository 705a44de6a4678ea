/*
 * Pins down the edge cases of the string routines: padding and trimming, the CP437 letter pairs,
 * and number parsing that leaves its output alone on refusal. Bytes above 7Fh are written as
 * escapes, since they are CP437 codes.
 */
#include "kit/strings.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(TextRoutines, PadCentreAndTrimKeepLongerTextsAsTheyAre) {
  EXPECT_EQ(PadRight("AB", 5), "AB   ");
  EXPECT_EQ(PadRight("ABCDEF", 3), "ABCDEF");
  EXPECT_EQ(PadLeft("42", 5), "   42");
  EXPECT_EQ(Center("AB", 7), "  AB   ");  // (7 - 2) div 2 in front
  // Of an odd number of blanks the extra one goes to the right: (6 - 3) div 2 = 1 in front, 2
  // behind.
  EXPECT_EQ(Center("ABC", 6), " ABC  ");
  EXPECT_EQ(Center("TOO LONG", 4), "TOO LONG");
  EXPECT_EQ(Center("", 3), "   ");
  // Control codes count as blanks at both ends, while the blank between A and B stays.
  EXPECT_EQ(Trim(std::string("\x01 \tA B\x20\x1F", 8)), "A B");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(TrimLeft("  A "), "A ");
  EXPECT_EQ(TrimRight("  A "), "  A");
  // Characters above 20h, the CP437 graphics among them, stay.
  EXPECT_EQ(Trim("\xB0X\xFF"), "\xB0X\xFF");
  EXPECT_EQ(CutTo("ABCDEF", 3), "ABC");
  EXPECT_EQ(CutTo("AB", 3), "AB");
}

TEST(TextRoutines, CapitalsFollowDosForCp437Letters) {
  EXPECT_EQ(UpperCase("abc xyz 123 {}"), "ABC XYZ 123 {}");
  EXPECT_EQ(UpperCase("\x81\x82\x84\x94\xA4"), "\x9A\x90\x8E\x99\xA5");
  EXPECT_EQ(UpperCase("\xE1"), "\xE1");  // sharp s has no capital
  EXPECT_EQ(LowerCase("AbC\x9A\x90\x8E\x99\xA5"), "abc\x81\x82\x84\x94\xA4");
  EXPECT_EQ(LowerCase("\xE1\x9B"), "\xE1\x9B");  // no pair in CP437
  // Goes through all 256 byte values: whatever LoCase changes, UpCase must turn back into the same
  // byte.
  for (int c = 0; c < 256; ++c) {
    char ch = char(c);
    if (LoCase(ch) != ch) {
      EXPECT_EQ(UpCase(LoCase(ch)), ch) << c;
    }
  }
  EXPECT_TRUE(EqualNoCase("kvn.exe", "KVN.EXE"));
  // The shorter text matches as far as it goes, so this fails only if the lengths count too.
  EXPECT_FALSE(EqualNoCase("kvn.exe", "KVN.EX"));
}

TEST(TextRoutines, ParsesNumbersAndRefusesAnythingElse) {
  struct Case {
    const char* text;
    bool ok;
    long long value;
  };
  const Case cases[] = {{"42", true, 42},  {"  250 ", true, 250}, {"+7", true, 7},   {"-3", true, -3},
                        {"", false, 0},    {"12a", false, 0},     {"1 2", false, 0}, {"99999999999999999999", false, 0},
                        {"+-3", false, 0}, {"-+3", false, 0},     {"+", false, 0},   {"-", false, 0},
                        {"++3", false, 0}, {"--3", false, 0}};
  for (const Case& c : cases) {
    // 555 is no case's result, so a value written by mistake would show.
    long long v = 555;
    EXPECT_EQ(ParseNumber(c.text, v), c.ok) << '"' << c.text << '"';
    // A refused text leaves the old value standing.
    EXPECT_EQ(v, c.ok ? c.value : 555) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace kit
