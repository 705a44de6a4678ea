// The store of the settings into KVN.EXE run once per host call it makes,
// failed there and ended there (tests/kit/every_call.h): the program file
// is the old one or the new one whole, with its name, mode and DOS
// attributes, and a store that did not store says why in the words of the
// cause.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <string>
#include <vector>

#include "kit/dos_error_words.h"
#include "pc/dos/attr.h"
#include "pc/dos/files.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/store_config.h"
#include "tests/kit/every_call.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

using testkit::Trial;

std::string Image(const ConfigBlock& block) {
  return std::string(700, '\x90') + std::string(reinterpret_cast<const char*>(&block), sizeof block) +
         std::string(300, '\xCC');
}

// KVN.EXE as the build makes it, hidden and mode 750, beside a file of the
// user's; the settings changed since.
struct StoreFixture {
  testkit::TestPc pc;
  ConfigBlock saved = Config();
  StoreFixture() {
    Config() = shipped::Build();
    pc.WriteHostFile('C', "KVN.EXE", Image(Config()));
    chmod(pc.HostPath('C', "KVN.EXE").c_str(), 0750);
    // Set on the host: the PC has not looked at the folder before the store.
    EXPECT_EQ(setxattr(pc.HostPath('C', "KVN.EXE").c_str(), "user.DOSATTRIB", "0x22", 4, 0), 0);
    pc.WriteHostFile('C', "NOTES.TXT", "the user's");
    Config().CopyTarget.Set("D:\\BACKUP");
    Config().TreeBufferBytes = 5700;
  }
  ~StoreFixture() { Config() = saved; }
};

TEST(EveryCall, TheStoreIntoTheProgramFile) {
  StoreResult result = StoreResult::NotFound;
  testkit::RunAtEveryCall<StoreFixture>({
      .name = "the store into KVN.EXE",
      .roots =
          [](StoreFixture& f) {
            return std::vector<testkit::Root>{{'C', f.pc.HostDir('C')}};
          },
      .mayChange = [](const std::string& path) { return path == "C:KVN.EXE"; },
      .op = [&](StoreFixture&) { result = WriteConfigBlock(); },
      .check =
          [&](StoreFixture& f, const Trial& t) {
            const std::string now = f.pc.ReadHostFile('C', "KVN.EXE");
            ConfigBlock shipped = shipped::Build();
            const bool stored = now == Image(Config());
            EXPECT_TRUE(stored || now == Image(shipped)) << "a damaged program file";
            struct stat st;
            ASSERT_EQ(stat(f.pc.HostPath('C', "KVN.EXE").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0750u);
            uint8_t attr = 0;
            EXPECT_EQ(pc::GetFileAttr("C:\\KVN.EXE", attr), 0);
            EXPECT_EQ(attr, pc::FileAttr::kHidden | pc::FileAttr::kArchive);
            if (t.killed) return;
            EXPECT_EQ(result == StoreResult::Stored, stored);
            if (!stored) {
              EXPECT_TRUE(t.Failed());
              EXPECT_NE(result, StoreResult::NotFound) << "a failure said as no program file";
              EXPECT_TRUE(t.Tells(kit::DosErrorWords(LastStoreCause()))) << kit::DosErrorWords(LastStoreCause());
            }
          },
  });
}

}  // namespace
}  // namespace kvn
