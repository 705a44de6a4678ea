// Writes the LZH fixture set into a directory, for the corpus check
// (tests/archive_corpus.sh --lzh-fixtures).
#include <cstdio>
#include <fstream>

#include "programs/archivers/testing/lzh_fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s directory\n", argv[0]);
    return 2;
  }
  for (const auto& a : pc::archivers::fixture::LzhFixtureSet()) {
    std::ofstream out(std::string(argv[1]) + "/" + a.file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(a.bytes.data()), std::streamsize(a.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", a.file.c_str());
      return 1;
    }
  }
  return 0;
}
