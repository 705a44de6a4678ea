// The three archivers run on a PC of their own: round trips, archives made
// by the host's tools, damaged archives, and their command lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "programs/archivers/archivers_fixture_test.h"

namespace pc::archivers {
namespace {

// Runs PKZIP, PKUNZIP and LHARC through their command lines and judges them by exit codes and by
// the files they leave on the host. Write, Read and Host reach the same tree that the programs see
// as drive C:, so Write("a.txt") makes C:\A.TXT. Most tests are chains in which a command works on
// the archive or the folder an earlier step left, so the steps cannot be reordered freely. Where a
// tool of the host reads or makes the archive, the format is checked against something other than
// our own code.
TEST_F(Archivers, ZipRoundTripKeepsBytesDatesAttributesAndDirectories) {
  MakeTree();
  EXPECT_EQ(RunPkzip({"-a", "-r", "-p", "C:\\OUT.ZIP", "C:\\SRC\\*.*"}), 0);
  EXPECT_EQ(RunPkunzip({"-t", "C:\\OUT.ZIP"}), 0);
  // This has to run before the folder is made on the host: the same command gives 0 as soon as
  // C:\NEW is there.
  ASSERT_EQ(RunPkunzip({"-d", "C:\\OUT.ZIP", "C:\\NEW\\"}), 9) << "the target must exist";
  fs::create_directories(Host("new"));
  EXPECT_EQ(RunPkunzip({"-d", "C:\\OUT.ZIP", "C:\\NEW\\"}), 0);
  ExpectSameTree("new");
  // The host's unzip reads what PKZIP wrote.
  EXPECT_EQ(std::system(("unzip -tqq " + Host("out.zip")).c_str()), 0);
}

TEST_F(Archivers, LzhRoundTripIsReadByTheHostsLhasaToo) {
  MakeTree();
  EXPECT_EQ(RunLharc({"a", "/r", "/x", "C:\\OUT.LZH", "C:\\SRC\\*.*"}), 0);
  // Named without its extension, so LHARC has to find OUT.LZH by itself.
  EXPECT_EQ(RunLharc({"t", "C:\\OUT"}), 0);
  fs::create_directories(Host("new"));
  EXPECT_EQ(RunLharc({"x", "C:\\OUT.LZH", "C:\\NEW\\"}), 0);
  ExpectSameTree("new");
  fs::create_directories(Host("host"));
  // lhasa unpacks into the current directory, hence the cd. The comparisons below mean nothing
  // unless it succeeded, so a failure ends the test here.
  ASSERT_EQ(std::system(("cd " + Host("host") + " && lhasa xq " + Host("out.lzh") + " >/dev/null").c_str()), 0);
  EXPECT_EQ(Read("host/sub/deep.txt"), "deep\n");
  EXPECT_EQ(Read("host/random.bin"), Read("src/random.bin"));
  EXPECT_EQ(Read("host/text.txt"), Read("src/text.txt"));
  // The text is packed; the random bytes are stored as they are.
  EXPECT_LT(fs::file_size(Host("out.lzh")), fs::file_size(Host("src/random.bin")) + 30000);
}

TEST_F(Archivers, ZipOfTheHostsZipIsListedAndExtracted) {
  MakeTree();
  // Zipped from inside the folder, so the members are named "sub/deep.txt" with no "src/" in
  // front.
  ASSERT_EQ(std::system(("cd " + Host("src") + " && zip -qr " + Host("made.zip") + " .").c_str()), 0);
  EXPECT_EQ(RunPkunzip({"-v", "C:\\MADE.ZIP"}), 0);
  fs::create_directories(Host("new"));
  // Both short forms at once: the archive without its extension and the target without its closing
  // backslash.
  EXPECT_EQ(RunPkunzip({"-d", "C:\\MADE", "C:\\NEW"}), 0);
  EXPECT_EQ(Read("new/sub/deep.txt"), "deep\n");
  EXPECT_EQ(Read("new/random.bin"), Read("src/random.bin"));
}

TEST_F(Archivers, NothingIsOverwrittenWithoutTheSwitch) {
  Write("a.txt", "new");
  EXPECT_EQ(RunPkzip({"C:\\A.ZIP", "C:\\A.TXT"}), 0);
  EXPECT_EQ(RunLharc({"a", "C:\\A.LZH", "C:\\A.TXT"}), 0);
  Write("out/a.txt", "old");
  // The file in the way makes both programs return 1, and its old bytes have to survive.
  EXPECT_EQ(RunPkunzip({"C:\\A.ZIP", "C:\\OUT\\"}), 1);
  EXPECT_EQ(RunLharc({"e", "C:\\A.LZH", "C:\\OUT\\"}), 1);
  EXPECT_EQ(Read("out/a.txt"), "old");
  EXPECT_EQ(RunPkunzip({"-o", "C:\\A.ZIP", "C:\\OUT\\"}), 0);
  EXPECT_EQ(Read("out/a.txt"), "new");
  // PKUNZIP has just put "new" there. Without the old text back in place, LHARC would pass the
  // next check even if it wrote nothing.
  Write("out/a.txt", "old");
  EXPECT_EQ(RunLharc({"e", "/o", "C:\\A.LZH", "C:\\OUT\\"}), 0);
  EXPECT_EQ(Read("out/a.txt"), "new");
}

TEST_F(Archivers, AddReplaceAndDeleteMembers) {
  Write("a.txt", "one");
  Write("b.txt", "two");
  EXPECT_EQ(RunPkzip({"-a", "C:\\X.ZIP", "C:\\*.TXT"}), 0);
  EXPECT_EQ(RunLharc({"a", "C:\\X.LZH", "C:\\*.TXT"}), 0);
  // The new text has another length, 11 bytes for 3, so a member that kept its old size or data
  // would show.
  Write("a.txt", "one, longer");
  EXPECT_EQ(RunPkzip({"-a", "C:\\X.ZIP", "C:\\A.TXT"}), 0);
  EXPECT_EQ(RunLharc({"a", "C:\\X.LZH", "C:\\A.TXT"}), 0);
  EXPECT_EQ(RunPkzip({"-d", "C:\\X.ZIP", "B.TXT"}), 0);
  EXPECT_EQ(RunLharc({"d", "C:\\X.LZH", "B.TXT"}), 0);
  EXPECT_EQ(RunPkzip({"-d", "C:\\X.ZIP", "NONE.TXT"}), 12);
  fs::remove(Host("a.txt"));
  fs::remove(Host("b.txt"));
  // One target for each archiver: in a shared one the second would find a.txt already there and
  // refuse to overwrite it.
  fs::create_directories(Host("z"));
  fs::create_directories(Host("l"));
  EXPECT_EQ(RunPkunzip({"C:\\X.ZIP", "C:\\Z\\"}), 0);
  EXPECT_EQ(RunLharc({"e", "C:\\X.LZH", "C:\\L\\"}), 0);
  for (const char* d : {"z", "l"}) {
    EXPECT_EQ(Read(std::string(d) + "/a.txt"), "one, longer") << d;
    EXPECT_FALSE(fs::exists(Host(std::string(d) + "/b.txt"))) << d;
  }
}

TEST_F(Archivers, DamagedArchivesSayWhatIsWrongAndWriteNothingOutsideTheTarget) {
  fs::create_directories(Host("out"));
  std::string payload(5000, 'p');
  // ZIP fixtures.
  MakeZip(Host("escape.zip"), {{"../../X.TXT", "x"}, {"C:\\Y.TXT", "y"}, {"/abs.txt", "z"}, {"ok.txt", "fine"}});
  MakeZip(Host("crc.zip"), {{"data.txt", payload}});
  {
    std::string bytes = Read("crc.zip");
    // The search works only because the payload lies unpacked in this archive. The lengths stay
    // right, so the CRC alone can give the change away.
    bytes[bytes.find("pppp") + 100] = 'q';  // the data, not its CRC
    Write("crc.zip", bytes);
  }
  MakeZip(Host("whole.zip"), {{"data.txt", payload}}, false);
  // The central directory stands at the end of a ZIP, so the half that is kept has lost its
  // closing record.
  Write("cut.zip", Read("whole.zip").substr(0, Read("whole.zip").size() / 2));
  Write("empty.zip", "");
  Write("notzip.zip", "this is no archive at all");
  MakeZip(Host("big.zip"), {{"big.txt", "abc"}});
  {
    std::string bytes = Read("big.zip");
    // The length of the member, in the local header and in the central
    // directory, says just under 4 GB.
    for (size_t at = 0; (at = bytes.find("PK", at)) != std::string::npos; at += 2) {
      // The bytes are little-endian: 0xFFFFFFFE, or 4,294,967,294. One more would be 0xFFFFFFFF,
      // which in a ZIP sends the reader to a ZIP64 field for the real length.
      if (bytes.compare(at, 4, "PK\x03\x04") == 0) bytes.replace(at + 22, 4, "\xfe\xff\xff\xff");
      if (bytes.compare(at, 4, "PK\x01\x02") == 0) bytes.replace(at + 24, 4, "\xfe\xff\xff\xff");
    }
    Write("big.zip", bytes);
  }
  MakeZip(Host("ctrl.zip"), {{std::string("\x01\x02\x1b[2J.txt"), "c"}});
  // LZH fixtures.
  auto lzh = [&](std::string_view rel, std::vector<std::vector<uint8_t>> members, bool end = true) {
    std::vector<uint8_t> all;
    for (auto& m : members) all.insert(all.end(), m.begin(), m.end());
    // A zero where the next header would begin ends an LZH archive; cut.lzh goes without it, so
    // that it simply stops inside its member.
    if (end) all.push_back(0);
    WriteBytes(rel, all);
  };
  lzh("escape.lzh", {LzhStored("..\\..\\X.TXT", "x", 1), LzhStored("C:\\Y.TXT", "y", 1), LzhStored("OK.TXT", "ok", 2)});
  lzh("crc.lzh", {LzhStored("DATA.TXT", payload, uint32_t(payload.size()), true)});
  {
    std::vector<uint8_t> m = LzhStored("DATA.TXT", payload, uint32_t(payload.size()));
    m.resize(m.size() / 2);
    lzh("cut.lzh", {m}, false);
  }
  // The third argument is the length given for the member. Elsewhere it equals the size of the
  // data; here it claims 4,294,967,294 bytes for three.
  lzh("big.lzh", {LzhStored("BIG.TXT", "abc", 0xFFFFFFFE)});
  lzh("ctrl.lzh", {LzhStored(std::string("\x01\x02\x1b[2J.TXT"), "c", 1)});

  // The two programs number their results differently: damage is 3 from PKUNZIP and 2 from LHARC,
  // a missing archive 9 and 2. Code 1 means that some members were refused while the good ones
  // were still written. An empty list also demands that a failed member leaves no partial file
  // behind.
  struct Case {
    const char* archive;
    int code;                          // the exit code
    std::vector<std::string> written;  // what appears in C:\OUT
  } cases[] = {
      {"ESCAPE.ZIP", 1, {"ok.txt", "abs.txt"}},  // a leading "/" is dropped
      {"CRC.ZIP", 3, {}},
      {"CUT.ZIP", 3, {}},
      {"EMPTY.ZIP", 3, {}},
      {"NOTZIP.ZIP", 3, {}},
      {"BIG.ZIP", 3, {}},
      {"CTRL.ZIP", 0, {"\x01\x02\x1b[2J.txt"}},  // the host holds control bytes: as stored
      {"MISSING.ZIP", 9, {}},
      {"ESCAPE.LZH", 1, {"ok.txt"}},
      {"CRC.LZH", 2, {}},
      {"CUT.LZH", 2, {}},
      {"BIG.LZH", 2, {}},
      {"CTRL.LZH", 0, {"\x01\x02\x1b[2j.txt"}},  // in capitals from MS-DOS: lower case, as lhasa has it
      {"MISSING.LZH", 2, {}},
  };
  // Taken after the last fixture is made. Each case may add only its own names to this set, so a
  // stray file elsewhere on the drive fails the test just as a missing one does.
  std::set<std::string> before = Files();
  for (const Case& c : cases) {
    std::string name = c.archive;
    bool isZip = name.ends_with("ZIP");
    std::vector<std::string> args;
    int code = isZip ? RunPkunzip({"-d", "C:\\" + name, "C:\\OUT\\"}) : RunLharc({"x", "C:\\" + name, "C:\\OUT\\"});
    EXPECT_EQ(code, c.code) << name;
    std::set<std::string> after = Files(), expected = before;
    for (const std::string& w : c.written) expected.insert("out/" + w);
    EXPECT_EQ(after, expected) << name;
    // The next case has to start from the same set again; ESCAPE.LZH would otherwise meet the
    // ok.txt of ESCAPE.ZIP.
    for (const std::string& w : c.written) fs::remove(Host("out/" + w));
  }
}

TEST_F(Archivers, AHundredThousandMembersAreListedAndExtracted) {
  std::vector<std::pair<std::string, std::string>> members;
  // 100 folders of 1,000 empty files, from d0/f0 to d99/f999 (i = 99999). The count is beyond
  // 65,535, the most that the 16-bit field in a ZIP's end record can hold.
  for (int i = 0; i < 100000; ++i)
    members.push_back({"d" + std::to_string(i / 1000) + "/f" + std::to_string(i % 1000), ""});
  MakeZip(Host("many.zip"), members);
  EXPECT_EQ(RunPkunzip({"-t", "C:\\MANY.ZIP"}), 0);
  fs::create_directories(Host("out"));
  // The pattern has no folder and is in capitals, yet it has to pick f999 out of every folder.
  EXPECT_EQ(RunPkunzip({"-d", "C:\\MANY.ZIP", "C:\\OUT\\", "F999"}), 0);
  EXPECT_TRUE(fs::exists(Host("out/d99/f999")));
  // The iterator counts folders too: 100 of them with one file in each make 200.
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(Host("out")), {}), 100 + 100 * 1);
}

TEST_F(Archivers, HiddenFilesArePackedOnlyWhenAsked) {
  // A host name that starts with a dot is a hidden file of the PC.
  Write("h/.profile", "hidden");
  // The space and the capitals have to come back unchanged from both archive formats.
  Write("h/Seen File.txt", "seen");
  ASSERT_EQ(RunPkzip({"C:\\PLAIN.ZIP", "C:\\H\\*.*"}), 0);
  ASSERT_EQ(RunPkzip({"-whs", "C:\\ALL.ZIP", "C:\\H\\*.*"}), 0);
  ASSERT_EQ(RunLharc({"a", "C:\\PLAIN.LZH", "C:\\H\\*.*"}), 0);
  ASSERT_EQ(RunLharc({"a", "/a", "C:\\ALL.LZH", "C:\\H\\*.*"}), 0);
  struct Case {
    const char* archive;
    std::set<std::string> unpacked;
  } cases[] = {
      {"PLAIN.ZIP", {"Seen File.txt"}},
      {"ALL.ZIP", {".profile", "Seen File.txt"}},
      {"PLAIN.LZH", {"Seen File.txt"}},
      {"ALL.LZH", {".profile", "Seen File.txt"}},
  };
  for (const Case& c : cases) {
    // The whole content of the folder is compared, and a "Seen File.txt" left by the case before
    // would also be in the way of this one.
    fs::remove_all(Host("out"));
    fs::create_directories(Host("out"));
    const std::string archive = std::string("C:\\") + c.archive;
    ASSERT_EQ(archive.ends_with("ZIP") ? RunPkunzip({archive, "C:\\OUT\\"}) : RunLharc({"x", archive, "C:\\OUT\\"}), 0)
        << c.archive;
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(Host("out"))) names.insert(e.path().filename().string());
    EXPECT_EQ(names, c.unpacked) << c.archive;
  }
}

TEST_F(Archivers, CommandLines) {
  Write("a.txt", "a");
  struct Case {
    std::vector<std::string> args;
    int zip;  // PKZIP's exit code
  } zipCases[] = {
      {{}, 16},
      {{"-q", "C:\\A.ZIP"}, 16},
      {{"-e9", "C:\\A.ZIP"}, 16},
      {{"C:\\A.ZIP", "C:\\NONE\\*.*"}, 12},
      {{"C:\\A.ZIP", "C:\\*.XYZ"}, 12},
      {{"-v", "C:\\NONE.ZIP"}, 9},
      {{"-f", "C:\\NONE.ZIP", "C:\\A.TXT"}, 9},
      {{"-a", "-e0", "C:\\STORED", "C:\\A.TXT"}, 0},  // the extension is added
      {{"/A", "/EX", "C:\\B.ZIP", "C:\\"}, 0},        // a directory names its files; either switch character
  };
  // The cases run in table order on one drive, and what they make is used further down: STORED.ZIP
  // by the PKUNZIP checks, B.ZIP by the last PKZIP run.
  for (const Case& c : zipCases) EXPECT_EQ(RunPkzip(c.args), c.zip) << ::testing::PrintToString(c.args);
  EXPECT_TRUE(fs::exists(Host("stored.zip")));
  EXPECT_EQ(RunPkunzip({}), 16);
  EXPECT_EQ(RunPkunzip({"-z", "C:\\STORED.ZIP"}), 16);
  EXPECT_EQ(RunPkunzip({"C:\\STORED.ZIP", "C:\\NOWHERE\\"}), 9);
  // A pattern that matches no member is 11 from PKUNZIP, while PKZIP above answers 12 when it
  // finds no file to pack.
  EXPECT_EQ(RunPkunzip({"-t", "C:\\STORED.ZIP", "NONE.*"}), 11);
  EXPECT_EQ(RunLharc({}), 1);
  EXPECT_EQ(RunLharc({"q", "C:\\A.LZH"}), 1);
  // This makes the A.LZH that the LHARC commands below list, extract and add to.
  EXPECT_EQ(RunLharc({"a", "C:\\A"}), 0) << "the current directory's files";
  EXPECT_EQ(RunLharc({"l", "C:\\A.LZH"}), 0);
  EXPECT_EQ(RunLharc({"x", "C:\\A.LZH", "C:\\NOWHERE\\"}), 1);
  // The archive is never added to itself.
  EXPECT_EQ(RunLharc({"a", "C:\\A.LZH", "C:\\*.*"}), 0);
  // B.ZIP exists by now and matches *.* itself.
  EXPECT_EQ(RunPkzip({"C:\\B.ZIP", "C:\\*.*"}), 0);
  fs::create_directories(Host("out"));
  EXPECT_EQ(RunLharc({"e", "C:\\A.LZH", "C:\\OUT\\"}), 0);
  EXPECT_FALSE(fs::exists(Host("out/a.lzh")));
}

}  // namespace
}  // namespace pc::archivers
