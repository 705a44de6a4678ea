// Fuzz target: the LZH archive reader (liblhasa's header reader over our
// buffered DOS file, and what we read of the headers ourselves: the stored
// name's NUL bytes and ".." parts, the attribute extension, the MacBinary
// header, the check of how the archive ends). Input: the archive's bytes.
#include <cctype>
#include <cstdint>
#include <string>

#include "programs/archivers/lzh_read.h"
#include "programs/archivers/members.h"
#include "programs/archivers/testing/fuzz_pc.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using namespace pc::archivers;

// The path a member gets below the target stays below it.
void CheckPath(const std::string& name) {
  std::string why, path = SafeMemberPath(name, NameRules::Long, why);
  FUZZ_CHECK(path.empty() != why.empty());
  if (path.empty()) return;
  FUZZ_CHECK(path.front() != '\\' && path.back() != '\\' && path.find("\\\\") == std::string::npos);
  FUZZ_CHECK(path.find('/') == std::string::npos && path.find('\0') == std::string::npos);
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) FUZZ_CHECK(path.empty());
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find('\\', at);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(at, end - at);
    FUZZ_CHECK(part != "." && part != ".." && !part.empty() && part.size() <= 255);
    at = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // What we read of a header ourselves, on the bytes as a header of each
  // level: it stays within them.
  for (uint8_t level = 0; level <= 4; ++level) {
    LzhHeaderExtras extras = ReadHeaderExtras(data, size, level);
    if (level == 0 || level > 3) FUZZ_CHECK(!extras.hasAttr);
  }
  fixture::PutFile("a.lzh", data, size);
  LzhArchive lzh;
  std::string error;
  FUZZ_CHECK(lzh.Open("C:\\A.LZH", error));
  size_t count = 0;
  uint64_t lastData = 0;
  for (LzhMember m; lzh.Next(m);) {
    // Each member lies further on in the file than the one before: the
    // reading ends.
    FUZZ_CHECK(++count <= size);
    FUZZ_CHECK(m.headerStart <= m.dataStart && m.dataStart <= size);
    FUZZ_CHECK(count == 1 || m.dataStart > lastData);
    lastData = m.dataStart;
    FUZZ_CHECK(m.name.find('\0') == std::string::npos);
    FUZZ_CHECK((m.attr & ~0x27) == 0);
    FUZZ_CHECK(m.level <= 3);
    FUZZ_CHECK(!(m.dir && LzhArchive::Decodes(m.method)));
    CheckPath(m.name);
    if (!LzhArchive::Decodes(m.method) || m.size > (1u << 20)) continue;
    uint64_t got = 0;
    std::string e = lzh.Decode([&](const uint8_t*, size_t n) {
      got += n;
      return got <= (2u << 20);
    });
    // A member that decodes whole gave its length at most (less for a
    // MacBinary file, whose data fork alone is the file).
    if (e.empty()) FUZZ_CHECK(got <= m.size);
  }
  FUZZ_CHECK(count > 0 || lzh.NoMembers());
  lzh.EndsDamaged();
  return 0;
}
