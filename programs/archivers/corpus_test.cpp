// The corpus check (tests/archive_corpus.sh) on archives made for it: ZIPs
// of the host's zip and the LZH archives of every header level. Each is
// unpacked by PKUNZIP or LHARC and by unzip or lhasa, and what we pack
// from the result unpacks alike with the host's tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tests/kit/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct CorpusRun {
  int code = -1;
  std::string out;
};

CorpusRun Corpus(const std::string& options, const fs::path& archives) {
  const std::string build = fs::path(KVN_DIST_DIR).parent_path().string();
  const std::string line = std::string(KVN_SOURCE_DIR) + "/tests/archive_corpus.sh --build '" + build + "' -j 4 " +
                           options + " '" + archives.string() + "' 2>&1";
  CorpusRun r;
  if (FILE* p = popen(line.c_str(), "r")) {
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return r;
}

void Write(const fs::path& path, const std::string& data) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

// A tree with names any extractor gives alike: 8.3, lower case.
void Tree(const fs::path& dir, const std::vector<std::string>& names) {
  std::mt19937 rng(11);
  std::string random(5000, '\0');
  for (char& c : random) c = char(rng());
  for (const std::string& name : names) {
    if (name.back() == '/') {
      fs::create_directories(dir / name);
      continue;
    }
    std::string text;
    for (int i = 0; i < 300; ++i) text += name + " line " + std::to_string(i) + "\n";
    Write(dir / name, name.ends_with(".bin") ? random : name.ends_with(".nul") ? "" : text);
  }
}

int Zip(const fs::path& from, const fs::path& zip) {
  return std::system(("cd '" + from.string() + "' && zip -qr '" + zip.string() + "' .").c_str());
}

TEST(ArchiveCorpus, ZipsOfTheHostsZipAndLzhArchivesOfEveryLevelUnpackAsTheHostsToolsUnpackThem) {
  testkit::TempDir temp;
  const fs::path dir = temp.Path(), archives = dir / "archives";
  fs::create_directories(archives);
  Tree(dir / "t1", {"readme.txt", "data/random.bin", "data/empty.nul", "empty/", "docs/deep/er/note.txt"});
  ASSERT_EQ(Zip(dir / "t1", archives / "tree.zip"), 0);
  Tree(dir / "t2", {"one.txt"});
  ASSERT_EQ(
      std::system(("cd '" + (dir / "t2").string() + "' && zip -q0 '" + (archives / "stored.zip").string() + "' one.txt")
                      .c_str()),
      0);
  CorpusRun r = Corpus("--lzh-fixtures --strict --repack --list", archives);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("archives: 21 (and 0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("archives whose every member matches (path and bytes): 21"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("repacked by us and unpacked by the host tool alike: 21 of 21"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("missing 0"), std::string::npos) << r.out;
}

TEST(ArchiveCorpus, MembersOfLongNamesArriveUnderTheirNamesAndWhatWePackUnpacksAlike) {
  testkit::TempDir temp;
  const fs::path dir = temp.Path(), archives = dir / "archives";
  fs::create_directories(archives);
  // Names no 8.3 name holds, names of one alias, names that differ in case
  // alone, UTF-8.
  Tree(dir / "t", {"My Long Name.txt", "CamelCase.md", "Notes From Meeting.txt", "src/Main Program.c",
                   "Long name one.txt", "Long name two.txt", "Makefile", "makefile", "Docs/a.txt", "docs/a.txt",
                   "Caf\xc3\xa9 cr\xc3\xa8me.txt", "random.bin", "empty.nul"});
  ASSERT_EQ(Zip(dir / "t", archives / "long.zip"), 0);
  CorpusRun r = Corpus("--strict --repack", archives);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("members: 13; matched 13 (100.0%); arrived 13 (100.0%); missing 0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("repacked by us and unpacked by the host tool alike: 1 of 1"), std::string::npos) << r.out;
}

}  // namespace
