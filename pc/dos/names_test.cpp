/*
 * Runs the 8.3 naming functions over small tables of names, with no host files or drives involved.
 * One table fixes whole mangled names, so it catches a change in the hash or in how its digits are
 * laid out; elsewhere a mangled name is checked for its shape or against another result. The rest
 * covers the steps beneath, which are the upper-casing of UTF-8 and the 255-byte limit of the
 * hash, and the cutting of names that DOS callers give.
 */
#include "pc/internal/dos/names.h"

#include <gtest/gtest.h>

namespace pc::dos {
namespace {

// The rows take different ways through MangleName: .bashrc has a first character that becomes _
// and an extension too long to keep, index.html loses its four-letter extension, trail. has an
// empty one, and the accented name feeds bytes above 0x7F to the hash.
TEST(Names, MangledNamesMatchTheShareClientsView) {
  // clang-format off
  // host name            DOS name
  const struct { const char* host; const char* dos; } kCases[] = {
    {"LongFileName.txt",  "LNHQX6~C.TXT"},
    {".bashrc",           "_J265M~E"},
    {"index.html",        "ISGWWQ~4"},
    {"caf\xC3\xA9.txt",   "CJGYX9~D.TXT"},
    {"trail.",            "TZHRWN~N"},
  };
  // clang-format on
  for (const auto& c : kCases) EXPECT_EQ(DosNameFor(c.host, false), c.dos) << c.host;
}

TEST(Names, ShowsValidNamesUpperCasedAndManglesTheRest) {
  // clang-format off
  // host name        program  mangled  shown as (when not mangled)
  const struct { const char* host; bool program; bool mangled; const char* dos; } kCases[] = {
    {"readme.txt",     false,   false,   "README.TXT"},
    {"A",              false,   false,   "A"},
    {"12345678.123",   false,   false,   "12345678.123"},
    {"vim",            true,    false,   "VIM.EXE"},
    {"run.sh",         true,    false,   "RUN.SH"},
    {"a$b~c-d!.x_y",   false,   false,   "A$B~C-D!.X_Y"},
    {"123456789",      false,   true,    ""},
    {"a.b.c",          false,   true,    ""},
    {"a b.txt",        false,   true,    ""},
    {"a+b",            false,   true,    ""},
    {"abc.defg",       false,   true,    ""},
    {"x.",             false,   true,    ""},
    {"nul",            false,   true,    ""},
    {"Con.txt",        false,   true,    ""},
    {"lpt3",           false,   true,    ""},
    {"clock$",         false,   true,    ""},
    {"lpt9",           false,   false,   "LPT9"},
    {"com0",           false,   false,   "COM0"},
    {"lpt10",          false,   false,   "LPT10"},
    {"caf\xC3\xA9",    false,   true,    ""},
  };
  // clang-format on
  for (const auto& c : kCases) {
    std::string dos = DosNameFor(c.host, c.program);
    if (c.mangled) {
      // A result too short to have an index 6 is compared as 0, so the row fails with its message
      // rather than reading past the end.
      EXPECT_EQ(dos.size() >= 8 ? dos[6] : 0, '~') << c.host << " gave " << dos;
    } else {
      EXPECT_EQ(dos, c.dos) << c.host;
    }
  }
}

TEST(Names, MangledLongProgramsStillGetTheProgramExtension) {
  EXPECT_EQ(DosNameFor("firefox-bin", true), MangleName("firefox-bin") + ".EXE");
  // Eight characters of mangled name and four of .EXE; the name has no dot, so no extension of its
  // own gets in between.
  EXPECT_EQ(DosNameFor("firefox-bin", true).size(), 12u);
}

TEST(Names, HashUpperCasesUnlessExact) {
  EXPECT_EQ(MangleHash("abc"), MangleHash("ABC"));
  EXPECT_NE(MangleHash("abc", true), MangleHash("ABC", true));
  EXPECT_EQ(UpperUtf8("caf\xC3\xA9 \xCE\xB1\xD0\xB6\xC5\x82"), "CAF\xC3\x89 \xCE\x91\xD0\x96\xC5\x81");
  // FF can start no character and C3 at the end lacks its second byte; both go through as they
  // are.
  EXPECT_EQ(UpperUtf8("bad\xFF\xC3"), "BAD\xFF\xC3");
  // The counter changes what is hashed, "a" against "a1", so a second name can be had after a
  // collision.
  EXPECT_NE(MangleName("a.txt", true), MangleName("a.txt", true, 1));
}

TEST(Names, UpperCasesOnlyWhatIsUtf8) {
  // clang-format off
  // text                  upper-cased
  const struct { const char* text; const char* upper; } kCases[] = {
    {"\xC3\xA9",            "\xC3\x89"},           // e acute
    {"\xC3\xBF",            "\xC5\xB8"},           // y diaeresis, capital outside Latin-1
    {"\xC1\xA1",            "\xC1\xA1"},           // "a" in two bytes: not UTF-8
    {"\xE0\x81\xA1",        "\xE0\x81\xA1"},       // and in three
    {"\xF0\x80\x81\xA1x",   "\xF0\x80\x81\xA1X"},  // and in four
    {"\xC0\x80.txt",        "\xC0\x80.TXT"},       // a NUL in two bytes
  };
  // clang-format on
  for (const auto& c : kCases) EXPECT_EQ(UpperUtf8(c.text), c.upper) << testing::PrintToString(std::string(c.text));
}

TEST(Names, HashesOnlyTheFirst255Bytes) {
  const std::string base(300, 'n');
  // clang-format off
  // byte changed  counts
  const struct { size_t at; bool counts; } kCases[] = {
    {0,   true}, {254, true}, {255, false}, {299, false},
  };
  // clang-format on
  for (bool exact : {false, true}) {
    for (const auto& c : kCases) {
      std::string other = base;
      other[c.at] = 'm';
      EXPECT_EQ(MangleHash(base, exact) != MangleHash(other, exact), c.counts) << "byte " << c.at << " exact " << exact;
      // The extension is kept and left out of the hash, so the limit falls at the same byte of the
      // 300 here.
      EXPECT_EQ(MangleName(base + ".txt", exact) != MangleName(other + ".txt", exact), c.counts) << "byte " << c.at;
    }
  }
}

TEST(Names, CutsGivenNamesAsDosDoes) {
  // clang-format off
  // given                wildcards  ok     cut
  const struct { const char* given; bool wild; bool ok; const char* cut; } kCases[] = {
    {"LongFileName.txt",  false,     true,  "LONGFILE.TXT"},
    {"readme",            false,     true,  "README"},
    {"a.html",            false,     true,  "A.HTM"},
    {"name.",             false,     true,  "NAME"},
    {"*.*",               true,      true,  "*.*"},
    {"*.*",               false,     false, ""},
    {"a.b.c",             false,     false, ""},
    {".txt",              false,     false, ""},
    {"",                  false,     false, ""},
    {"a+b.txt",           false,     false, ""},
    {"a b",               false,     false, ""},
    {"a|b",               false,     false, ""},
    {"caf\x82",           false,     false, ""},
  };
  // clang-format on
  for (const auto& c : kCases) {
    std::string out;
    EXPECT_EQ(CutDosName(c.given, c.wild, out), c.ok) << c.given;
    // A refused name may have left its first characters in out, so out is compared only on
    // success.
    if (c.ok) {
      EXPECT_EQ(out, c.cut) << c.given;
    }
  }
}

}  // namespace
}  // namespace pc::dos
