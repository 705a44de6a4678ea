#include "package/carry_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "settings/config_block.h"
#include "settings/config_block_shipped.h"

namespace kvn::package {
namespace {

// A program file as the build makes one: code before, the layout stamp,
// more bytes, the block, and bytes after it.
struct Program {
  std::string before = std::string(300, 'c');
  std::string stamp{kLayoutStamp};  // empty: none; ends in a NUL in the file
  std::string between = std::string(200, 'd');
  ConfigBlock block = shipped::Build();
  std::string after = std::string(100, 'e');

  Image Bytes() const {
    Image image(before.begin(), before.end());
    image.insert(image.end(), stamp.begin(), stamp.end());
    if (!stamp.empty()) image.push_back(0);
    image.insert(image.end(), between.begin(), between.end());
    const auto* b = reinterpret_cast<const uint8_t*>(&block);
    image.insert(image.end(), b, b + sizeof block);
    image.insert(image.end(), after.begin(), after.end());
    return image;
  }
};

size_t BlockAt(const Image& image) { return FindBlock(image, sizeof(ConfigBlock)).value_or(0); }

ConfigBlock BlockOf(const Image& image) {
  ConfigBlock b;
  std::memcpy(&b, image.data() + BlockAt(image), sizeof b);
  return b;
}

// A user's copy of an earlier version: other code, another banner, and
// settings of the user's own.
Program UsersEarlierCopy() {
  Program p;
  p.before = std::string(260, 'a');
  p.between = std::string(180, 'b');
  p.block.Banner.Set("  Kestravolin V0.90 - DOS File Manager   ");
  p.block.TreeWindow = {3, 5, 30, 20};
  p.block.KeyMode = 1;
  p.block.CopyTarget.Set("C:\\BACKUP");
  p.block.App(3).AppName.Set("Editor");
  p.block.App(3).AppCommand.Set("C:\\TOOLS\\ED.EXE");
  p.block.TreeBufferBytes = 1000 * 19;
  p.block.Reserved4[2] = 7;  // kept as loaded, so carried as it was
  return p;
}

TEST(CarrySettings, TheUsersSettingsGoIntoTheNewCopyUnderTheNewBanner) {
  const Image old = UsersEarlierCopy().Bytes();
  const Program shipped;
  Image fresh = shipped.Bytes();
  ASSERT_EQ(CarrySettings(old, fresh), Carry::Carried);
  const ConfigBlock got = BlockOf(fresh);
  ConfigBlock want = UsersEarlierCopy().block;
  want.Banner = shipped.block.Banner;
  EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
  EXPECT_EQ(got.Banner.Get(), shipped.block.Banner.Get());
  EXPECT_EQ(got.CopyTarget.Get(), "C:\\BACKUP");
  EXPECT_EQ(got.App(3).AppCommand.Get(), "C:\\TOOLS\\ED.EXE");
  // Nothing outside the block changed: the new program stays the new one.
  Image shippedBytes = shipped.Bytes();
  const size_t at = BlockAt(fresh);
  ASSERT_EQ(fresh.size(), shippedBytes.size());
  EXPECT_TRUE(std::equal(fresh.begin(), fresh.begin() + std::ptrdiff_t(at), shippedBytes.begin()));
  EXPECT_TRUE(std::equal(fresh.begin() + std::ptrdiff_t(at + sizeof(ConfigBlock)), fresh.end(),
                         shippedBytes.begin() + std::ptrdiff_t(at + sizeof(ConfigBlock))));
  EXPECT_TRUE(SameProgram(shippedBytes, fresh));
}

// The layout decides: the same layout is carried whatever else differs;
// another layout, a block cut short or none at all leave the new copy as
// shipped.
TEST(CarrySettings, OnlyABlockOfTheSameLayoutIsCarried) {
  struct Case {
    const char* what;
    std::string oldStamp;  // empty: none (a program made before the stamp)
    bool oldMarker;
    size_t cutOldAfter;  // 0: whole
    std::string newStamp;
    Carry result;
  };
  const std::string ours{kLayoutStamp};
  // clang-format off
  const Case cases[] = {
    {"same layout",                 ours,                              true,  0,    ours,                             Carry::Carried},
    {"made before the stamp",       "",                                true,  0,    ours,                             Carry::Carried},
    {"a later layout",              "KVN-SETTINGS-LAYOUT 2 4993",      true,  0,    ours,                             Carry::LayoutChanged},
    {"a bigger block",              "KVN-SETTINGS-LAYOUT 1 5100",      true,  0,    ours,                             Carry::LayoutChanged},
    {"a stamp of no sense",         "KVN-SETTINGS-LAYOUT x", true, 0, ours,                          Carry::NoBlockInOld},
    {"no marker",                   ours,                              false, 0,    ours,                             Carry::NoBlockInOld},
    {"a block cut short",           ours,                              true,  4000, ours,                             Carry::NoBlockInOld},
    {"a new copy of another layout", ours,                             true,  0,    "KVN-SETTINGS-LAYOUT 2 4993", Carry::NoBlockInNew},
  };
  // clang-format on
  for (const Case& c : cases) {
    Program old = UsersEarlierCopy();
    old.stamp = c.oldStamp;
    if (!c.oldMarker) old.block.Marker.Set("KESTRAVX");
    Image from = old.Bytes();
    if (c.cutOldAfter) from.resize(BlockAt(from) + c.cutOldAfter);
    Program shipped;
    shipped.stamp = c.newStamp;
    const Image before = shipped.Bytes();
    Image fresh = before;
    EXPECT_EQ(CarrySettings(from, fresh), c.result) << c.what;
    if (c.result == Carry::Carried) {
      EXPECT_EQ(BlockOf(fresh).CopyTarget.Get(), "C:\\BACKUP") << c.what;
    } else {
      EXPECT_EQ(fresh, before) << c.what << ": the new copy keeps the shipped settings";
    }
  }
}

// A path or title the user typed may read as a stamp: in a copy made
// before the stamp it was taken for one, and the settings were refused as
// of another layout; after the block, the new copy said a layout not its own.
TEST(CarrySettings, TextInTheBlockIsNeverTheStamp) {
  const std::string text = "KVN-SETTINGS-LAYOUT 2 4993";
  Program old = UsersEarlierCopy();
  old.stamp.clear();
  old.block.CopyTarget.Set(text);
  old.block.App(1).AppName.Set(text);
  EXPECT_EQ(LayoutOf(old.Bytes()), OurLayout());
  // A new copy whose stamp comes after its block.
  Program shipped;
  shipped.stamp.clear();
  shipped.after = std::string(kLayoutStamp) + '\0' + shipped.after;
  Image fresh = shipped.Bytes();
  ASSERT_EQ(CarrySettings(old.Bytes(), fresh), Carry::Carried);
  EXPECT_EQ(BlockOf(fresh).CopyTarget.Get(), text);
  EXPECT_EQ(LayoutOf(fresh), OurLayout());
  EXPECT_TRUE(SameProgram(shipped.Bytes(), fresh));
}

TEST(CarrySettings, TheSameProgramIsTheShippedOneWithAnyBlockInside) {
  const Image shipped = Program().Bytes();
  Program settings;
  settings.block.KeyMode = 1;
  Program otherCode;
  otherCode.after[50] = 'x';
  Program longer;
  longer.after += "f";
  Program movedBlock;
  movedBlock.between += "g";
  movedBlock.after.pop_back();
  struct Case {
    const char* what;
    Image copy;
    bool same;
  };
  const Case cases[] = {
      {"the same bytes", shipped, true},
      {"other settings", settings.Bytes(), true},
      {"other code", otherCode.Bytes(), false},
      {"a longer file", longer.Bytes(), false},
      {"the block elsewhere", movedBlock.Bytes(), false},
      {"an empty file", Image(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameProgram(shipped, c.copy), c.same) << c.what;
}

// kvn-settings carry on files: the new file is written only when the
// settings are carried, and then keeps its size; a refusal says why in one
// line and leaves the file untouched, its time too.
TEST(CarrySettings, TheToolWritesTheNewFileOnlyWhenItCarries) {
  const std::string dir = testing::TempDir() + "kvn-carry-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string oldPath = dir + "/old", newPath = dir + "/new";
  auto write = [](const std::string& path, const Image& image) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  };
  Program other = UsersEarlierCopy();
  other.stamp = "KVN-SETTINGS-LAYOUT 2 4993";
  struct Case {
    const char* what;
    Image old;
    int code;
  };
  const Case cases[] = {
      {"carried", UsersEarlierCopy().Bytes(), kCarried},
      {"another layout", other.Bytes(), kLayoutChanged},
      {"no settings", Image(5000, 'x'), kNotCarried},
  };
  for (const Case& c : cases) {
    const Image shipped = Program().Bytes();
    write(oldPath, c.old);
    write(newPath, shipped);
    const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(newPath, stamp);
    std::string why;
    EXPECT_EQ(CarryFileSettings(oldPath.c_str(), newPath.c_str(), why), c.code) << c.what;
    Image now;
    ASSERT_TRUE(ReadImage(newPath.c_str(), now));
    if (c.code == kCarried) {
      Image expected = shipped;
      ASSERT_EQ(CarrySettings(c.old, expected), Carry::Carried);
      EXPECT_EQ(now, expected) << c.what;
      EXPECT_EQ(why, "") << c.what;
    } else {
      EXPECT_EQ(now, shipped) << c.what;
      EXPECT_EQ(std::filesystem::last_write_time(newPath), stamp) << c.what << ": not even written";
      EXPECT_TRUE(why.starts_with("kvn: ") && why.find('\n') == std::string::npos) << why;
    }
  }
  std::string why;
  EXPECT_EQ(CarryFileSettings((dir + "/none").c_str(), newPath.c_str(), why), kNotCarried);
  EXPECT_NE(why.find("cannot read"), std::string::npos) << why;
  std::filesystem::remove_all(dir);
}

// The program the build makes states its layout once, and it is the
// layout this tool carries.
TEST(CarrySettings, TheBuiltProgramStatesItsLayoutOnce) {
  std::ifstream in(std::string(KVN_DIST_DIR) + "/KVN.EXE", std::ios::binary);
  ASSERT_TRUE(in);
  const Image program{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(LayoutOf(program), OurLayout());
  const std::string_view stamp = kLayoutStamp;
  auto first = std::search(program.begin(), program.end(), stamp.begin(), stamp.end());
  ASSERT_NE(first, program.end());
  EXPECT_EQ(std::search(first + 1, program.end(), stamp.begin(), stamp.end()), program.end());
  ASSERT_TRUE(FindBlock(program, sizeof(ConfigBlock)));
  EXPECT_TRUE(SameProgram(program, program));
}

}  // namespace
}  // namespace kvn::package
