// LZH archives of every header level and of other systems' archivers,
// unpacked by LHARC as the host's lhasa unpacks them; the end of an
// archive told from damage; the methods the library decodes.
#include "programs/archivers/lzh_read.h"
#include "programs/archivers/archivers_fixture_test.h"
#include "programs/archivers/members.h"
#include "programs/archivers/testing/lzh_fixture.h"

namespace pc::archivers {
namespace {

using fixture::Ending;
using fixture::LzhArchiveBytes;
using fixture::LzhEntry;

// Every file below `dir` with its bytes, and every directory ("name/").
std::map<std::string, std::string> Contents(const std::string& dir) {
  // Keys are paths relative to `dir`, so trees unpacked under different roots compare equal. The
  // trailing slash keeps an empty directory apart from an empty file of the same name, as both map
  // to "".
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = fs::relative(e.path(), dir).string();
    if (e.is_directory()) {
      out[rel + "/"] = "";
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      out[rel] = std::string((std::istreambuf_iterator<char>(in)), {});
    }
  }
  return out;
}

// Each archive goes through lhasa on the host and through LHARC, into directories numbered alike,
// and the two trees must match. It needs `lhasa` on the host's PATH; a failing run of it ends the
// whole test, as there is then nothing to compare with.
TEST_F(Archivers, EveryHeaderLevelSystemAndEndingUnpacksAsLhasaUnpacksIt) {
  int n = 0;
  for (const fixture::FixtureArchive& a : fixture::LzhFixtureSet()) {
    ++n;
    WriteBytes("a" + std::to_string(n) + ".lzh", a.bytes);
    const std::string dos = "C:\\A" + std::to_string(n) + ".LZH", ours = "o" + std::to_string(n);
    fs::create_directories(Host(ours));
    fs::create_directories(Host("h" + std::to_string(n)));
    ASSERT_EQ(std::system(("cd " + Host("h" + std::to_string(n)) + " && lhasa xq " +
                           Host("a" + std::to_string(n) + ".lzh") + " >/dev/null 2>&1")
                              .c_str()),
              0)
        << a.file;
    size_t from = Mark();
    EXPECT_EQ(RunLharc({"x", dos, "C:\\" + ours + "\\"}), 0) << a.file << "\n" << Printed(from);
    // Comparing whole maps catches files that are missing, extra or different, and empty
    // directories too.
    EXPECT_EQ(Contents(Host(ours)), Contents(Host("h" + std::to_string(n)))) << a.file;
    EXPECT_EQ(RunLharc({"t", dos}), 0) << a.file;
    EXPECT_EQ(RunLharc({"l", dos}), 0) << a.file;
    // The contents window reads them too.
    std::vector<ArchiveMember> members;
    std::string error;
    EXPECT_TRUE(ReadMembers(dos, members, error)) << a.file << ": " << error;
    EXPECT_FALSE(members.empty()) << a.file;
  }
}

TEST_F(Archivers, AMacBinaryHeaderIsTakenOffItsFileOnlyWhenItIsOne) {
  std::string data = "the data fork\n", resource(300, 'r');
  LzhEntry mac{.name = "pict.dat", .data = data, .level = 1, .os = 'm'};
  // The header's time is made from the member's own stamp, as IsMacBinaryHeader refuses one more
  // than 14 hours from the member's timestamp.
  int64_t seconds = 0;
  UnixFromDosStamp(mac.dosStamp, seconds);
  // The forks are 14 and 300 bytes: with the 128 of the header that is 442, rounded up to 512, the
  // one member length IsMacBinaryHeader accepts here. Decode then hands on the first 14 bytes
  // after the header.
  mac.stored = fixture::MacBinary("pict.dat", data, resource, seconds);
  // A MacBinary file archived on purpose: its name is not the member's.
  LzhEntry kept{.name = "kept.bin", .data = fixture::MacBinary("other.dat", data, "", seconds), .level = 1, .os = 'm'};
  LzhEntry dataless{.name = "res.dat", .data = resource, .level = 2, .os = 'm'};
  // With a data fork of length 0, Decode takes the resource fork's length, 300, as the file's.
  dataless.stored = fixture::MacBinary("res.dat", "", resource, seconds);
  WriteBytes("mac.lzh", LzhArchiveBytes({mac, kept, dataless}));
  fs::create_directories(Host("out"));
  // Exit code 0 also covers the length and CRC, which Decode checks over the whole stream,
  // including the header and fork bytes it never hands to the sink.
  EXPECT_EQ(RunLharc({"x", "C:\\MAC.LZH", "C:\\OUT\\"}), 0);
  EXPECT_EQ(Read("out/pict.dat"), data);
  // "other.dat" has nine characters and "kept.bin" eight, so the header is refused by its name
  // length and the 128 bytes read to check it must still reach the file.
  EXPECT_EQ(Read("out/kept.bin"), kept.data);
  EXPECT_EQ(Read("out/res.dat"), resource) << "a file with no data fork is its resource fork";
  ASSERT_EQ(std::system(("cd " + Host("out") + " && mkdir h && cd h && lhasa xq " + Host("mac.lzh")).c_str()), 0);
  EXPECT_EQ(Read("out/h/pict.dat"), data) << "as lhasa does";
  EXPECT_EQ(Read("out/h/kept.bin"), kept.data);
  // The contents window's member is the file, too.
  ASSERT_EQ(ExtractMember("C:\\MAC.LZH", 0, "C:\\SHOWN.DAT"), "");
  EXPECT_EQ(Read("shown.dat"), data);
}

TEST_F(Archivers, AnArchiveThatEndsWithoutItsZeroByteIsWholeAndACutOneIsNot) {
  std::vector<LzhEntry> two = {{.name = "one.txt", .data = "first member\n", .level = 2, .os = '2'},
                               {.name = "two.txt", .data = "second member\n", .level = 2, .os = '2'}};
  // Nothing follows the last member here, so the cuts below can be counted back from the end of
  // its data.
  std::vector<uint8_t> whole = LzhArchiveBytes(two, Ending::None);
  // Despite its name this is the whole second member, header and data; its size tells where that
  // member starts in `whole`.
  std::vector<uint8_t> secondHeader = fixture::LzhMemberBytes(two[1]);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // The exit code x, l and t must all give. Twelve bytes of a header still show the '-' at
    // offsets 2 and 6 by which EndsDamaged knows a member; data cut by 4 bytes puts the last
    // member's end past the file's.
    int code;
    std::set<std::string> unpacked;
  } cases[] = {
      {"no closing zero", whole, 0, {"one.txt", "two.txt"}},
      {"padding after the members", LzhArchiveBytes(two, Ending::Padding), 0, {"one.txt", "two.txt"}},
      {"the last header cut",
       std::vector<uint8_t>(whole.begin(), whole.end() - long(secondHeader.size()) + 12),
       2,
       {"one.txt"}},
      {"the last member's data cut", std::vector<uint8_t>(whole.begin(), whole.end() - 4), 2, {"one.txt"}},
  };
  for (const Case& c : cases) {
    WriteBytes("e.lzh", c.bytes);
    // Files left by the case before would otherwise be counted in this one's set.
    fs::remove_all(Host("out"));
    fs::create_directories(Host("out"));
    size_t from = Mark();
    EXPECT_EQ(RunLharc({"x", "C:\\E.LZH", "C:\\OUT\\"}), c.code) << c.what << "\n" << Printed(from);
    std::set<std::string> got;
    for (auto& e : fs::directory_iterator(Host("out"))) got.insert(e.path().filename().string());
    EXPECT_EQ(got, c.unpacked) << c.what;
    EXPECT_EQ(RunLharc({"l", "C:\\E.LZH"}), c.code) << c.what;
    EXPECT_EQ(RunLharc({"t", "C:\\E.LZH"}), c.code) << c.what;
  }
}

TEST(LzhArchive, TheMethodsTheLibraryDecodesAreTaken) {
  for (const char* method : {"-lh0-", "-lh1-", "-lh4-", "-lh5-", "-lh6-", "-lh7-", "-lhx-", "-lz4-", "-lz5-", "-lzs-",
                             "-pm0-", "-pm1-", "-pm2-"})
    EXPECT_TRUE(LzhArchive::Decodes(method)) << method;
  // "-lhd-" is refused by Decodes itself, before the library is asked for a decoder.
  for (const char* method : {"-lhd-", "-lh9-", "-xyz-", ""}) EXPECT_FALSE(LzhArchive::Decodes(method)) << method;
}

TEST_F(Archivers, StoredMethodsOfOtherArchiversAreUnpacked) {
  WriteBytes("s.lzh", LzhArchiveBytes({{.name = "larc.txt", .data = "LArc's\n", .method = "-lz4-"},
                                       {.name = "pmarc.txt", .data = "PMarc's\n", .level = 2, .method = "-pm0-"},
                                       {.name = "odd.txt", .data = "unknown\n", .method = "-xyz-"}}));
  fs::create_directories(Host("out"));
  size_t from = Mark();
  // A member skipped for its method gives 1, not the 2 of a damaged archive, and the other members
  // are still unpacked.
  EXPECT_EQ(RunLharc({"e", "C:\\S.LZH", "C:\\OUT\\"}), 1);
  EXPECT_EQ(Read("out/larc.txt"), "LArc's\n");
  EXPECT_EQ(Read("out/pmarc.txt"), "PMarc's\n");
  EXPECT_FALSE(fs::exists(Host("out/odd.txt")));
  EXPECT_NE(Printed(from).find("LHARC: skipping odd.txt: method -xyz- is not supported"), std::string::npos)
      << Printed(from);
}

TEST(LzhCrc, EightBytesAStepGiveWhatOneByteAStepGives) {
  // A fixed seed, so a failure repeats with the same bytes.
  std::mt19937 rng(1);
  std::string data(1000, '\0');
  for (char& c : data) c = char(rng());
  // Lengths on both sides of one eight-byte step, none at all, and 1000, which is 125 full steps.
  for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(1000)}) {
    uint16_t bytewise = 0;
    // Each result is the start value of the next call, so this also shows that a CRC can be
    // carried on over data given in pieces.
    for (size_t i = 0; i < n; ++i) bytewise = LzhCrc(bytewise, reinterpret_cast<const uint8_t*>(&data[i]), 1);
    EXPECT_EQ(LzhCrc(0, reinterpret_cast<const uint8_t*>(data.data()), n), bytewise) << n;
  }
  // The loop above only compares LzhCrc with itself; a known value catches an error both ways of
  // calling it share.
  EXPECT_EQ(LzhCrc(0, reinterpret_cast<const uint8_t*>("123456789"), 9), 0xBB3D);  // CRC-16/ARC
}

}  // namespace
}  // namespace pc::archivers
