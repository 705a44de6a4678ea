// The built archivers started as DOS starts them: by COMMAND.COM along the
// PATH, with the command tail as DOS hands it over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/kit/child_process.h"
#include "tests/kit/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Finds the built programs by looking for PKZIP.EXE, first under the working directory and then
// relative to the test's own executable. The result is made absolute because it becomes a DOS
// drive for the child process; an empty path means that neither place has them.
fs::path Dist() {
  for (fs::path candidate : {fs::path("dist"), fs::read_symlink("/proc/self/exe").parent_path() / "../../dist"})
    if (fs::exists(candidate / "PKZIP.EXE")) return fs::canonical(candidate);
  return {};
}

TEST(ArchiversEndToEnd, TheFrontEndsCommandLinesRunThroughCommandCom) {
  fs::path dist = Dist();
  ASSERT_FALSE(dist.empty()) << "the archivers are not built";
  testkit::TempDir temp;
  fs::path dir = temp.Path();
  fs::create_directories(dir / "docs");
  std::ofstream(dir / "docs" / "a.txt") << "alpha\r\n";
  std::ofstream(dir / "docs" / "b.txt") << "beta\r\n";
  // Runs one command line in a child process as COMMAND.COM /C, with the line passed as a single
  // argument. The temporary directory is drive C and the built programs are drive Z.
  auto run = [&](const std::string& line) {
    testkit::ChildOptions options{.setEnv = {"DOSDRIVES=C=" + dir.string() + ";Z=" + dist.string(), "PATH=Z:\\"},
                                  .dropDosVariables = true,
                                  .inputFromNull = true,
                                  .detach = true};
    options.argv = {(dist / "COMMAND.COM").string(), "/C", line};
    return testkit::RunChild(options);
  };
  // The lines the compress and uncompress commands build.
  for (const char* line :
       {"Z:\\PKZIP.EXE -A C:\\STORE.ZIP C:\\DOCS\\A.TXT", "Z:\\PKZIP.EXE -A C:\\STORE.ZIP C:\\DOCS\\*.*",
        "Z:\\LHARC.EXE A C:\\STORE.LZH C:\\DOCS\\*.*"}) {
    // The order matters: the second PKZIP line adds to the archive the first one made, which
    // already holds A.TXT.
    testkit::ChildResult r = run(line);
    EXPECT_EQ(r.exitCode, 0) << line << "\n" << r.out;
  }
  // The target directories are made on the host before either extractor runs.
  fs::create_directories(dir / "new" / "zip");
  fs::create_directories(dir / "new" / "lzh");
  for (const char* line :
       {"Z:\\PKUNZIP.EXE C:\\STORE.ZIP C:\\NEW\\ZIP\\", "Z:\\LHARC.EXE X C:\\STORE.LZH C:\\NEW\\LZH\\"}) {
    testkit::ChildResult r = run(line);
    EXPECT_EQ(r.exitCode, 0) << line << "\n" << r.out;
  }
  for (const char* sub : {"zip", "lzh"}) {
    std::ifstream a(dir / "new" / sub / "a.txt"), b(dir / "new" / sub / "b.txt");
    // A file that was not extracted reads as an empty string, so the comparisons below also catch
    // a missing one. The extra parentheses keep the compiler from taking the definition for a
    // function declaration.
    std::string ta((std::istreambuf_iterator<char>(a)), {}), tb((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(ta, "alpha\r\n") << sub;
    EXPECT_EQ(tb, "beta\r\n") << sub;
  }
}

}  // namespace
