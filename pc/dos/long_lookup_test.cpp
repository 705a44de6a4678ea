// How the long-name services find and make host names: the order of the
// look-up, names only the host can show, and the 8.3 services beside them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "pc/dos/dirs.h"
#include "pc/dos/long_find.h"
#include "pc/dos/long_fixture_test.h"
#include "pc/internal/dos/names.h"
#include "pc/machine/ascii_case.h"

namespace pc {
namespace {

using dos::testing::DosDrives;
using dos::testing::HostNames;
using dos::testing::ReadLong;
using dos::testing::ShortNames;
using dos::testing::WriteLong;

// A folder whose names a DOS view cannot show as they are.
void MakeMixedFolder(const DosDrives& pc) {
  pc.Write('C', "Notes From Meeting.txt", "notes");
  pc.Write('C', "CamelCase.md", "camel");
  pc.Write('C', "readme.txt", "lower");
  pc.Write('C', "README.TXT", "upper");
  pc.Write('C', "Foo.txt", "Foo");
  pc.Write('C', "foo.txt", "foo");
  pc.Write('C', "Docs/Inner File.txt", "inner");
  pc.Write('C', "vim", "program");
  chmod(pc.HostPath('C', "vim").c_str(), 0755);
}

TEST(LongLookUp, FindsTheNameAsItStandsThenItsShortNameThenItsLetters) {
  DosDrives pc;
  MakeMixedFolder(pc);
  auto root = ShortNames("C:\\");
  auto docs = ShortNames("C:\\DOCS\\");
  ASSERT_EQ(root["README.TXT"], "README.TXT");  // upper case sorts first and keeps its name
  ASSERT_NE(root["readme.txt"], "README.TXT");
  ASSERT_EQ(root["Foo.txt"], "FOO.TXT");
  ASSERT_EQ(root["vim"], "VIM.EXE");
  const std::string notes = root["Notes From Meeting.txt"];
  const std::string inner = "DOCS\\" + docs["Inner File.txt"];
  const std::string lowerAlias = root["readme.txt"];
  struct Case {
    std::string given;
    const char* found;  // the host path below C:, nullptr: nothing
    bool ambiguous;     // found by its letters among several: read, never changed
  };
  const Case cases[] = {
      {"CamelCase.md", "CamelCase.md", false},        // as it stands
      {"camelcase.MD", "CamelCase.md", false},        // by its letters
      {root["CamelCase.md"], "CamelCase.md", false},  // by its 8.3 name
      {notes, "Notes From Meeting.txt", false},
      {"readme.txt", "readme.txt", false},  // twins each as they stand
      {"README.TXT", "README.TXT", false},
      {lowerAlias, "readme.txt", false},   // and the other by its own 8.3 name
      {"ReadMe.Txt", "README.TXT", true},  // neither: the first byte-wise, for reading
      {"FOO.TXT", "Foo.txt", false},       // the 8.3 view's FOO.TXT
      {"fOO.txt", "Foo.txt", true},
      {"vim.exe", "vim", false},  // an 8.3 name in another case
      {"VIM.EXE", "vim", false},
      {"Docs\\Inner File.txt", "Docs/Inner File.txt", false},
      {"docs\\INNER FILE.TXT", "Docs/Inner File.txt", false},  // letters in both parts
      {inner, "Docs/Inner File.txt", false},                   // 8.3 names in both
      {"DOCS\\inner file.txt", "Docs/Inner File.txt", false},  // an 8.3 name and a host name mixed
      {"Docs\\..\\.\\CamelCase.md", "CamelCase.md", false},
      {"C:/Docs/Inner File.txt", "Docs/Inner File.txt", false},
      {"Missing.txt", nullptr, false},
      {"Docs\\Missing\\x.txt", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    std::string given = c.given.starts_with("C:") ? c.given : "C:\\" + c.given;
    std::string host;
    uint16_t error = LongNameForm(given, NameForm::Long, host);
    if (!c.found) {
      EXPECT_NE(error, 0);
      continue;
    }
    ASSERT_EQ(error, 0);
    std::string expected = std::string("C:\\") + c.found;
    for (char& ch : expected) ch = ch == '/' ? '\\' : ch;
    EXPECT_EQ(host, expected);
    // What a program reads is that file; a change of an ambiguous name is
    // refused and leaves every twin as it was.
    EXPECT_EQ(ReadLong(given), pc.Read('C', c.found));
    EXPECT_EQ(LongSetFileAttr(given, FileAttr::kArchive), c.ambiguous ? kAccessDenied : kDosOk);
    if (c.ambiguous) {
      EXPECT_EQ(LongDeleteFile(given), kAccessDenied);
    }
  }
  std::set<std::string> all{"CamelCase.md", "Docs",    "Foo.txt",    "Notes From Meeting.txt",
                            "README.TXT",   "foo.txt", "readme.txt", "vim"};
  EXPECT_EQ(HostNames(pc.Host('C')), all);
}

TEST(LongLookUp, ANameThatDiffersOnlyInCaseIsMadeBesideTheOtherNeverInItsPlace) {
  DosDrives pc;
  pc.Write('C', "a.txt", "lower");
  pc.Write('C', "A.TXT", "upper");
  pc.Write('C', "Report.doc", "report");
  pc.MakeDir('C', "license");
  struct Case {
    const char* made;
    uint16_t (*make)(std::string_view name);
  };
  const Case cases[] = {
      {"A.Txt", [](std::string_view n) { return WriteLong(n, "new"); }},
      {"REPORT.DOC", [](std::string_view n) { return WriteLong(n, "new"); }},
      {"report.doc", [](std::string_view n) { return LongMakeDir(n); }},
      {"LICENSE", [](std::string_view n) { return WriteLong(n, "new"); }},  // beside the directory license
      {"Report.DOC", [](std::string_view n) { return LongRenameFile("C:\\a.txt", n); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    EXPECT_EQ(c.make(std::string("C:\\") + c.made), 0);
    EXPECT_TRUE(pc.Exists('C', c.made));
  }
  EXPECT_EQ(pc.Read('C', "A.TXT"), "upper");
  EXPECT_EQ(pc.Read('C', "Report.doc"), "report");
  EXPECT_EQ(pc.Read('C', "Report.DOC"), "lower");  // renamed, not copied
  EXPECT_FALSE(pc.Exists('C', "a.txt"));
  // A name that stands exactly is the one truncated and renamed onto.
  EXPECT_EQ(WriteLong("C:\\A.TXT", "again"), 0);
  EXPECT_EQ(pc.Read('C', "A.TXT"), "again");
  EXPECT_EQ(LongRenameFile("C:\\A.Txt", "C:\\A.TXT"), kAccessDenied);
  EXPECT_EQ(pc.Read('C', "A.TXT"), "again");
}

// A folder that only its letters find among several is read through, but
// nothing is made, changed or removed in it.
TEST(LongLookUp, NothingChangesInAFolderFoundByItsLettersAmongSeveral) {
  DosDrives pc;
  pc.Write('C', "Docs/Plan.txt", "mixed");
  pc.Write('C', "DOCS/Plan.txt", "upper");
  EXPECT_EQ(ReadLong("C:\\docs\\plan.txt"), "upper");  // the first byte-wise
  EXPECT_EQ(ReadLong("C:\\Docs\\Plan.txt"), "mixed");
  EXPECT_EQ(LongDeleteFile("C:\\docs\\Plan.txt"), kAccessDenied);
  EXPECT_EQ(WriteLong("C:\\docs\\Plan.txt", "lost", kActionOpen), kAccessDenied);
  EXPECT_EQ(WriteLong("C:\\docs\\New.txt", "lost"), kAccessDenied);
  EXPECT_EQ(LongMakeDir("C:\\docs\\New"), kAccessDenied);
  EXPECT_EQ(LongRenameFile("C:\\docs\\Plan.txt", "C:\\Plan.txt"), kAccessDenied);
  EXPECT_EQ(LongRenameFile("C:\\Docs\\Plan.txt", "C:\\docs\\Plan 2.txt"), kAccessDenied);
  EXPECT_EQ(HostNames(pc.HostPath('C', "Docs")), std::set<std::string>{"Plan.txt"});
  EXPECT_EQ(HostNames(pc.HostPath('C', "DOCS")), std::set<std::string>{"Plan.txt"});
  EXPECT_EQ(WriteLong("C:\\DOCS\\New.txt", "made"), 0);  // each by its own name
  EXPECT_EQ(pc.Read('C', "DOCS/New.txt"), "made");
}

// Names no DOS view can show pass through unharmed: made, found by the
// long search, read, renamed and removed under the very bytes given.
TEST(LongLookUp, NamesOnlyTheHostCanShowPassThroughUnharmed) {
  const std::string longest(kMaxLongName - 4, 'n');  // with ".txt", as long as a name may be
  const std::string names[] = {
      "My Long Name.txt",
      "B.TXT",
      "lower.txt",
      longest + ".txt",
      "ctrl\x01\x1f.txt",
      "bad\xff\xfe utf8",
      "café.txt",
      " lead and trail ",
      "ends with dot.",
      "wild*card?.txt",
      "colon:in it",
      "tab\there",
      "...",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    DosDrives pc;
    const std::string path = "C:\\" + name;
    ASSERT_EQ(WriteLong(path, "kept"), 0);
    EXPECT_EQ(HostNames(pc.Host('C')), std::set<std::string>{name});
    LongSearchRec rec;
    ASSERT_EQ(LongFindFirst("C:\\*", FileAttr::kAnyFile, 0, rec), 0);
    EXPECT_EQ(rec.longName, name);
    EXPECT_EQ(ReadLong(path), "kept");
    const std::string renamed = "r" + name.substr(1);
    ASSERT_EQ(LongRenameFile(path, "C:\\" + renamed), 0);
    EXPECT_EQ(HostNames(pc.Host('C')), std::set<std::string>{renamed});
    // Moved into a directory under the name; the name as a directory.
    ASSERT_EQ(LongMakeDir("C:\\d"), 0);
    ASSERT_EQ(LongRenameFile("C:\\" + renamed, "C:\\d\\" + name), 0);
    EXPECT_EQ(pc.Read('C', "d/" + name), "kept");
    EXPECT_EQ(LongDeleteFile("C:\\d\\" + name), 0);
    ASSERT_EQ(LongMakeDir(path), 0);
    EXPECT_EQ(HostNames(pc.Host('C')), (std::set<std::string>{"d", name}));
    EXPECT_EQ(LongRemoveDir(path), 0);
    EXPECT_EQ(LongRemoveDir("C:\\d"), 0);
    EXPECT_TRUE(HostNames(pc.Host('C')).empty());
  }
}

TEST(LongLookUp, NamesThatAreNoNamesAreRefused) {
  DosDrives pc;
  pc.Write('C', "keep.txt", "keep");
  pc.MakeDir('C', "sub");
  ASSERT_EQ(LongChangeDir("C:\\sub"), 0);
  const std::string tooLong(kMaxLongName + 1, 'x');
  std::string deep = "C:";
  while (deep.size() <= kMaxLongPath) deep += "\\" + std::string(50, 'd');
  struct Case {
    std::string name;
    uint16_t made;        // LongMakeDir, LongOpenFile to create
    uint16_t renamed;     // as the new name of LongRenameFile
    bool asDir = true;    // a directory may be written with a backslash after it
    uint16_t opened = 0;  // LongOpenFile, where it says otherwise than `made`
  };
  const Case cases[] = {
      {"C:\\" + tooLong, kPathNotFound, kAccessDenied},
      {std::string("C:\\nul\0byte.txt", 15), kPathNotFound, kAccessDenied},
      {"C:\\a\\\\b", kPathNotFound, kAccessDenied},          // an empty part
      {"C:\\..\\escape.txt", kPathNotFound, kAccessDenied},  // above the root
      {"..\\..\\escape.txt", kPathNotFound, kAccessDenied},  // from C:\sub
      {deep, kPathNotFound, kAccessDenied},
      {"C:\\file\\", kPathNotFound, kAccessDenied, false},          // a file written as a directory
      {"C:\\", kAccessDenied, kAccessDenied, true, kPathNotFound},  // the root
      {"C:\\keep.txt\\x", kPathNotFound, kPathNotFound},            // a file for a directory
      {"Q:\\x", kInvalidDrive, kInvalidDrive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t h = 0, taken = 0;
    if (c.asDir) {
      EXPECT_EQ(LongMakeDir(c.name), c.made);
    }
    EXPECT_EQ(LongOpenFile(c.name, kOpenReadWrite, 0, kActionCreate, h, taken), c.opened ? c.opened : c.made);
    EXPECT_EQ(LongRenameFile("C:\\keep.txt", c.name), c.renamed);
    EXPECT_EQ(DosError(), c.renamed);
  }
  std::set<std::string> expected{"keep.txt", "sub"};
  EXPECT_EQ(HostNames(pc.Host('C')), expected);
  EXPECT_TRUE(HostNames(pc.HostPath('C', "sub")).empty());
}

// A program that never calls the long services sees the drive as before:
// the 8.3 services cut and refuse host names as DOS does.
TEST(LongLookUp, TheShortServicesStillCutAndRefuseLongNames) {
  DosDrives pc;
  pc.Write('C', "LongFileName.txt", "long");
  pc.MakeDir('C', "My Documents");
  uint16_t h = 0;
  EXPECT_EQ(OpenFile("C:\\LONGFILENAME.TXT", kOpenRead, h), kFileNotFound);  // LONGFILE.TXT
  EXPECT_EQ(OpenFile("C:\\My Documents\\x", kOpenRead, h), kPathNotFound);
  EXPECT_EQ(CreateFile("C:\\New File.txt", 0, h), kPathNotFound);
  EXPECT_EQ(MakeDir("C:\\Documentation"), 0);
  EXPECT_EQ(RenameFile(ShortNames("C:\\")["LongFileName.txt"].insert(0, "C:\\"), "C:\\Renamed File.txt"),
            kAccessDenied);
  EXPECT_EQ(ChangeDir("C:\\My Documents"), kPathNotFound);
  std::set<std::string> expected{"LongFileName.txt", "My Documents", "document"};
  EXPECT_EQ(HostNames(pc.Host('C')), expected);
  // The 8.3 search shows 8.3 names only, upper case.
  for (const auto& [host, shown] : ShortNames("C:\\"))
    EXPECT_TRUE(dos::IsValid83(shown) && internal::UpperAscii(shown) == shown) << host << " shows " << shown;
}

}  // namespace
}  // namespace pc
