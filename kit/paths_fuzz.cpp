// Fuzz target: the parts of DOS paths.
// Input: one byte whose low two bits give an extension length, that many
// bytes for its letters, then the path.
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/paths.h"
#include "tests/fuzz/fuzz_check.h"

namespace {
bool HasSeparator(std::string_view s) { return s.find_first_of("\\:") != std::string_view::npos; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t extLength = data[0] & 3;
  if (size < 1 + extLength) return 0;
  std::string ext;
  for (size_t i = 0; i < extLength; ++i) ext += char('A' + data[1 + i] % 26);
  std::string_view path(reinterpret_cast<const char*>(data + 1 + extLength), size - 1 - extLength);

  std::string withSlash = kit::AddBackslash(path);
  FUZZ_CHECK(withSlash.starts_with(path) && withSlash.size() <= path.size() + 1);
  FUZZ_CHECK(withSlash.back() == '\\' || withSlash.back() == ':');
  FUZZ_CHECK(kit::AddBackslash(withSlash) == withSlash);

  std::string dir = kit::DirPart(path), file = kit::FilePart(path);
  FUZZ_CHECK(path.starts_with(dir));
  FUZZ_CHECK(!HasSeparator(file) && file.size() <= 64);
  if (file.size() < 64) FUZZ_CHECK(path.ends_with(file));
  FUZZ_CHECK(dir.size() + file.size() <= path.size());
  std::string name = kit::NamePart(path);
  FUZZ_CHECK(file.starts_with(name) && name.find('.') == std::string::npos);
  std::string pathExt = kit::ExtPart(path);
  FUZZ_CHECK(pathExt.size() <= 3 && pathExt.find('\\') == std::string::npos);

  // A forced extension is the one the path then has, and a default one
  // leaves a path with an extension alone.
  std::string forced = kit::ForceExtension(path, ext);
  FUZZ_CHECK(forced.ends_with("." + ext));
  FUZZ_CHECK(kit::ExtPart(forced) == ext);
  FUZZ_CHECK(kit::DirPart(forced) == dir);
  FUZZ_CHECK(kit::ForceExtension(forced, ext) == forced);
  FUZZ_CHECK(kit::DefaultExtension(forced, "TXT") == forced);
  std::string defaulted = kit::DefaultExtension(path, ext);
  FUZZ_CHECK(defaulted == std::string(path) || defaulted == forced);

  FUZZ_CHECK(kit::HasWildcards(path) == (path.find_first_of("*?") != std::string_view::npos));
  return 0;
}
