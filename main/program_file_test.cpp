// Tests of the built program files themselves.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/overlay/sha256.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"

namespace kvn {
namespace {

// The built programs are checked as plain bytes: a file is read whole into a string, then searched
// for a byte sequence or walked as a 64-bit ELF image through its section headers. Nothing is run
// or loaded. A file that cannot be opened reads as an empty string, and the two ELF walkers give
// an empty list for an image they cannot follow. The tests therefore need a positive check beside
// those that look for something absent, or a missing file would pass them.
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
  // The search resumes one byte past the first hit, so even an overlapping second copy would be
  // found.
  EXPECT_EQ(image.find(marker, first + 1), std::string::npos) << "a second copy of the marker";
  ConfigBlock shipped = shipped::Build();
  ASSERT_LE(first + sizeof shipped, image.size());
  // The comparison starts at the marker itself, so the marker is the block's own beginning, and
  // padding bytes have to match too.
  EXPECT_EQ(std::memcmp(image.data() + first, &shipped, sizeof shipped), 0);
}

// The names of an ELF file's sections and, for .gnu_debuglink, the file it
// names.
std::vector<std::string> SectionNames(const std::string& image, std::string* debugLink = nullptr) {
  std::vector<std::string> names;
  if (image.size() < sizeof(Elf64_Ehdr) || image.compare(0, 4, ELFMAG) != 0) return names;
  Elf64_Ehdr eh;
  std::memcpy(&eh, image.data(), sizeof eh);
  // The whole header table must fit: 30 headers of 64 bytes at offset 10000 need an image of at
  // least 11920 bytes. The lambda below relies on this and checks no index itself.
  if (eh.e_shoff == 0 || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum ||
      eh.e_shoff + uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr) > image.size())
    return names;
  auto header = [&](size_t i) {
    Elf64_Shdr sh;
    // Copied out because the table's place in the string need not be aligned for the struct.
    std::memcpy(&sh, image.data() + eh.e_shoff + i * sizeof(Elf64_Shdr), sizeof sh);
    return sh;
  };
  Elf64_Shdr strings = header(eh.e_shstrndx);
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh = header(i);
    if (strings.sh_offset + sh.sh_name >= image.size()) continue;
    std::string name(image.c_str() + strings.sh_offset + sh.sh_name);
    // The section holds a zero-terminated file name followed by a checksum; building the string
    // from a C pointer stops at the zero. Without such a section the caller's string stays as it
    // was.
    if (debugLink && name == ".gnu_debuglink" && sh.sh_offset < image.size())
      *debugLink = std::string(image.c_str() + sh.sh_offset);
    names.push_back(name);
  }
  return names;
}

TEST(ProgramFile, TheDistributedProgramsAreStrippedWithTheirDebugInformationBesideTheBuild) {
  // Every program file of the distribution folder, whatever comes to it.
  std::vector<std::string> programs;
  for (const auto& entry : std::filesystem::directory_iterator(KVN_DIST_DIR))
    if (ReadFile(entry.path().string()).compare(0, 4, ELFMAG) == 0)
      programs.push_back(entry.path().filename().string());
  // Without these names an empty or half-filled folder would leave the loop below little or
  // nothing to check.
  for (const char* expected : {"KVN.EXE", "KVN.OVR", "COMMAND.COM"})
    EXPECT_NE(std::find(programs.begin(), programs.end(), expected), programs.end()) << expected;
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    std::string link;
    std::vector<std::string> names = SectionNames(ReadFile(std::string(KVN_DIST_DIR) + "/" + program), &link);
    ASSERT_FALSE(names.empty()) << "no sections";
    for (const std::string& name : names) {
      // Searching backwards from position 0 tests the prefix only: .debug_line gives 0 and fails,
      // while .gnu_debuglink passes.
      EXPECT_NE(name.rfind(".debug", 0), 0u) << name;
      EXPECT_NE(name, ".symtab");
    }
    // What the exports need stays.
    EXPECT_NE(std::find(names.begin(), names.end(), ".dynsym"), names.end());
    ASSERT_EQ(link, std::string(program) + ".debug");
    // A missing debug file gives no names, so the search below fails as it should.
    std::vector<std::string> debug = SectionNames(ReadFile(std::string(KVN_DEBUG_DIR) + "/" + link));
    EXPECT_NE(std::find(debug.begin(), debug.end(), ".debug_info"), debug.end()) << "no debug information kept";
  }
}

// The libraries an ELF file names for the loader (DT_NEEDED), in order.
std::vector<std::string> NeededLibraries(const std::string& image) {
  std::vector<std::string> needed;
  if (image.size() < sizeof(Elf64_Ehdr) || image.compare(0, 4, ELFMAG) != 0) return needed;
  Elf64_Ehdr eh;
  std::memcpy(&eh, image.data(), sizeof eh);
  if (eh.e_shoff == 0 || eh.e_shentsize != sizeof(Elf64_Shdr) ||
      eh.e_shoff + uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr) > image.size())
    return needed;
  auto header = [&](size_t i) {
    Elf64_Shdr sh;
    std::memcpy(&sh, image.data() + eh.e_shoff + i * sizeof(Elf64_Shdr), sizeof sh);
    return sh;
  };
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr dynamic = header(i);
    // A dynamic section's sh_link is the index of the string table its names are in.
    if (dynamic.sh_type != SHT_DYNAMIC || dynamic.sh_link >= eh.e_shnum) continue;
    Elf64_Shdr strings = header(dynamic.sh_link);
    if (dynamic.sh_offset + dynamic.sh_size > image.size()) return needed;
    for (uint64_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic.sh_size; at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn d;
      std::memcpy(&d, image.data() + dynamic.sh_offset + at, sizeof d);
      // DT_NULL ends the table even when the section has room for more entries.
      if (d.d_tag == DT_NULL) break;
      if (d.d_tag == DT_NEEDED && strings.sh_offset + d.d_un.d_val < image.size())
        needed.push_back(image.c_str() + strings.sh_offset + d.d_un.d_val);
    }
  }
  return needed;
}

// KVN.EXE loads the ZIP library (and the crypto and bzip2 libraries it
// brings) when it first reads an archive, so its start binds none of them;
// the archivers link it as ever, so the package still depends on it.
TEST(ProgramFile, TheFileManagerNamesNoZipLibraryWhileTheArchiversDo) {
  auto names = [](const char* program) {
    std::vector<std::string> needed = NeededLibraries(ReadFile(std::string(KVN_DIST_DIR) + "/" + program));
    std::string all;
    for (const std::string& n : needed) all += n + " ";
    return all;
  };
  const std::string kvn = names("KVN.EXE");
  // Shows that the list was really read; an empty one would pass the checks that follow.
  ASSERT_NE(kvn.find("libc.so"), std::string::npos) << kvn;
  // Only direct dependencies are listed, so a library brought in by another one does not show
  // here.
  for (const char* library : {"libzip.", "libcrypto.", "libbz2."})
    EXPECT_EQ(kvn.find(library), std::string::npos) << kvn;
  for (const char* archiver : {"PKZIP.EXE", "PKUNZIP.EXE"})
    EXPECT_NE(names(archiver).find("libzip."), std::string::npos) << archiver << ": " << names(archiver);
}

TEST(ProgramFile, CarriesTheDigestOfTheOverlayFileBuiltWithIt) {
  std::string overlay = ReadFile(std::string(KVN_DIST_DIR) + "/KVN.OVR");
  ASSERT_FALSE(overlay.empty());
  std::string image = ReadFile(std::string(KVN_DIST_DIR) + "/KVN.EXE");
  pc::Sha256Digest digest = pc::Sha256Of(overlay.data(), overlay.size());
  // The digest is sought as raw bytes, not hex text; the iterator pair keeps zero bytes that a C
  // string would end at.
  EXPECT_NE(image.find(std::string(digest.begin(), digest.end())), std::string::npos);
}

}  // namespace
}  // namespace kvn
