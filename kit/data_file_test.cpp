/*
 * Runs DataFile on files of a simulated PC and compares the host's copy afterwards. It covers
 * markers inside a piece, across two pieces and at the very end, a marker cut short, a search that
 * starts too late and opens that are refused.
 */
#include "kit/data_file.h"

#include <gtest/gtest.h>

#include "pc/dos/files.h"
#include "tests/kit/test_pc.h"

namespace kit {
namespace {

const std::string kMarker = std::string("\x08KESTRAVO", 9);

TEST(DataFile, FindsTheMarkerWhereverItLiesAndWritesTheBlockThere) {
  // Offsets around the 256-byte pieces the search reads, and the very end.
  for (uint32_t at : {0u, 100u, 250u, 255u, 256u, 700u, 991u}) {
    testkit::TestPc pc;
    std::string contents(1000, 'x');
    contents.replace(at, kMarker.size(), kMarker);
    pc.WriteHostFile('C', "kvn.exe", contents);
    DataFile f;
    ASSERT_TRUE(f.OpenForUpdate("C:\\KVN.EXE", 256)) << at;
    ASSERT_TRUE(f.FindMarker(kMarker.data(), uint32_t(kMarker.size()))) << at;
    EXPECT_EQ(f.MarkerPosition(), at);
    std::string block = kMarker + "NEW";
    // At offset 991 just 9 bytes are left, so the block of 12 is cut to 9; written whole, it would
    // make the file longer than 1000 bytes.
    uint32_t room = uint32_t(std::min<size_t>(block.size(), 1000 - at));
    ASSERT_TRUE(f.WriteBlock(f.MarkerPosition(), block.data(), room)) << at;
    EXPECT_EQ(f.Status(), 0);
    f.Close();
    std::string after = pc.ReadHostFile('C', "kvn.exe");
    EXPECT_EQ(after.size(), 1000u) << at;
    EXPECT_EQ(after.substr(at, room), block.substr(0, room)) << at;
    EXPECT_EQ(after.substr(0, at), contents.substr(0, at)) << at;
  }
}

TEST(DataFile, ReportsAMissingMarkerAndARefusedOpen) {
  testkit::TestPc pc;
  // The file ends in the first 8 of the marker's 9 bytes, in the second 4096-byte piece: a partial
  // match must not count.
  pc.WriteHostFile('C', "other.exe", std::string(5000, 'x') + std::string("\x08KESTRAV", 8));
  DataFile f;
  ASSERT_TRUE(f.OpenForUpdate("C:\\OTHER.EXE"));
  EXPECT_FALSE(f.FindMarker(kMarker.data(), uint32_t(kMarker.size())));
  EXPECT_EQ(f.Status(), 0);
  // Skipping past the marker does not find it either.
  f.Close();
  pc.WriteHostFile('C', "kvn.exe", kMarker + std::string(100, 'y'));
  ASSERT_TRUE(f.OpenForUpdate("C:\\KVN.EXE"));
  EXPECT_FALSE(f.FindMarker(kMarker.data(), uint32_t(kMarker.size()), 1));
  f.Close();
  // 21h is read-only plus archive, and a read-only file cannot be opened for writing.
  ASSERT_EQ(pc::SetFileAttr("C:\\KVN.EXE", 0x21), 0);
  EXPECT_FALSE(f.OpenForUpdate("C:\\KVN.EXE"));
  EXPECT_NE(f.Status(), 0);
  EXPECT_FALSE(f.OpenForUpdate("C:\\NONE.EXE"));
  // The refused open left no file open, so the write fails before it reaches DOS.
  EXPECT_FALSE(f.WriteBlock(0, "x", 1));
}

}  // namespace
}  // namespace kit
