// What becomes of each member when PKUNZIP and LHARC unpack: a file of its
// name that is there, members whose DOS names collide or that share one
// name, members that cannot come out, a drive's root as the target, the
// files put in place, and the count of what did not arrive.
#include "pc/archivers/archivers_fixture_test.h"
#include "pc/archivers/testing/lzh_fixture.h"

namespace pc::archivers {
namespace {

using fixture::LzhArchiveBytes;
using fixture::LzhEntry;

// Every entry below the folder `dir`, relative, with "/" after directories.
std::set<std::string> Tree(const std::string& dir) {
  // A set, so that one comparison shows missing and unexpected entries alike, in whatever order
  // the host lists them.
  std::set<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir))
    out.insert(fs::relative(e.path(), dir).string() + (e.is_directory() ? "/" : ""));
  return out;
}

// Two members whose 8.3 names are one (LONG_NAM.TXT), and one of their own.
const std::vector<std::pair<std::string, std::string>> kColliding = {
    {"Long name one.txt", "one"}, {"Long name two.txt", "two"}, {"ok.txt", "ok"}};

// Two of the three members end up on the disk in each case, so the exit code is 1 whichever text
// wins. After "y" three were unpacked and one replaced, 3 - 1 = 2; after "n" two were unpacked and
// one kept. Both come to "1 of 3".
TEST_F(Archivers, MembersOfOneDosNameAreAskedAboutAndWhatDidNotArriveIsCounted) {
  MakeZip(Host("coll.zip"), kColliding);
  std::vector<LzhEntry> lzh;
  // The same list goes into both archives, so one table of expectations serves both programs.
  for (auto& [name, data] : kColliding) lzh.push_back({.name = name, .data = data, .level = 2, .os = 'U'});
  WriteBytes("coll.lzh", LzhArchiveBytes(lzh));
  struct Case {
    const char* what;
    std::string zipSwitch, lzhSwitch;
    std::string keys;          // typed when asked
    std::string arrives;       // what LONG_NAM.TXT holds
    std::string summary;       // the closing line's end
  } cases[] = {
      {"no answer (the input has ended)", "", "", "", "one", "1 of 3 members not unpacked: 1 skipped (a file of their name stays)"},
      {"no", "", "", "n", "one", "1 of 3 members not unpacked: 1 skipped (a file of their name stays)"},
      {"yes", "", "", "y", "two", "1 of 3 members not unpacked: 1 replaced by a later member of the same name"},
      {"the overwrite switch", "-o", "/o", "", "two", "1 of 3 members not unpacked: 1 replaced by a later member of the same name"},
  };
  for (const Case& c : cases) {
    for (bool zip : {true, false}) {
      // Starts from an empty directory: a file left by the run before would bring the plain
      // "exists" question instead of the one naming the earlier member.
      fs::remove_all(Host("out"));
      fs::create_directories(Host("out"));
      // With no key typed AskKey falls back to 'S', which keeps the first file.
      if (!c.keys.empty()) pc_.Type(c.keys);
      // Taken before the run, so that Printed(from) holds this run's output and not that of
      // earlier cases.
      size_t from = Mark();
      std::vector<std::string> args = zip ? std::vector<std::string>{"C:\\COLL.ZIP", "C:\\OUT\\"}
                                          : std::vector<std::string>{"x", "C:\\COLL.LZH", "C:\\OUT\\"};
      const std::string& sw = zip ? c.zipSwitch : c.lzhSwitch;
      // PKUNZIP takes the switch in front, LHARC behind its command letter: "x", "/o", archive,
      // target.
      if (!sw.empty()) args.insert(args.begin() + (zip ? 0 : 1), sw);
      int code = zip ? RunPkunzip(args) : RunLharc(args);
      const std::string what = std::string(c.what) + (zip ? " (PKUNZIP)" : " (LHARC)");
      EXPECT_EQ(code, 1) << what << ": a member did not arrive";
      EXPECT_EQ(Read("out/long_nam.txt"), c.arrives) << what;
      EXPECT_EQ(Read("out/ok.txt"), "ok") << what;
      EXPECT_EQ(Tree(Host("out")), (std::set<std::string>{"long_nam.txt", "ok.txt"})) << what;
      std::string out = Printed(from);
      EXPECT_NE(out.find(c.summary), std::string::npos) << what << "\n" << out;
      // With the overwrite switch Decide answers before it builds a question, so there is none to
      // look for.
      if (sw.empty()) {
        EXPECT_NE(out.find("LONG_NAM.TXT was unpacked from \"Long name one.txt\" just now.\n  Replace it with "
                           "\"Long name two.txt\"?"),
                  std::string::npos)
            << what << "\n" << out;
      }
    }
  }
}

// A ZIP whose two members have one name, as some tools write it.
void MakeTwinZip(const std::string& path) {
  // Written under two names and patched afterwards. Both names have five letters, so the offsets
  // and lengths recorded in the archive stay right.
  MakeZip(path, {{"f.txt", "first"}, {"g.txt", "later"}});
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // A ZIP holds each name twice, in the member's own header and in the central directory, and both
  // have to change. The new text does not contain the old, so the search moves on and ends.
  for (size_t at = 0; (at = bytes.find("g.txt", at)) != std::string::npos;) bytes.replace(at, 5, "f.txt");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Unlike members that merely share a DOS name, twins have the same stored name, so replacing one
// by the other is not counted as a loss: 2 unpacked, 0 replaced, exit code 0. With no answer the
// second is kept out, 1 of 2 arrives and the code is 1.
TEST_F(Archivers, TwoMembersOfOneNameAreTwoMembersAndTheLaterWinsWhenAllowed) {
  MakeTwinZip(Host("twin.zip"));
  // The host's unzip, told to overwrite, sets the yardstick for which member comes last.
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
    // Testing reads both twins without writing, so it succeeds whatever stands in OUT.
    EXPECT_EQ(RunPkunzip({"-t", "C:\\TWIN.ZIP"}), 0);
    EXPECT_EQ(Printed(from).find("already exists"), std::string::npos) << Printed(from);
  }
}

// Seven members, of which five are refused for a different reason each and two arrive. Refusals
// alone give exit code 1; 2 is kept for members that failed.
TEST_F(Archivers, MembersThatCannotComeOutAreNamedCountedAndGiveAnExitCode) {
  int err = 0;
  zip_t* za = zip_open(Host("odd.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  auto add = [&](const char* name, const char* data) {
    // The 0 leaves the buffer with the caller. The literals passed in outlive zip_close, which is
    // when libzip reads them.
    zip_int64_t i = zip_file_add(za, name, zip_source_buffer(za, data, std::strlen(data), 0), ZIP_FL_ENC_RAW);
    zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_STORE, 0);
    return zip_uint64_t(i);
  };
  add("../up.txt", "up");
  add("con.txt", "device");
  add("C:drive.txt", "drive");
  // The upper 16 bits of the external attributes carry the Unix mode, here that of a symbolic
  // link; the member's data is the link's target.
  zip_file_set_external_attributes(za, add("link", "target.txt"), 0, ZIP_OPSYS_UNIX, 0120777u << 16);
  // Not refused: the leading slash is dropped and the file lands below the target as abs.txt.
  add("/abs.txt", "absolute");
  add("sub/ok.txt", "ok");
  // Eight directories of eight letters with their separators make 72 characters, past the limit of
  // 64 even without the target. The length is checked before directories are made, so not even the
  // first one appears in the tree.
  add("aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/gggggggg/hhhhhhhh/deep.txt", "deep");
  ASSERT_EQ(zip_close(za), 0);
  fs::create_directories(Host("out"));
  size_t from = Mark();
  EXPECT_EQ(RunPkunzip({"C:\\ODD.ZIP", "C:\\OUT\\"}), 1);
  EXPECT_EQ(Tree(Host("out")), (std::set<std::string>{"abs.txt", "sub/", "sub/ok.txt"}));
  const std::string out = Printed(from);
  for (const char* line : {"PKUNZIP: skipping ../up.txt: leaves the target directory",
                           "PKUNZIP: skipping con.txt: is the name of a DOS device",
                           "PKUNZIP: skipping C:drive.txt: names a drive",
                           "PKUNZIP: skipping link: a symbolic link, which DOS cannot make",
                           "PKUNZIP: skipping aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/gggggggg/hhhhhhhh/"
                           "deep.txt: its directory's path is longer than DOS takes (64 characters)",
                           "PKUNZIP: 5 of 7 members not unpacked: 5 refused"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  // One level above OUT, where the comparison of the tree would not see it.
  EXPECT_FALSE(fs::exists(Host("up.txt")));
}

TEST_F(Archivers, PkunzipSaysExtractingForStoredMembersAndInflatingForDeflated) {
  std::string text;
  // The same 3600 bytes go into both archives, so the verb can differ by the compression method
  // alone.
  for (int i = 0; i < 200; ++i) text += "a line that packs\n";
  MakeZip(Host("s.zip"), {{"stored.txt", text}});
  MakeZip(Host("d.zip"), {{"packed.txt", text}}, false);
  fs::create_directories(Host("out"));
  size_t from = Mark();
  EXPECT_EQ(RunPkunzip({"C:\\S.ZIP", "C:\\OUT\\"}), 0);
  EXPECT_EQ(RunPkunzip({"C:\\D.ZIP", "C:\\OUT\\"}), 0);
  const std::string out = Printed(from);
  EXPECT_NE(out.find("  Extracting: STORED.TXT\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  Inflating: PACKED.TXT\n"), std::string::npos) << out;
}

// The member "empty/" stands for a directory stored by itself; a/ and b/c/ have no member of their
// own and are made on the way to their files.
TEST_F(Archivers, DirectoriesAreMadeAsStoredUnlessNamesOnlyAreAsked) {
  MakeZip(Host("dirs.zip"), {{"empty/", ""}, {"a/x.txt", "x"}, {"b/c/y.txt", "y"}});
  fs::create_directories(Host("out"));
  EXPECT_EQ(RunPkunzip({"C:\\DIRS.ZIP", "C:\\OUT\\"}), 0);
  EXPECT_EQ(Tree(Host("out")), (std::set<std::string>{"empty/", "a/", "a/x.txt", "b/", "b/c/", "b/c/y.txt"}));
  fs::remove_all(Host("out"));
  fs::create_directories(Host("out"));
  // With names only, a directory member is passed over before it is counted, so the two files are
  // all there is and the exit code is 0.
  EXPECT_EQ(RunPkunzip({"-j", "C:\\DIRS.ZIP", "C:\\OUT\\"}), 0);
  EXPECT_EQ(Tree(Host("out")), (std::set<std::string>{"x.txt", "y.txt"}));
  // A file standing where a member's directory is to be: its name cannot
  // be had.
  fs::remove_all(Host("out"));
  Write("out/a", "a file");
  size_t from = Mark();
  // Two of three members arrive, the empty directory and y.txt. One refusal does not stop those
  // that follow.
  EXPECT_EQ(RunPkunzip({"C:\\DIRS.ZIP", "C:\\OUT\\"}), 1);
  EXPECT_NE(Printed(from).find("skipping a/x.txt: a file A stands where its directory is to be"), std::string::npos)
      << Printed(from);
  // The file in the way is neither replaced nor removed.
  EXPECT_EQ(Read("out/a"), "a file");
  EXPECT_EQ(Read("out/b/c/y.txt"), "y");
}

TEST_F(Archivers, AReplacedFileKeepsItsHostNameAndNoOtherFileIsTouched) {
  // Everything on the host first, before the PC looks.
  Write("SRC.TXT", "source");
  Write("other.txt", "other");
  MakeZip(Host("ARC.ZIP"), {{"OTHER.TXT", "other"}});
  WriteBytes("ARC.LZH", fixture::LzhArchiveBytes({{.name = "OTHER.TXT", .data = "other"}}));
  // ARC.ZIP and arc.zip are two files here, which takes a host file system that tells case apart.
  Write("arc.zip", "the user's own arc.zip");
  Write("arc.lzh", "the user's own arc.lzh");
  // Over an existing file: the host name's case stays.
  Write("src/keep.txt", "new");
  // New files get lower case names on the host, so the upper case ones show whether the old entry
  // was reused.
  Write("outz/KEEP.TXT", "old");
  Write("outl/KEEP.TXT", "old");
  ASSERT_EQ(RunPkzip({"C:\\K.ZIP", "C:\\SRC\\KEEP.TXT"}), 0);
  ASSERT_EQ(RunLharc({"a", "C:\\K.LZH", "C:\\SRC\\KEEP.TXT"}), 0);
  for (bool zip : {true, false}) {
    const std::string out = zip ? "outz" : "outl";
    // Read-only, so that replacing has to get past the attribute as well.
    ASSERT_EQ(SetFileAttr("C:\\" + out + "\\KEEP.TXT", FileAttr::kReadOnly | FileAttr::kArchive), 0);
    EXPECT_EQ(zip ? RunPkunzip({"-o", "C:\\K.ZIP", "C:\\OUTZ\\"}) : RunLharc({"e", "/o", "C:\\K.LZH", "C:\\OUTL\\"}),
              0);
    // The whole directory is compared: a keep.txt made beside KEEP.TXT would show as a second
    // entry.
    EXPECT_EQ(Tree(Host(out)), std::set<std::string>{"KEEP.TXT"}) << out;
    EXPECT_EQ(Read(out + "/KEEP.TXT"), "new") << out;
  }
  // An archive ARC beside an unrelated file of the same name in lower case:
  // the archive is updated, the other file stays as it is.
  EXPECT_EQ(RunPkzip({"-a", "C:\\ARC.ZIP", "C:\\SRC.TXT"}), 0);
  EXPECT_EQ(RunLharc({"a", "C:\\ARC.LZH", "C:\\SRC.TXT"}), 0);
  EXPECT_EQ(Read("arc.zip"), "the user's own arc.zip");
  EXPECT_EQ(Read("arc.lzh"), "the user's own arc.lzh");
  // K.ZIP and K.LZH were made by the programs and so are lower case, while the updated ARC files
  // keep the case they had.
  EXPECT_EQ(Tree(pc_.HostDir('C')),
            (std::set<std::string>{"ARC.LZH", "ARC.ZIP", "SRC.TXT", "arc.lzh", "arc.zip", "k.lzh", "k.zip", "other.txt",
                                   "outl/", "outl/KEEP.TXT", "outz/", "outz/KEEP.TXT", "src/", "src/keep.txt"}))
      << "no temporary file is left";
  // Exactly two listed names contain TXT, the member that was there and the added SRC.TXT, so the
  // update went into ARC.ZIP and lost nothing.
  EXPECT_EQ(std::system(("unzip -qql " + Host("ARC.ZIP") + " | grep -c TXT | grep -qx 2").c_str()), 0);
  fs::create_directories(Host("l"));
  // The LZH archive is checked by unpacking it, into a fresh directory so that no question comes
  // up.
  EXPECT_EQ(RunLharc({"e", "C:\\ARC.LZH", "C:\\L\\"}), 0);
  EXPECT_EQ(Tree(Host("l")), (std::set<std::string>{"other.txt", "src.txt"}));
}

// Sets up a PC of its own, since it needs a second drive to unpack to.
TEST(ArchiversTargets, ADrivesRootIsATarget) {
  testkit::TestPc pc({.drives = {{.letter = 'C'}, {.letter = 'D'}}});
  pc.WriteHostFile('C', "a.txt", "alpha");
  ASSERT_EQ(RunPkzip({"C:\\A.ZIP", "C:\\A.TXT"}), 0);
  ASSERT_EQ(RunLharc({"a", "C:\\A.LZH", "C:\\A.TXT"}), 0);
  // Three spellings of one root. Unpacker adds the closing backslash where it is missing, so "D:"
  // works like "D:\".
  for (const char* target : {"D:\\", "D:", "D:/"}) {
    EXPECT_EQ(RunPkunzip({"C:\\A.ZIP", target}), 0) << target;
    EXPECT_EQ(pc.ReadHostFile('D', "a.txt"), "alpha") << target;
    // Removed after each run, or the next one would find the file there, ask about it, and the old
    // text could pass for a new one.
    fs::remove(pc.HostPath('D', "a.txt"));
    EXPECT_EQ(RunLharc({"x", "C:\\A.LZH", target}), 0) << target;
    EXPECT_EQ(pc.ReadHostFile('D', "a.txt"), "alpha") << target;
    fs::remove(pc.HostPath('D', "a.txt"));
  }
  // The current drive's root.
  pc.MakeHostDir('C', "sub");
  // A.TXT itself still stands in this root, so the overwrite switch is needed to get 0 without an
  // answer.
  EXPECT_EQ(RunPkunzip({"-o", "C:\\A.ZIP", "\\"}), 0);
  EXPECT_EQ(RunLharc({"x", "/o", "C:\\A.LZH", "\\"}), 0);
  EXPECT_EQ(pc.ReadHostFile('C', "a.txt"), "alpha");
}

TEST_F(Archivers, WhatDeflateWouldEnlargeIsStored) {
  // A fixed seed gives the same bytes in each run, and with them the same choice of method.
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
  // Using 245 of the 256 byte values saves about 0.06 bit a byte, some 500 bytes in 64 KB. The
  // overhead of deflate on the 4 MB behind it outweighs that.
  for (char& c : biased) c = char(rng() % 245);
  Write("random.bin", random(100000));
  Write("text.txt", text);
  Write("empty.txt", "");
  // The reverse of grows.bin: 70000 random bytes, then about 649000 of text. Judged by its first
  // 64 KB alone it would be stored.
  Write("late.bin", random(70000) + text);
  // Looks worth packing at its start, so it is the one for the second writing in StoreWhatGrew.
  Write("grows.bin", biased + random(4 << 20));
  ASSERT_EQ(RunPkzip({"C:\\P.ZIP", "C:\\*.*"}), 0);
  zip_t* za = zip_open(Host("p.zip").c_str(), ZIP_RDONLY, nullptr);
  ASSERT_NE(za, nullptr);
  struct Case {
    const char* name;
    int method;
  } cases[] = {{"RANDOM.BIN", ZIP_CM_STORE}, {"TEXT.TXT", ZIP_CM_DEFLATE}, {"EMPTY.TXT", ZIP_CM_STORE},
               {"LATE.BIN", ZIP_CM_DEFLATE}, {"GROWS.BIN", ZIP_CM_STORE}};
  for (const Case& c : cases) {
    zip_stat_t st;
    ASSERT_EQ(zip_stat(za, c.name, 0, &st), 0) << c.name;
    EXPECT_EQ(st.comp_method, c.method) << c.name;
    // Equal for a stored member, empty.txt with 0 and 0 included, so it holds for both methods.
    EXPECT_LE(st.comp_size, st.size) << c.name;
  }
  zip_discard(za);
  // The host's unzip checks each member's CRC, so the rewritten members are shown to be whole.
  EXPECT_EQ(std::system(("unzip -tqq " + Host("p.zip")).c_str()), 0);
  // LHARC stores them as well.
  ASSERT_EQ(RunLharc({"a", "C:\\P.LZH", "C:\\*.BIN"}), 0);
  fs::create_directories(Host("l"));
  ASSERT_EQ(RunLharc({"e", "C:\\P.LZH", "C:\\L\\"}), 0);
  EXPECT_EQ(Read("l/grows.bin"), Read("grows.bin"));
  // The bound is 100000 + 4259840 + 359445 bytes. The two incompressible files may take their full
  // size; late.bin has to shrink to less than half, which also leaves room for the headers.
  EXPECT_LE(fs::file_size(Host("p.lzh")), fs::file_size(Host("random.bin")) + fs::file_size(Host("grows.bin")) +
                                              fs::file_size(Host("late.bin")) / 2);
}

}  // namespace
}  // namespace pc::archivers
