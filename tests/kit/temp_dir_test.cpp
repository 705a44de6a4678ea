/*
 * Builds a tree with locked directories and links that lead out of it, removes it, and checks that
 * the targets keep their modes and contents.
 */
#include "tests/kit/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testkit {
namespace {

// lstat gives the mode of the path itself. A missing path yields mode_t(-1), which equals none of
// the modes expected below.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

TEST(TempDir, ARemovalGivesBackWritePermissionButNeverFollowsALink) {
  // What links in the tree lead to: a folder and a file of the test's own,
  // in modes a clean-up that followed links would change.
  std::string outside = MakeTempDir("kvn-outside");
  ASSERT_EQ(mkdir((outside + "/closed").c_str(), 0700), 0);
  std::ofstream(outside + "/closed/keep.txt") << "keep";
  std::ofstream(outside + "/file.txt") << "file";
  // 0500 lacks the owner's write bit, so a clean-up that came through the link would turn it into
  // 0700 and be noticed.
  ASSERT_EQ(chmod((outside + "/closed").c_str(), 0500), 0);
  ASSERT_EQ(chmod((outside + "/file.txt").c_str(), 0400), 0);
  ASSERT_EQ(chmod(outside.c_str(), 01755), 0);

  std::string tree = MakeTempDir("kvn-tree");
  ASSERT_EQ(mkdir((tree + "/ro").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((tree + "/ro/deeper").c_str(), 0700), 0);
  std::ofstream(tree + "/ro/deeper/x.txt") << "x";
  ASSERT_EQ(symlink((outside + "/closed").c_str(), (tree + "/ro/to-dir").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/file.txt").c_str(), (tree + "/ro/to-file").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), (tree + "/ro/deeper/up").c_str()), 0);
  // The inner directory comes first: once "ro" has mode 0, an ordinary user can no longer reach
  // anything below it by path.
  ASSERT_EQ(chmod((tree + "/ro/deeper").c_str(), 0500), 0);
  ASSERT_EQ(chmod((tree + "/ro").c_str(), 0), 0);

  RemoveTempDir(tree);
  struct stat st;
  EXPECT_NE(lstat(tree.c_str(), &st), 0) << "the tree is gone";
  EXPECT_EQ(ModeOf(outside), mode_t(01755));
  EXPECT_EQ(ModeOf(outside + "/closed"), mode_t(0500));
  EXPECT_EQ(ModeOf(outside + "/file.txt"), mode_t(0400));
  EXPECT_EQ(lstat((outside + "/closed/keep.txt").c_str(), &st), 0) << "nothing behind a link is removed";

  chmod((outside + "/closed").c_str(), 0700);
  RemoveTempDir(outside);
}

}  // namespace
}  // namespace testkit
