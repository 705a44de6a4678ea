/*
 * Tests the host name helpers: backup names, conversion between UTF-8 and code page 437, usable
 * names, path parts and long-name detection. Most tests run a table of cases and print the input
 * when one fails. Only the last test sets up a TestPc, and it also changes a process-wide override
 * that it has to put back.
 */
#include "kit/host_names.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/kit/test_pc.h"

namespace kit {
namespace {

TEST(HostNameParts, TheBackupNameReplacesTheLastExtension) {
  struct Case {
    std::string name, backup;
  };
  // The long cases turn on the 255-byte limit, which leaves 251 bytes for the stem once ".bak" is
  // added. After 249 n's, byte 251 begins the second é, so one é survives; after 250 n's, byte 251
  // is the second half of the first é, so the cut moves back to 250. "data.123" has no letters in
  // its extension and so gets small ones.
  const Case cases[] = {
      {"Notes From Meeting.txt", "Notes From Meeting.bak"},
      {"README", "README.bak"},
      {".bashrc", ".bashrc.bak"},
      {"archive.tar.gz", "archive.tar.bak"},
      {"TWO.TXT", "TWO.BAK"},  // an extension in capitals gets capitals
      {"Mixed.Txt", "Mixed.bak"},
      {"data.123", "data.bak"},
      {"trailing.", "trailing.bak"},
      {std::string(255, 'n'), std::string(251, 'n') + ".bak"},
      // Cut where a character begins, never inside its UTF-8 bytes.
      {std::string(249, 'n') + "\xc3\xa9\xc3\xa9\xc3\xa9", std::string(249, 'n') + "\xc3\xa9.bak"},
      {std::string(250, 'n') + "\xc3\xa9\xc3\xa9\xc3\xa9", std::string(250, 'n') + ".bak"},
  };
  for (const Case& c : cases) EXPECT_EQ(HostBackupName(c.name), c.backup) << c.name;
}

TEST(HostNameParts, TypedAndShownSpellingsMeetWhereCodePage437HasTheCharacter) {
  EXPECT_EQ(HostSpelling("caf\x82.txt"), "caf\xc3\xa9.txt");
  EXPECT_EQ(HostSpelling("My File"), "My File");
  EXPECT_EQ(ScreenSpelling("caf\xc3\xa9.txt"), "caf\x82.txt");
  struct Case {
    std::string host, shown;
    bool exact;
  };
  // Bytes that are not UTF-8 give one question mark each, while a valid three-byte character gives
  // one in all. Such names are not exact, because converting back yields a real question mark
  // instead of the original bytes.
  const Case cases[] = {
      {"plain name.txt", "plain name.txt", true},
      {"caf\xc3\xa9", "caf\x82", true},
      {"ctl\x01name", "ctl?name", false},         // a control character
      {"bad\xff\xfe", "bad??", false},            // no UTF-8
      {"\xe6\x97\xa5\xe6\x9c\xac", "??", false},  // characters code page 437 lacks
      {"smile\xe2\x98\xba", "smile?", false},     // CP437 has it, but only as a control code
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScreenSpelling(c.host), c.shown) << c.host;
    EXPECT_EQ(ShownExactly(c.host), c.exact) << c.host;
  }
}

TEST(HostNameParts, UsableNamesArePartsOfAPathTheServicesTake) {
  // A device name must match the whole part before the first dot, so CONSOLE.d passes although
  // CON.d does not.
  for (const char* ok : {"a", "My Long Name.txt", "a:colon", "x*y", "CONSOLE.d", "aux1", "lpt9"})
    EXPECT_TRUE(UsableHostName(ok)) << ok;
  // The name with a NUL needs its explicit length of 3; without it the string would end at "a",
  // which is usable.
  for (const std::string& bad :
       {std::string(), std::string("."), std::string(".."), std::string("a\\b"), std::string("a/b"), std::string("nul"),
        std::string("aux.c"), std::string("COM1.txt"), std::string("lpt3"), std::string("Clock$"), std::string("CON.d"),
        std::string(256, 'x'), std::string("a\0b", 3)})
    EXPECT_FALSE(UsableHostName(bad)) << bad;
  EXPECT_TRUE(UsableHostName(std::string(255, 'x')));
}

TEST(HostNameParts, PathPartsEndOnlyAtABackslashOrADrivesColon) {
  struct Case {
    std::string path, dir, file;
  };
  // A colon counts as a drive's only at the second character, so "a:b" after a backslash stays
  // whole.
  const Case cases[] = {
      {"C:\\DIR\\My File.txt", "C:\\DIR", "My File.txt"},
      {"C:\\a:b.txt", "C:\\", "a:b.txt"},
      {"C:\\X\\a:b", "C:\\X", "a:b"},
      {"C:x", "C:", "x"},
      {"\\x", "\\", "x"},
      {"x", "", "x"},
      {"sub\\x", "sub", "x"},
      {"C:\\D\\", "C:\\D", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostDirPart(c.path), c.dir) << c.path;
    EXPECT_EQ(HostFilePart(c.path), c.file) << c.path;
  }
  const std::string longName(200, 'y');
  EXPECT_EQ(HostFilePart("C:\\" + longName), longName);  // FilePart stops at 64
  EXPECT_EQ(JoinPath("C:\\", "x"), "C:\\x");
  EXPECT_EQ(JoinPath("C:\\DIR", "x"), "C:\\DIR\\x");
  // No backslash is added after a bare drive, since "C:\x" would mean the root instead of the
  // drive's current directory.
  EXPECT_EQ(JoinPath("C:", "x"), "C:x");
  EXPECT_EQ(JoinPath("", "x"), "x");
}

TEST(HostNameParts, TheDrivesSayWhetherTheyHaveTheLongNameServices) {
  testkit::TestPc pc;
  EXPECT_TRUE(LongNamesOn("C:\\ANY"));
  // A path without a drive letter is answered for the current drive.
  EXPECT_TRUE(LongNamesOn("relative"));
  EXPECT_FALSE(LongNamesOn("Q:\\"));
  SetLongNamesForTesting(false);
  EXPECT_FALSE(LongNamesOn("C:\\"));
  // The override outlives this test, so it is cleared to let later ones ask the drives again.
  SetLongNamesForTesting(std::nullopt);
}

}  // namespace
}  // namespace kit
