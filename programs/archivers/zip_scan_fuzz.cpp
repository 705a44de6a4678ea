// Fuzz target: our reading of a ZIP archive's central directory beside
// libzip (the names' NUL bytes, the bytes given in place of a flag that
// says UTF-8 of a name that is not), and the archive opened through it.
// Input: the archive's bytes.
#include <zip.h>

#include <cctype>
#include <cstdint>
#include <string>

#include "programs/archivers/members.h"
#include "programs/archivers/testing/fuzz_pc.h"
#include "programs/archivers/zip_common.h"
#include "programs/archivers/zip_scan.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pc::archivers;
  fixture::PutFile("a.zip", data, size);
  const ZipScan scan = ScanZip("C:\\A.ZIP", false);
  // What is given in place lies within the file, each place once.
  for (size_t i = 0; i < scan.patches.size(); ++i) {
    FUZZ_CHECK(scan.patches[i].first < size);
    FUZZ_CHECK(i == 0 || scan.patches[i - 1].first < scan.patches[i].first);
  }
  std::string error;
  ZipScan again;
  zip_t* za = OpenZip("C:\\A.ZIP", ZIP_RDONLY | ZIP_CHECKCONS, error, &again);
  FUZZ_CHECK(again.ok == scan.ok && again.patches == scan.patches && again.nulInName == scan.nulInName);
  if (!za) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  const zip_int64_t n = zip_get_num_entries(za, 0);
  // A directory read whole has every entry the library has.
  if (scan.ok) FUZZ_CHECK(size_t(n) <= scan.nulInName.size() || scan.nulInName.empty());
  for (zip_int64_t i = 0; i < n && i < 1000; ++i) {
    const std::string name = ZipMemberName(za, zip_uint64_t(i), true);
    std::string why, path = SafeMemberPath(name, NameRules::Long, why);
    FUZZ_CHECK(path.empty() != why.empty());
    FUZZ_CHECK(path.find("..\\") != 0 && path.find("\\..\\") == std::string::npos && path != "..");
  }
  zip_discard(za);
  return 0;
}
