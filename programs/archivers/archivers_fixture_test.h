// The three archivers run in-process on a PC of their own: a drive C with
// host files written and read back, the lines they print, and archives
// made for the cases.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "pc/console/headless.h"
#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/files.h"
#include "programs/archivers/dos_io.h"
#include "programs/archivers/lh5_encoder.h"
#include "programs/archivers/programs.h"
#include "tests/kit/test_pc.h"

namespace fs = std::filesystem;

namespace pc::archivers {

// GoogleTest builds a new fixture for each test, so each one starts with its own PC and drive. The
// usual path is to make files with Write or MakeTree, run an archiver, then compare with Read,
// Files or ExpectSameTree. Paths are relative to the root of C and use '/', as on the host.
class Archivers : public ::testing::Test {
 protected:
  testkit::TestPc pc_;
  std::string Host(std::string_view rel) const { return pc_.HostPath('C', rel); }
  void Write(std::string_view rel, std::string_view data) const {
    // Parent directories are made first, so a test can name a nested file directly.
    fs::create_directories(fs::path(Host(rel)).parent_path());
    pc_.WriteHostFile('C', rel, data);
  }
  std::string Read(std::string_view rel) const { return pc_.ReadHostFile('C', rel); }
  void WriteBytes(std::string_view rel, const std::vector<uint8_t>& bytes) const {
    Write(rel, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  // Every file below the drive's root, relative, '/' separated.
  std::set<std::string> Files() const {
    // A set sorts the names, so comparisons do not depend on the order in which the host lists a
    // directory. Directories themselves are left out, even empty ones.
    std::set<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(pc_.HostDir('C')))
      if (e.is_regular_file()) out.insert(fs::relative(e.path(), pc_.HostDir('C')).string());
    return out;
  }
  // The same tree of sources for every round trip.
  void MakeTree() {
    // The fixed seed gives the same bytes on each run. The 70000 random bytes hardly compress and
    // exceed 65535, the most a 16-bit size can hold, while the numbered lines compress well.
    std::mt19937 rng(3);
    std::string random(70000, 0), text;
    for (char& c : random) c = char(rng());
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\r\n";
    Write("src/text.txt", text);
    Write("src/random.bin", random);
    Write("src/empty.dat", "");
    Write("src/sub/deep.txt", "deep\n");
    // Each of the 256 byte values eight times over, 2048 bytes in all, so control characters and
    // high bytes are covered too.
    Write("src/allbytes.bin", [] {
      std::string s;
      for (int i = 0; i < 256 * 8; ++i) s += char(i);
      return s;
    }());
    // The access time is left as it is; only the modification time in the second entry is set.
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
    for (const char* f : {"src/text.txt", "src/random.bin", "src/empty.dat", "src/sub/deep.txt", "src/allbytes.bin"}) {
      // "src/text.txt" has 12 characters, so it gets 700000000 + 43200 = 700043200. The values are
      // even because DOS time stamps count in steps of two seconds, and ExpectSameTree compares to
      // the exact second.
      times[1].tv_sec = 700000000 + 3600 * long(std::string(f).size());  // 1992, distinct per file
      utimensat(AT_FDCWD, Host(f).c_str(), times, 0);
    }
    // Comes last, once the file has its contents and its time.
    ASSERT_EQ(SetFileAttr("C:\\SRC\\TEXT.TXT", FileAttr::kReadOnly | FileAttr::kArchive), 0);
  }
  // What the archivers printed from `from` (HostOutput().size() before).
  static std::string Printed(size_t from) { return pc::headless::HostOutput().substr(from); }
  // Host output only grows, so take a mark before running a program and hand it to Printed to get
  // that program's lines alone.
  static size_t Mark() { return pc::headless::HostOutput().size(); }
  // Compares contents, modification times and the read-only attribute with the sources of
  // MakeTree, which must have run before. A missing file ends the check at once, as nothing could
  // be read from it.
  void ExpectSameTree(const std::string& to) {
    for (const char* f : {"text.txt", "random.bin", "empty.dat", "sub/deep.txt", "allbytes.bin"}) {
      std::string a = Host(std::string("src/") + f), b = Host(to + "/" + f);
      ASSERT_TRUE(fs::exists(b)) << b;
      EXPECT_EQ(Read(std::string("src/") + f), Read(to + "/" + f)) << f;
      struct stat sa, sb;
      stat(a.c_str(), &sa);
      stat(b.c_str(), &sb);
      EXPECT_EQ(sa.st_mtime, sb.st_mtime) << f;
    }
    uint8_t attr = 0;
    std::string ro = "C:\\" + to + "\\TEXT.TXT";
    // The same argument serves as host and DOS path: "out/zip" becomes C:\out\zip\TEXT.TXT.
    std::replace(ro.begin(), ro.end(), '/', '\\');
    ASSERT_EQ(GetFileAttr(ro, attr), 0);
    EXPECT_TRUE(attr & FileAttr::kReadOnly);
  }
};

// A level-0 LZH member stored as it is, with what its header claims.
inline std::vector<uint8_t> LzhStored(const std::string& name, const std::string& data, uint32_t claimedSize,
                                      bool badCrc = false) {
  // The header is 22 fixed bytes, the name and a 2-byte CRC. Its first byte leaves out itself and
  // the checksum byte: the name "A.TXT" gives 29 bytes and a stored length of 27. That length must
  // fit one byte, so a name can have at most 233 characters.
  std::vector<uint8_t> h(24 + name.size(), 0);
  h[0] = uint8_t(22 + name.size());
  std::memcpy(&h[2], "-lh0-", 5);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = uint8_t(v >> (8 * i));
  };
  put32(7, uint32_t(data.size()));
  // The unpacked size is whatever the caller claims, while the packed size above is the true one,
  // so a test can make the two disagree.
  put32(11, claimedSize);
  put32(15, 0x1C210000);
  h[19] = 0x20;
  h[21] = uint8_t(name.size());
  std::memcpy(&h[22], name.data(), name.size());
  uint16_t crc = LzhCrc(0, reinterpret_cast<const uint8_t*>(data.data()), data.size());
  // Flipping one bit is sure to give a wrong CRC. It happens before the header is summed, so the
  // header checksum stays valid and only the data check can fail.
  if (badCrc) crc ^= 1;
  h[22 + name.size()] = uint8_t(crc);
  h[23 + name.size()] = uint8_t(crc >> 8);
  uint8_t sum = 0;
  // Summed modulo 256 from byte 2 on, after all other header fields are filled in and before the
  // data is appended, which the sum does not cover.
  for (size_t i = 2; i < h.size(); ++i) sum = uint8_t(sum + h[i]);
  h[1] = sum;
  h.insert(h.end(), data.begin(), data.end());
  return h;
}

inline void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
                    bool store = true) {
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  for (auto& [name, data] : members) {
    // The 0 leaves the buffer with the caller. libzip reads it only in zip_close, so the members
    // must stay alive and unchanged until then.
    zip_source_t* s = zip_source_buffer(za, data.data(), data.size(), 0);
    // The raw flag stores the name's bytes as given, without guessing or converting an encoding.
    zip_int64_t i = zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_RAW);
    ASSERT_GE(i, 0) << name;
    zip_set_file_compression(za, zip_uint64_t(i), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  // Closing is what writes the archive, so errors in storing the data show up here.
  ASSERT_EQ(zip_close(za), 0);
}

// A ZIP of stored members written byte by byte, with names and flags no
// library writes: a NUL byte in a name, a name flagged UTF-8 that is not.
struct RawZipEntry {
  std::string name, data;
  uint16_t flags = 0;  // 0x800: the name is UTF-8
  uint8_t madeBy = 0;  // the system: 0 DOS, 3 Unix
};
// Builds the local headers with their data and the central directory side by side in one pass,
// then joins them and adds the end record.
inline std::string RawZip(const std::vector<RawZipEntry>& entries) {
  // Appends the low `bytes` bytes of a number, lowest first, as ZIP fields are stored.
  auto le = [](std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char(v >> (8 * i));
  };
  std::string files, dir;
  for (const RawZipEntry& e : entries) {
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())));
    // Taken before this entry is appended, so it is the offset of its local header. After one
    // entry with a 1-byte name and 1 byte of data, the next starts at 30 + 2 = 32.
    const uint32_t at = uint32_t(files.size());
    files += "PK\3\4";
    le(files, 20, 2), le(files, e.flags, 2), le(files, 0, 2), le(files, 0, 2), le(files, 0x21, 2);
    // The size is written twice because a stored member is as long packed as unpacked.
    le(files, crc, 4), le(files, uint32_t(e.data.size()), 4), le(files, uint32_t(e.data.size()), 4);
    le(files, uint32_t(e.name.size()), 2), le(files, 0, 2);
    // The strings are appended by length, so a NUL byte within a name is kept.
    files += e.name + e.data;
    dir += "PK\1\2";
    // The system goes in the high byte and the version in the low one: Unix gives 3 << 8 | 20 =
    // 0314h.
    le(dir, uint32_t(e.madeBy) << 8 | 20, 2), le(dir, 20, 2), le(dir, e.flags, 2), le(dir, 0, 2), le(dir, 0, 2);
    le(dir, 0x21, 2), le(dir, crc, 4), le(dir, uint32_t(e.data.size()), 4), le(dir, uint32_t(e.data.size()), 4);
    le(dir, uint32_t(e.name.size()), 2), le(dir, 0, 2), le(dir, 0, 2), le(dir, 0, 2), le(dir, 0, 2), le(dir, 0x20, 4);
    le(dir, at, 4);
    dir += e.name;
  }
  std::string end = "PK\5\6";
  le(end, 0, 4), le(end, uint32_t(entries.size()), 2), le(end, uint32_t(entries.size()), 2);
  // The directory follows the members directly, so their total length is also its offset.
  le(end, uint32_t(dir.size()), 4), le(end, uint32_t(files.size()), 4), le(end, 0, 2);
  return files + dir + end;
}

}  // namespace pc::archivers
