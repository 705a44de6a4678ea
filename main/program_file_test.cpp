// Tests of the built program files themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "settings/config_block.h"
#include "settings/config_block_shipped.h"

namespace kvn {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ProgramFile, HoldsTheConfigurationMarkerExactlyOnceWithTheShippedBlockBehindIt) {
  std::string image = ReadFile(std::string(KVN_DIST_DIR) + "/KVN.EXE");
  ASSERT_GT(image.size(), sizeof(ConfigBlock));
  const std::string marker = std::string("\x08") + "KESTRAVO";
  size_t first = image.find(marker);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(image.find(marker, first + 1), std::string::npos) << "a second copy of the marker";
  ConfigBlock shipped = shipped::Build();
  ASSERT_LE(first + sizeof shipped, image.size());
  EXPECT_EQ(std::memcmp(image.data() + first, &shipped, sizeof shipped), 0);
}

}  // namespace
}  // namespace kvn
