// What becomes of each member when PKUNZIP and LHARC unpack: a file of its
// name that is there, members whose DOS names collide or that share one
// name, members that cannot come out, a drive's root as the target, the
// files put in place, and the count of what did not arrive.
#include "programs/archivers/unpack.h"
#include "pc/dos/long_names.h"
#include "programs/archivers/archivers_fixture_test.h"
#include "programs/archivers/testing/lzh_fixture.h"

namespace pc::archivers {
namespace {

using fixture::LzhArchiveBytes;
using fixture::LzhEntry;

// Every entry below the folder `dir`, relative, with "/" after directories.
std::set<std::string> Tree(const std::string& dir) {
  std::set<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir))
    out.insert(fs::relative(e.path(), dir).string() + (e.is_directory() ? "/" : ""));
  return out;
}

// Two members of one name when only the names are kept (PKUNZIP -j,
// LHARC e), and one of their own.
const std::vector<std::pair<std::string, std::string>> kColliding = {
    {"one/Same Name.txt", "one"}, {"two/Same Name.txt", "two"}, {"ok.txt", "ok"}};

TEST_F(Archivers, MembersOfOneNameAreAskedAboutAndWhatDidNotArriveIsCounted) {
  MakeZip(Host("coll.zip"), kColliding);
  std::vector<LzhEntry> lzh;
  for (auto& [name, data] : kColliding) lzh.push_back({.name = name, .data = data, .level = 2, .os = 'U'});
  WriteBytes("coll.lzh", LzhArchiveBytes(lzh));
  struct Case {
    const char* what;
    std::string zipSwitch, lzhSwitch;
    std::string keys;     // typed when asked
    std::string arrives;  // what "Same Name.txt" holds
    std::string summary;  // the closing line's end
  } cases[] = {
      {"no answer (the input has ended)", "", "", "", "one",
       "1 of 3 members not unpacked: 1 skipped (a file of their name stays)"},
      {"no", "", "", "n", "one", "1 of 3 members not unpacked: 1 skipped (a file of their name stays)"},
      {"yes", "", "", "y", "two", "1 of 3 members not unpacked: 1 replaced by a later member of the same name"},
      {"the overwrite switch", "-o", "/o", "", "two",
       "1 of 3 members not unpacked: 1 replaced by a later member of the same name"},
  };
  for (const Case& c : cases) {
    for (bool zip : {true, false}) {
      fs::remove_all(Host("out"));
      fs::create_directories(Host("out"));
      if (!c.keys.empty()) pc_.Type(c.keys);
      size_t from = Mark();
      std::vector<std::string> args = zip ? std::vector<std::string>{"-j", "C:\\COLL.ZIP", "C:\\OUT\\"}
                                          : std::vector<std::string>{"e", "C:\\COLL.LZH", "C:\\OUT\\"};
      const std::string& sw = zip ? c.zipSwitch : c.lzhSwitch;
      if (!sw.empty()) args.insert(args.begin() + 1, sw);
      int code = zip ? RunPkunzip(args) : RunLharc(args);
      const std::string what = std::string(c.what) + (zip ? " (PKUNZIP)" : " (LHARC)");
      EXPECT_EQ(code, 1) << what << ": a member did not arrive";
      EXPECT_EQ(Read("out/Same Name.txt"), c.arrives) << what;
      EXPECT_EQ(Read("out/ok.txt"), "ok") << what;
      EXPECT_EQ(Tree(Host("out")), (std::set<std::string>{"Same Name.txt", "ok.txt"})) << what;
      std::string out = Printed(from);
      EXPECT_NE(out.find(c.summary), std::string::npos) << what << "\n" << out;
      if (sw.empty()) {
        EXPECT_NE(out.find("Same Name.txt was unpacked from \"one/Same Name.txt\" just now.\n  Replace it with "
                           "\"two/Same Name.txt\"?"),
                  std::string::npos)
            << what << "\n"
            << out;
      }
    }
  }
}

TEST_F(Archivers, MembersWhoseNamesDifferInCaseOrShareAnAliasAllArrive) {
  // Names whose 8.3 forms are one, names of one spelling in two cases, a
  // directory in two cases: on the host, each is a file of its own.
  const std::vector<std::pair<std::string, std::string>> members = {
      {"Long name one.txt", "1"}, {"Long name two.txt", "2"}, {"Makefile", "3"},
      {"makefile", "4"},          {"Docs/a.txt", "5"},        {"docs/a.txt", "6"},
      {"README.TXT", "7"},        {"notes.txt", "8"},         {"empty.txt", ""}};
  MakeZip(Host("case.zip"), members);
  std::vector<LzhEntry> lzh;
  for (auto& [name, data] : members) lzh.push_back({.name = name, .data = data, .level = 2, .os = 'U'});
  WriteBytes("case.lzh", LzhArchiveBytes(lzh));
  // Files of the host there already, in another case than a member (an
  // 8.3 name in lower case is made through the 8.3 services, which see the
  // one in capitals under it: it is made beside it all the same).
  for (bool zip : {true, false}) {
    fs::remove_all(Host("out"));
    Write("out/readme.txt", "the user's own");
    Write("out/NOTES.TXT", "the user's notes");
    Write("out/EMPTY.TXT", "not empty");
    size_t from = Mark();
    EXPECT_EQ(zip ? RunPkunzip({"C:\\CASE.ZIP", "C:\\OUT\\"}) : RunLharc({"x", "C:\\CASE.LZH", "C:\\OUT\\"}), 0)
        << Printed(from);
    EXPECT_EQ(Tree(Host("out")),
              (std::set<std::string>{"Docs/", "Docs/a.txt", "EMPTY.TXT", "Long name one.txt", "Long name two.txt",
                                     "Makefile", "NOTES.TXT", "README.TXT", "docs/", "docs/a.txt", "empty.txt",
                                     "makefile", "notes.txt", "readme.txt"}))
        << (zip ? "PKUNZIP" : "LHARC");
    for (auto& [name, data] : members) EXPECT_EQ(Read("out/" + name), data) << name;
    EXPECT_EQ(Read("out/readme.txt"), "the user's own");
    EXPECT_EQ(Read("out/NOTES.TXT"), "the user's notes");
    EXPECT_EQ(Read("out/EMPTY.TXT"), "not empty");
  }
}

TEST_F(Archivers, AFileGoesToItsOwnDirectoryWhenAnotherOfItsLettersIsMadeMeanwhile) {
  // Docs shows as DOCS until a directory DOCS is made beside it, which
  // takes that 8.3 name: the next file of Docs still goes to Docs.
  MakeZip(Host("dirs.zip"), {{"Docs/a.txt", "a"}, {"DOCS/", ""}, {"Docs/c.txt", "c"}, {"DOCS/d.txt", "d"}});
  std::vector<LzhEntry> lzh = {{.name = "Docs/a.txt", .data = "a", .level = 2, .os = 'U'},
                               {.name = "DOCS/", .data = "", .level = 2, .os = 'U'},
                               {.name = "Docs/c.txt", .data = "c", .level = 2, .os = 'U'},
                               {.name = "DOCS/d.txt", .data = "d", .level = 2, .os = 'U'}};
  WriteBytes("dirs.lzh", LzhArchiveBytes(lzh));
  for (bool zip : {true, false}) {
    fs::remove_all(Host("out"));
    fs::create_directories(Host("out"));
    EXPECT_EQ(zip ? RunPkunzip({"C:\\DIRS.ZIP", "C:\\OUT\\"}) : RunLharc({"x", "C:\\DIRS.LZH", "C:\\OUT\\"}), 0);
    EXPECT_EQ(Tree(Host("out")), (std::set<std::string>{"DOCS/", "DOCS/d.txt", "Docs/", "Docs/a.txt", "Docs/c.txt"}))
        << (zip ? "PKUNZIP" : "LHARC");
  }
}

TEST(ArchiversWithoutLongNames, MembersGetEightThreeNamesAndTheirCollisionsAreAsked) {
  // A PC without the long-name services: the unpacking makes 8.3 names, and
  // two members of one 8.3 name are one file, asked about.
  testkit::TestPc pc;
  pc.MakeHostDir('C', "out");
  struct Data {
    std::string text;
  };
  auto write = [](void* context, uint16_t handle, std::string& error) {
    const std::string& text = static_cast<Data*>(context)->text;
    return WriteAll(handle, text.data(), text.size(), error);
  };
  Unpacker unpacker({.program = "TEST", .target = "C:\\OUT\\", .rules = NameRules::Dos, .overwrite = true});
  Data one{"one"}, two{"two"}, deep{"deep"};
  unpacker.File("Long name one.txt", 0x5A2E6B20, FileAttr::kArchive, "Extracting:", write, &one);
  unpacker.File("Long name two.txt", 0x5A2E6B20, FileAttr::kArchive, "Extracting:", write, &two);
  unpacker.File("Docs/Deeper/x.txt", 0x5A2E6B20, FileAttr::kArchive, "Extracting:", write, &deep);
  EXPECT_EQ(unpacker.Finish(), 1) << "one member replaced by a later one";
  EXPECT_EQ(Tree(pc.HostPath('C', "out")),
            (std::set<std::string>{"docs/", "docs/deeper/", "docs/deeper/x.txt", "long_nam.txt"}));
  EXPECT_EQ(pc.ReadHostFile('C', "out/long_nam.txt"), "two");
}

// A ZIP whose two members have one name, as some tools write it.
void MakeTwinZip(const std::string& path) {
  MakeZip(path, {{"f.txt", "first"}, {"g.txt", "later"}});
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  for (size_t at = 0; (at = bytes.find("g.txt", at)) != std::string::npos;) bytes.replace(at, 5, "f.txt");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(Archivers, TwoMembersOfOneNameAreTwoMembersAndTheLaterWinsWhenAllowed) {
  MakeTwinZip(Host("twin.zip"));
  ASSERT_EQ(std::system(("unzip -qqo " + Host("twin.zip") + " -d " + Host("host")).c_str()), 0);
  ASSERT_EQ(Read("host/f.txt"), "later") << "the host's unzip takes both";
  struct Case {
    std::vector<std::string> args;
    std::string keys;
    int code;
    std::string arrives;
  } cases[] = {
      {{"-o", "C:\\TWIN.ZIP", "C:\\OUT\\"}, "", 0, "later"},
      {{"C:\\TWIN.ZIP", "C:\\OUT\\"}, "y", 0, "later"},
      {{"C:\\TWIN.ZIP", "C:\\OUT\\"}, "", 1, "first"},
  };
  for (const Case& c : cases) {
    fs::remove_all(Host("out"));
    fs::create_directories(Host("out"));
    if (!c.keys.empty()) pc_.Type(c.keys);
    size_t from = Mark();
    EXPECT_EQ(RunPkunzip(c.args), c.code) << ::testing::PrintToString(c.args);
    EXPECT_EQ(Read("out/f.txt"), c.arrives) << ::testing::PrintToString(c.args);
    EXPECT_EQ(RunPkunzip({"-t", "C:\\TWIN.ZIP"}), 0);
    EXPECT_EQ(Printed(from).find("already exists"), std::string::npos) << Printed(from);
  }
}

TEST_F(Archivers, MembersThatCannotComeOutAreNamedCountedAndGiveAnExitCode) {
  int err = 0;
  zip_t* za = zip_open(Host("odd.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  auto add = [&](const char* name, const char* data) {
    zip_int64_t i = zip_file_add(za, name, zip_source_buffer(za, data, std::strlen(data), 0), ZIP_FL_ENC_RAW);
    zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_STORE, 0);
    return zip_uint64_t(i);
  };
  add("../up.txt", "up");
  add("con.txt", "device");
  add("C:drive.txt", "drive");
  zip_file_set_external_attributes(za, add("link", "target.txt"), 0, ZIP_OPSYS_UNIX, 0120777u << 16);
  add("/abs.txt", "absolute");
  add("sub/ok.txt", "ok");
  // Long names the host holds; one name longer than it takes, and a path
  // longer than the long-name services take.
  const std::string longest(250, 'n'), tooLong(256, 'n');  // C:\\OUT\\ and 250 bytes: as long as a path may be
  add(longest.c_str(), "250 bytes");
  add(tooLong.c_str(), "256 bytes");
  std::string far;
  for (int i = 0; i < 5; ++i) far += std::string(50, char('a' + i)) + "/";
  add((far + "far.txt").c_str(), "far");
  ASSERT_EQ(zip_close(za), 0);
  fs::create_directories(Host("out"));
  size_t from = Mark();
  EXPECT_EQ(RunPkunzip({"C:\\ODD.ZIP", "C:\\OUT\\"}), 1);
  EXPECT_EQ(Tree(Host("out")), (std::set<std::string>{"abs.txt", "sub/", "sub/ok.txt", longest}));
  const std::string out = Printed(from);
  for (const std::string& line : std::vector<std::string>{
           "PKUNZIP: skipping ../up.txt: leaves the target directory",
           "PKUNZIP: skipping con.txt: is the name of a DOS device", "PKUNZIP: skipping C:drive.txt: names a drive",
           "PKUNZIP: skipping link: a symbolic link, which DOS cannot make",
           "PKUNZIP: skipping " + tooLong + ": a name in it is longer than the host takes (255 bytes)",
           "PKUNZIP: skipping " + far + "far.txt: its path is longer than the long-name services take (260 bytes)",
           std::string("PKUNZIP: 6 of 9 members not unpacked: 6 refused")})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  EXPECT_FALSE(fs::exists(Host("up.txt")));
}

TEST_F(Archivers, ZipNamesOfEveryEncodingAndNamesNoHostCanHold) {
  // Written byte by byte: names and flags libzip does not write. It reads a
  // NUL byte as a blank, and refuses an archive whose name is flagged UTF-8
  // and is not: the central directory says what was there.
  Write("names.zip", RawZip({
                         {.name = std::string("nul\0tail.txt", 12), .data = "nul"},
                         {.name = "bad\xff\xfe.txt", .data = "bad", .flags = 0x800, .madeBy = 3},
                         {.name = "caf\x82 dos.txt", .data = "dos"},
                         {.name = "caf\xc3\xa9 flagged.txt", .data = "flagged", .flags = 0x800},
                         {.name = "caf\xc3\xa9 unix.txt", .data = "unix", .madeBy = 3},
                         {.name = "ok.txt", .data = "ok"},
                     }));
  fs::create_directories(Host("out"));
  size_t from = Mark();
  EXPECT_EQ(RunPkunzip({"C:\\NAMES.ZIP", "C:\\OUT\\"}), 1);
  const std::string out = Printed(from);
  EXPECT_EQ(Tree(Host("out")), (std::set<std::string>{"bad\xff\xfe.txt", "caf\xc3\xa9 dos.txt",
                                                      "caf\xc3\xa9 flagged.txt", "caf\xc3\xa9 unix.txt", "ok.txt"}))
      << out;
  EXPECT_EQ(Read("out/bad\xff\xfe.txt"), "bad");
  EXPECT_EQ(Read("out/caf\xc3\xa9 dos.txt"), "dos");
  EXPECT_NE(out.find("PKUNZIP: skipping nul tail.txt: its name holds a NUL byte, which no host name can"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("PKUNZIP: 1 of 6 members not unpacked: 1 refused"), std::string::npos) << out;
  // The lines show the names in the screen's code page: CP437's e acute,
  // which the host's terminal shows as its own (not the glyphs of the two
  // UTF-8 bytes).
  EXPECT_NE(out.find("  Extracting: caf\xc3\xa9 flagged.txt"), std::string::npos) << out;
  EXPECT_EQ(RunPkunzip({"-t", "C:\\NAMES.ZIP"}), 3) << "the NUL name is named as an error";
}

TEST_F(Archivers, PkunzipSaysExtractingForStoredMembersAndInflatingForDeflated) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "a line that packs\n";
  MakeZip(Host("s.zip"), {{"stored.txt", text}});
  MakeZip(Host("d.zip"), {{"packed.txt", text}}, false);
  fs::create_directories(Host("out"));
  size_t from = Mark();
  EXPECT_EQ(RunPkunzip({"C:\\S.ZIP", "C:\\OUT\\"}), 0);
  EXPECT_EQ(RunPkunzip({"C:\\D.ZIP", "C:\\OUT\\"}), 0);
  const std::string out = Printed(from);
  EXPECT_NE(out.find("  Extracting: stored.txt\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  Inflating: packed.txt\n"), std::string::npos) << out;
}

TEST_F(Archivers, DirectoriesAreMadeAsStoredUnlessNamesOnlyAreAsked) {
  MakeZip(Host("dirs.zip"), {{"empty/", ""}, {"a/x.txt", "x"}, {"b/c/y.txt", "y"}});
  fs::create_directories(Host("out"));
  EXPECT_EQ(RunPkunzip({"C:\\DIRS.ZIP", "C:\\OUT\\"}), 0);
  EXPECT_EQ(Tree(Host("out")), (std::set<std::string>{"empty/", "a/", "a/x.txt", "b/", "b/c/", "b/c/y.txt"}));
  fs::remove_all(Host("out"));
  fs::create_directories(Host("out"));
  EXPECT_EQ(RunPkunzip({"-j", "C:\\DIRS.ZIP", "C:\\OUT\\"}), 0);
  EXPECT_EQ(Tree(Host("out")), (std::set<std::string>{"x.txt", "y.txt"}));
  // A file standing where a member's directory is to be: its name cannot
  // be had.
  fs::remove_all(Host("out"));
  Write("out/a", "a file");
  size_t from = Mark();
  EXPECT_EQ(RunPkunzip({"C:\\DIRS.ZIP", "C:\\OUT\\"}), 1);
  EXPECT_NE(Printed(from).find("skipping a/x.txt: a file a stands where its directory is to be"), std::string::npos)
      << Printed(from);
  EXPECT_EQ(Read("out/a"), "a file");
  EXPECT_EQ(Read("out/b/c/y.txt"), "y");
  // The reverse: a directory standing where a member's file is to be.
  fs::remove_all(Host("out"));
  fs::create_directories(Host("out/b/c/y.txt"));
  from = Mark();
  EXPECT_EQ(RunPkunzip({"C:\\DIRS.ZIP", "C:\\OUT\\"}), 1);
  EXPECT_NE(Printed(from).find("skipping b/c/y.txt: a directory b\\c\\y.txt stands there"), std::string::npos)
      << Printed(from);
  EXPECT_TRUE(fs::is_directory(Host("out/b/c/y.txt")));
  EXPECT_EQ(Read("out/a/x.txt"), "x");
}

TEST_F(Archivers, AReplacedFileKeepsItsHostNameAndNoOtherFileIsTouched) {
  // Everything on the host first, before the PC looks.
  Write("SRC.TXT", "source");
  Write("other.txt", "other");
  MakeZip(Host("ARC.ZIP"), {{"OTHER.TXT", "other"}});
  WriteBytes("ARC.LZH", fixture::LzhArchiveBytes({{.name = "OTHER.TXT", .data = "other"}}));
  Write("arc.zip", "the user's own arc.zip");
  Write("arc.lzh", "the user's own arc.lzh");
  // Over an existing read-only file of the member's name, beside one of
  // its letters in capitals (which the 8.3 view shows as KEEP.TXT): the one
  // of the name is replaced, the other stays.
  Write("src/Keep.txt", "new");
  for (const char* out : {"outz", "outl"}) {
    Write(std::string(out) + "/Keep.txt", "old");
    Write(std::string(out) + "/KEEP.TXT", "capitals");
  }
  ASSERT_EQ(RunPkzip({"C:\\K.ZIP", "C:\\SRC\\*.TXT"}), 0);
  ASSERT_EQ(RunLharc({"a", "C:\\K.LZH", "C:\\SRC\\*.TXT"}), 0);
  for (bool zip : {true, false}) {
    const std::string out = zip ? "outz" : "outl";
    ASSERT_EQ(LongSetFileAttr("C:\\" + out + "\\Keep.txt", FileAttr::kReadOnly | FileAttr::kArchive), 0);
    EXPECT_EQ(zip ? RunPkunzip({"-o", "C:\\K.ZIP", "C:\\OUTZ\\"}) : RunLharc({"e", "/o", "C:\\K.LZH", "C:\\OUTL\\"}),
              0);
    EXPECT_EQ(Tree(Host(out)), (std::set<std::string>{"KEEP.TXT", "Keep.txt"})) << out;
    EXPECT_EQ(Read(out + "/Keep.txt"), "new") << out;
    EXPECT_EQ(Read(out + "/KEEP.TXT"), "capitals") << out;
  }
  // An archive ARC beside an unrelated file of the same name in lower case:
  // the archive is updated, the other file stays as it is.
  EXPECT_EQ(RunPkzip({"-a", "C:\\ARC.ZIP", "C:\\SRC.TXT"}), 0);
  EXPECT_EQ(RunLharc({"a", "C:\\ARC.LZH", "C:\\SRC.TXT"}), 0);
  EXPECT_EQ(Read("arc.zip"), "the user's own arc.zip");
  EXPECT_EQ(Read("arc.lzh"), "the user's own arc.lzh");
  EXPECT_EQ(Tree(pc_.HostDir('C')),
            (std::set<std::string>{"ARC.LZH", "ARC.ZIP", "SRC.TXT", "arc.lzh", "arc.zip", "k.lzh", "k.zip", "other.txt",
                                   "outl/", "outl/KEEP.TXT", "outl/Keep.txt", "outz/", "outz/KEEP.TXT", "outz/Keep.txt",
                                   "src/", "src/Keep.txt"}))
      << "no temporary file is left";
  EXPECT_EQ(std::system(("unzip -qql " + Host("ARC.ZIP") + " | grep -c TXT | grep -qx 2").c_str()), 0);
  fs::create_directories(Host("l"));
  EXPECT_EQ(RunLharc({"e", "C:\\ARC.LZH", "C:\\L\\"}), 0);
  // OTHER.TXT of an MS-DOS archiver in lower case, as lhasa makes it;
  // SRC.TXT, packed by its host name, as it is.
  EXPECT_EQ(Tree(Host("l")), (std::set<std::string>{"SRC.TXT", "other.txt"}));
}

TEST(ArchiversTargets, TheCurrentDirectoriesStayAsTheyWere) {
  // The unpacking works in each member's directory; the drives' current
  // directories are given back at the end, also when the target is on
  // another drive.
  testkit::TestPc pc({.drives = {{.letter = 'C'}, {.letter = 'D'}}});
  pc.MakeHostDir('C', "here");
  pc.MakeHostDir('D', "there");
  pc.WriteHostFile('C', "src/Some File.txt", "some");
  pc.WriteHostFile('C', "src/deep/Other File.txt", "other");
  ASSERT_EQ(RunPkzip({"-r", "-p", "C:\\T.ZIP", "C:\\SRC\\*.*"}), 0);
  ASSERT_EQ(LongChangeDir("C:\\here"), 0);
  ASSERT_EQ(LongChangeDir("D:\\there"), 0);
  for (const char* target : {"C:\\OUT\\", "D:\\OUT\\"}) {
    ASSERT_EQ(LongMakeDir(std::string(target).substr(0, 6)), 0);
    EXPECT_EQ(RunPkunzip({"C:\\T.ZIP", target}), 0) << target;
    std::string c, d;
    ASSERT_EQ(LongGetCurrentDir(3, c), 0);
    ASSERT_EQ(LongGetCurrentDir(4, d), 0);
    EXPECT_EQ(c, "C:\\here") << target;
    EXPECT_EQ(d, "D:\\there") << target;
    const char drive = target[0];
    EXPECT_EQ(pc.ReadHostFile(drive, "OUT/Some File.txt"), "some") << target;
    EXPECT_EQ(pc.ReadHostFile(drive, "OUT/deep/Other File.txt"), "other") << target;
  }
}

TEST(ArchiversTargets, ADrivesRootIsATarget) {
  testkit::TestPc pc({.drives = {{.letter = 'C'}, {.letter = 'D'}}});
  pc.WriteHostFile('C', "a.txt", "alpha");
  ASSERT_EQ(RunPkzip({"C:\\A.ZIP", "C:\\A.TXT"}), 0);
  ASSERT_EQ(RunLharc({"a", "C:\\A.LZH", "C:\\A.TXT"}), 0);
  for (const char* target : {"D:\\", "D:", "D:/"}) {
    EXPECT_EQ(RunPkunzip({"C:\\A.ZIP", target}), 0) << target;
    EXPECT_EQ(pc.ReadHostFile('D', "a.txt"), "alpha") << target;
    fs::remove(pc.HostPath('D', "a.txt"));
    EXPECT_EQ(RunLharc({"x", "C:\\A.LZH", target}), 0) << target;
    EXPECT_EQ(pc.ReadHostFile('D', "a.txt"), "alpha") << target;
    fs::remove(pc.HostPath('D', "a.txt"));
  }
  // The current drive's root.
  pc.MakeHostDir('C', "sub");
  EXPECT_EQ(RunPkunzip({"-o", "C:\\A.ZIP", "\\"}), 0);
  EXPECT_EQ(RunLharc({"x", "/o", "C:\\A.LZH", "\\"}), 0);
  EXPECT_EQ(pc.ReadHostFile('C', "a.txt"), "alpha");
}

TEST_F(Archivers, WhatDeflateWouldEnlargeIsStored) {
  std::mt19937 rng(5);
  auto random = [&](size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = char(rng());
    return s;
  };
  std::string text;
  for (int i = 0; i < 60000; ++i) text += "line " + std::to_string(i) + "\n";
  // The first 64 KB pack a little, the 4 MB after them not at all.
  std::string biased(65536, '\0');
  for (char& c : biased) c = char(rng() % 245);
  Write("random.bin", random(100000));
  Write("text.txt", text);
  Write("empty.txt", "");
  Write("late.bin", random(70000) + text);
  Write("grows.bin", biased + random(4 << 20));
  ASSERT_EQ(RunPkzip({"C:\\P.ZIP", "C:\\*.*"}), 0);
  zip_t* za = zip_open(Host("p.zip").c_str(), ZIP_RDONLY, nullptr);
  ASSERT_NE(za, nullptr);
  struct Case {
    const char* name;
    int method;
  } cases[] = {{"random.bin", ZIP_CM_STORE},
               {"text.txt", ZIP_CM_DEFLATE},
               {"empty.txt", ZIP_CM_STORE},
               {"late.bin", ZIP_CM_DEFLATE},
               {"grows.bin", ZIP_CM_STORE}};
  for (const Case& c : cases) {
    zip_stat_t st;
    ASSERT_EQ(zip_stat(za, c.name, 0, &st), 0) << c.name;
    EXPECT_EQ(st.comp_method, c.method) << c.name;
    EXPECT_LE(st.comp_size, st.size) << c.name;
  }
  zip_discard(za);
  EXPECT_EQ(std::system(("unzip -tqq " + Host("p.zip")).c_str()), 0);
  // LHARC stores them as well.
  ASSERT_EQ(RunLharc({"a", "C:\\P.LZH", "C:\\*.BIN"}), 0);
  fs::create_directories(Host("l"));
  ASSERT_EQ(RunLharc({"e", "C:\\P.LZH", "C:\\L\\"}), 0);
  EXPECT_EQ(Read("l/grows.bin"), Read("grows.bin"));
  EXPECT_LE(fs::file_size(Host("p.lzh")),
            fs::file_size(Host("random.bin")) + fs::file_size(Host("grows.bin")) + fs::file_size(Host("late.bin")) / 2);
}

}  // namespace
}  // namespace pc::archivers
