/*
 * Checks which bytes CP437 codes and UTF-8 host text become for terminals with different character
 * sets. The table tests build a TerminalCharset from a codeset name and a line-drawing set, a null
 * pointer standing for an empty set, and compare the output. The locale test changes environment
 * variables, so a fixture saves and restores them around it. The last test passes host paths
 * through HostLineText, which escapes and shortens them.
 */
#include "pc/video/charset.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>

#include "pc/video/cp437.h"
#include "pc/video/host_line.h"

namespace pc {
namespace {

// The alternate sets of xterm (designated into G0, no arrows or block) and
// of the Linux console (shifted into G1, which must be designated first).
const AlternateCharset kXterm{
    .pairs = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", .enter = "\x1b(0", .exit = "\x1b(B"};
// SO and SI (0Eh, 0Fh) switch between G1 and G0 without designating anything, so ESC ) 0 must have
// put the line set into G1 before the first SO.
const AlternateCharset kLinux{.pairs = "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~",
                              .enter = "\x0e",
                              .exit = "\x0f",
                              .enable = "\x1b)0"};

TEST(TerminalCharset, Utf8GivesEveryCodeItsGlyph) {
  TerminalCharset utf8("UTF-8", kXterm);
  EXPECT_TRUE(utf8.Utf8());
  EXPECT_FALSE(utf8.UsesAlternate());
  // The counter is an int: a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(utf8.Of(uint8_t(c)).bytes, Cp437ToUtf8(std::string(1, char(c)))) << c;
    EXPECT_FALSE(utf8.Of(uint8_t(c)).alternate);
  }
  for (const char* name : {"utf8", "UTF8", "utf-8"}) EXPECT_TRUE(TerminalCharset(name, {}).Utf8()) << name;
}

TEST(TerminalCharset, OtherSetsDrawLinesFromTheTerminalsLineSetAndTheRestInTheSetOrAsStandIns) {
  // clang-format off
  const struct { const char* codeset; const AlternateCharset* alternate; uint8_t code; const char* bytes; bool drawn; } kCases[] = {
    {"ANSI_X3.4-1968", &kXterm, 0xC4, "q",    true},    // ─
    {"ANSI_X3.4-1968", &kXterm, 0xCD, "q",    true},    // ═ as a single line
    {"ANSI_X3.4-1968", &kXterm, 0xC9, "l",    true},    // ╔
    {"ANSI_X3.4-1968", &kXterm, 0xD8, "n",    true},    // ╪
    {"ANSI_X3.4-1968", &kXterm, 0xB0, "a",    true},    // ░ the checker board
    {"ANSI_X3.4-1968", &kXterm, 0xB2, "#",    false},   // ▓: xterm's set has no block
    {"ANSI_X3.4-1968", &kLinux, 0xB2, "0",    true},    // the console's has
    {"ANSI_X3.4-1968", &kXterm, 0x1E, "^",    false},   // ▲: nor arrows
    {"ANSI_X3.4-1968", &kLinux, 0x1E, "-",    true},
    {"ANSI_X3.4-1968", &kXterm, 0xF8, "f",    true},    // ° from the line set, ASCII lacks it
    {"ANSI_X3.4-1968", &kXterm, 0x9C, "}",    true},    // £
    {"ANSI_X3.4-1968", &kXterm, 0x82, "e",    false},   // é
    {"ANSI_X3.4-1968", &kXterm, 0xFB, "*",    false},   // √, the mark
    {"ANSI_X3.4-1968", &kXterm, 0x01, "o",    false},   // ☺
    {"ANSI_X3.4-1968", &kXterm, 0x00, " ",    false},
    {"ANSI_X3.4-1968", &kXterm, 'A',  "A",    false},
    {"ANSI_X3.4-1968", nullptr, 0xC4, "-",    false},   // no line set: ASCII
    {"ANSI_X3.4-1968", nullptr, 0xBA, "|",    false},
    {"ANSI_X3.4-1968", nullptr, 0xC5, "+",    false},
    {"ANSI_X3.4-1968", nullptr, 0xDB, "#",    false},
    {"ISO-8859-1",     &kXterm, 0x82, "\xE9", false},   // é in the set itself
    {"ISO-8859-1",     &kXterm, 0xF8, "\xB0", false},   // ° too, before the line set
    {"ISO-8859-1",     &kXterm, 0xAB, "\xBD", false},   // ½
    {"ISO-8859-1",     &kXterm, 0x9C, "\xA3", false},   // £
    {"ISO-8859-1",     &kXterm, 0xFF, "\xA0", false},   // the no-break space
    {"ISO-8859-1",     &kXterm, 0xC4, "q",    true},    // lines still from the line set
    {"ISO-8859-1",     nullptr, 0xDA, "+",    false},
    {"ISO-8859-15",    nullptr, 0x9C, "\xA3", false},
    {"KOI8-R",         nullptr, 0x82, "e",    false},
    {"NO-SUCH-SET",    nullptr, 0x82, "e",    false},   // taken as ASCII
  };
  // clang-format on
  for (const auto& c : kCases) {
    TerminalCharset charset(c.codeset, c.alternate ? *c.alternate : AlternateCharset{});
    const auto& glyph = charset.Of(c.code);
    EXPECT_FALSE(charset.Utf8());
    EXPECT_EQ(glyph.bytes, c.bytes) << c.codeset << " code " << int(c.code);
    EXPECT_EQ(glyph.alternate, c.drawn) << c.codeset << " code " << int(c.code);
  }
}

// The renderer advances its column by one per code, so even EUC-JP and GB18030, which have
// multibyte forms, must give a single byte here.
TEST(TerminalCharset, NoCodeOfAnySetSendsAControlByteAndEachTakesOneCell) {
  for (const char* codeset : {"ANSI_X3.4-1968", "ISO-8859-1", "ISO-8859-5", "KOI8-R", "CP1252", "EUC-JP", "GB18030"}) {
    for (const AlternateCharset* alternate : {&kXterm, &kLinux, static_cast<const AlternateCharset*>(nullptr)}) {
      TerminalCharset charset(codeset, alternate ? *alternate : AlternateCharset{});
      for (int c = 0; c < 256; ++c) {
        const std::string& bytes = charset.Of(uint8_t(c)).bytes;
        ASSERT_EQ(bytes.size(), 1u) << codeset << " code " << c;
        // Through unsigned char, bytes from 80h up stay positive where char is signed: E9h would
        // otherwise be -23 and fail the range check.
        unsigned char b = uint8_t(bytes[0]);
        EXPECT_TRUE(b >= 0x20 && b != 0x7F) << codeset << " code " << c << " gives " << int(b);
      }
    }
  }
}

// AppendText has to leave the line set before a newline or a plain character. In the first row ╔═╗
// gives ESC ( 0, "lqk", ESC ( B and then the newline; the é between two ║ costs one exit and one
// new entry. With kLinux the enabling sequence comes before the first SO. The expected literal is
// split before its last "b" because \x0fb would be read as one hex escape.
TEST(TerminalCharset, HostTextGoesThroughTheSameGlyphsAndLeavesTheLineSetAtItsEnd) {
  // clang-format off
  const struct { const char* codeset; const AlternateCharset* alternate; const char* text; const char* bytes; } kCases[] = {
    {"ANSI_X3.4-1968", &kXterm, "╔═╗\n║é║\r\n", "\x1b(0lqk\x1b(B\n\x1b(0x\x1b(Be\x1b(0x\x1b(B\r\n"},
    {"ANSI_X3.4-1968", &kLinux, "a─b",          "a\x1b)0\x0eq\x0f" "b"},
    {"ANSI_X3.4-1968", nullptr, "╔═╗\t√",       "+-+\t*"},
    {"ANSI_X3.4-1968", nullptr, "ok \xFF\xC3",  "ok ??"},        // bytes that are no UTF-8
    {"ANSI_X3.4-1968", nullptr, "日本",          "??"},           // neither CP437 nor the set
    {"ISO-8859-1",     nullptr, "café ½ ─",     "caf\xE9 \xBD -"},
    {"ISO-8859-1",     nullptr, "ÿ ý",          "\xFF \xFD"},      // ý: not in CP437, in the set
    {"UTF-8",          &kXterm, "╔═╗ é \xFF",   "╔═╗ é \xFF"},   // as it is
  };
  // clang-format on
  for (const auto& c : kCases) {
    TerminalCharset charset(c.codeset, c.alternate ? *c.alternate : AlternateCharset{});
    std::string out;
    charset.AppendText(c.text, out);
    EXPECT_EQ(out, c.bytes) << c.codeset << " " << c.text;
  }
}

// GoogleTest runs SetUp before and TearDown after the test body, also when an expectation failed,
// so the changed locale variables don't reach tests run later in the same process.
class LocaleVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied into a string because a later setenv may overwrite what getenv pointed
    // to. An unset variable leaves no entry, while one set to empty is stored as "".
    for (const char* var : kVars)
      if (const char* v = getenv(var)) saved_[var] = v;
  }
  void TearDown() override {
    for (const char* var : kVars) {
      auto it = saved_.find(var);
      if (it == saved_.end()) unsetenv(var);
      else setenv(var, it->second.c_str(), 1);
    }
  }
  static void Set(const char* lcAll, const char* lcCtype, const char* lang) {
    // The first entry's std::pair fixes the element type for the two braced ones. Null unsets a
    // variable and "" sets it empty, two cases the table tells apart.
    for (auto [var, value] : {std::pair{"LC_ALL", lcAll}, {"LC_CTYPE", lcCtype}, {"LANG", lang}}) {
      if (value) setenv(var, value, 1);
      else unsetenv(var);
    }
  }
  static constexpr const char* kVars[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::map<std::string, std::string> saved_;
};

TEST_F(LocaleVariables, TheCodesetIsTheLocalesOrWhatItsNameSaysWhenItIsNotInstalled) {
  // clang-format off
  const struct { const char* lcAll; const char* lcCtype; const char* lang; const char* codeset; } kCases[] = {
    {nullptr,  nullptr, nullptr,             "ANSI_X3.4-1968"},
    {nullptr,  nullptr, "C",                 "ANSI_X3.4-1968"},
    {nullptr,  nullptr, "C.UTF-8",           "UTF-8"},
    {"C",      nullptr, "C.UTF-8",           "ANSI_X3.4-1968"},   // LC_ALL first
    {nullptr,  "C.UTF-8", "C",               "UTF-8"},            // then LC_CTYPE
    {"",       nullptr, "C.UTF-8",           "UTF-8"},            // empty is unset
    {nullptr,  nullptr, "xx_YY.UTF-8",       "UTF-8"},            // not installed
    {nullptr,  nullptr, "xx_YY.utf8@euro",   "UTF-8"},
    {nullptr,  nullptr, "xx_YY.ISO-8859-15", "ISO-8859-15"},
    {nullptr,  nullptr, "xx_YY",             "ANSI_X3.4-1968"},
  };
  // clang-format on
  for (const auto& c : kCases) {
    Set(c.lcAll, c.lcCtype, c.lang);
    // The answer must follow the environment at each call: a codeset remembered from the first row
    // would fail the third.
    EXPECT_EQ(TerminalCharset::LocaleCodeset(), c.codeset)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " " << (c.lang ? c.lang : "-");
  }
}

// The widths decide where the long names are cut. ".../name.txt" is 3 dots plus 9 cells, exactly
// 12. For the Japanese name at width 10, 7 cells remain after the dots: ァイル takes 6 and フ would
// make it 8, so 9 cells are shown. At width 2 the dots themselves are cut. The wide and combining
// rows need C.UTF-8 or en_US.UTF-8 on the host, as HostLineText otherwise counts a printable
// character as one cell.
TEST(HostLineText, ShowsTheNameAsItIsAndEveryUnprintableByteEscaped) {
  // The table holds pointers to these three, so they must outlive the loop. The default one must
  // behave as UTF-8.
  const TerminalCharset utf8;
  const TerminalCharset ascii("ANSI_X3.4-1968", kXterm);
  // The line set given here isn't used for host paths: ─ comes out as "?" though kXterm could draw
  // it.
  const TerminalCharset latin1("ISO-8859-1", kXterm);
  // clang-format off
  const struct { const TerminalCharset* charset; const char* text; int width; const char* shown; } kCases[] = {
    {&utf8,   "/home/u/My Long Name.txt",   80, "/home/u/My Long Name.txt"},
    {&utf8,   "/d/Ünïcödé ─ 日本.txt",        80, "/d/Ünïcödé ─ 日本.txt"},
    {&utf8,   "/d/a\x01" "b\x7F" "c\x1b[2J",   80, "/d/a\\x01b\\x7Fc\\x1B[2J"},
    {&utf8,   "/d/bad\xFF\xC3(",            80, "/d/bad\\xFF\\xC3("},
    {&utf8,   "/d/\xC0\xAF",                80, "/d/\\xC0\\xAF"},        // an overlong slash
    {&utf8,   "/d/x\xC2\x85y",              80, "/d/x\\u0085y"},         // NEL, a C1 control
    {&utf8,   "/d/evil\xE2\x80\xAEtxt.exe", 80, "/d/evil\\u202Etxt.exe"},  // a direction override
    {&utf8,   "/d/zero\xE2\x80\x8Bwidth",   80, "/d/zero\\u200Bwidth"},
    {&utf8,   "/d/e\xCC\x81",               80, "/d/e\xCC\x81"},         // a combining accent stays
    {&utf8,   "/a/bb/ccc/name.txt",         12, ".../name.txt"},         // the end is kept
    {&utf8,   "/a/日本語のファイル",            10, "...ァイル"},              // by cells, wide ones two
    {&utf8,   "/abc",                        2, ".."},
    {&ascii,  "/d/Café\x01.txt",            80, "/d/Caf?\\x01.txt"},
    {&ascii,  "/d/e\xCC\x81",               80, "/d/e"},                 // a mark the set lacks
    {&latin1, "/d/Café ─.txt",              80, "/d/Caf\xE9 ?.txt"},
  };
  // clang-format on
  for (const auto& c : kCases) EXPECT_EQ(HostLineText(c.text, c.width, *c.charset), c.shown) << c.text;
}

}  // namespace
}  // namespace pc
