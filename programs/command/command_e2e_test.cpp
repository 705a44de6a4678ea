// Runs the built COMMAND.COM as a user would, on a drive of host files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/kit/child_process.h"
#include "tests/kit/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The path relative to the working directory is tried first, then the one two levels above the
// test binary's own folder. canonical makes the result absolute, and an empty string tells the
// tests that neither exists.
std::string CommandCom() {
  for (fs::path candidate :
       {fs::path("dist/COMMAND.COM"), fs::read_symlink("/proc/self/exe").parent_path() / "../../dist/COMMAND.COM"}) {
    if (fs::exists(candidate)) return fs::canonical(candidate).string();
  }
  return {};
}

// Runs the program with `args`, the machine variables set as given, no
// terminal; returns what it wrote on standard output.
testkit::ChildResult RunCommandCom(const std::string& program, const std::vector<std::string>& args,
                                   const std::vector<std::string>& machine) {
  testkit::ChildOptions options{.setEnv = machine,
                                .dropDosVariables = true,
                                .inputFromNull = true,
                                .detach = true};  // no controlling terminal: the console writes plain lines
  // The program's path goes first because main passes argv[0] to BootFromEnvironment; its own
  // arguments start at index 1.
  options.argv = {program};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  return testkit::RunChild(options);
}

void Touch(const fs::path& path) {
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024, and DIR should print
  // 03-05-24 2:07p. mktime reads local time, and -1 lets it work out daylight saving.
  when.tm_year = 124, when.tm_mon = 2, when.tm_mday = 5, when.tm_hour = 14, when.tm_min = 7, when.tm_isdst = -1;
  timespec times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops '\n' only, so a '\r' left in the output would fail the comparisons; a final
  // newline adds no empty element.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CommandComEndToEnd, DirOfAFolderOfHostFilesListsThemAsDosWould) {
  std::string program = CommandCom();
  ASSERT_FALSE(program.empty()) << "COMMAND.COM is not built";
  std::string pattern = testkit::MakeTempDir("kvn-e2e");
  ASSERT_FALSE(pattern.empty());
  fs::path dir = pattern;
  auto write = [&](const char* name, const std::string& body, fs::perms perms) {
    // The stream is a temporary, closed at the end of this statement, so the body is written
    // before the mode is narrowed and the time set; a later write would replace that time.
    std::ofstream(dir / name) << body;
    fs::permissions(dir / name, perms);
    Touch(dir / name);
  };
  write("LongFileName.txt", "hello", fs::perms(0644));
  write(".bashrc", "alias x=y\n", fs::perms(0644));
  write("vim", "#!/bin/sh\nexit 0\n", fs::perms(0755));
  write("readonly.txt", "ro", fs::perms(0444));
  write("index.html", "<html>", fs::perms(0644));
  write("Big.Data.bin", std::string(1234567, 'x'), fs::perms(0644));
  fs::create_directory(dir / "Projects");
  Touch(dir / "Projects");

  testkit::ChildResult run =
      RunCommandCom(program, {"/C", "DIR", "C:\\"}, {"DOSDRIVES=C=" + dir.string() + ",label=HOST FILES,free=1048576"});
  const std::string& out = run.out;
  EXPECT_EQ(run.exitCode, 0);
  std::vector<std::string> lines = Lines(out);
  // Four heading lines, six entries and two totals: of the seven items made above, only .bashrc is
  // missing.
  ASSERT_EQ(lines.size(), 12u) << out;
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " Volume in drive C is HOST FILES");
  EXPECT_EQ(lines[2], " Directory of C:\\");
  EXPECT_EQ(lines[3], "");
  // The order is the host's directory order; each line is as DOS shows it.
  // The dot-file is hidden, so DIR leaves it out.
  std::vector<std::string> entries(lines.begin() + 4, lines.begin() + 10);
  // Sorting puts the mangled name of Big.Data.bin first, where the checks on entries[0] expect it.
  std::sort(entries.begin(), entries.end());
  // index.html and LongFileName.txt do not fit 8.3 and get a '~' form, while vim, mode 0755 with
  // no extension, appears as EXE.
  const std::vector<std::string> expected = {
      "ISGWWQ~4                 6 03-05-24   2:07p",
      "LNHQX6~C TXT             5 03-05-24   2:07p",
      "READONLY TXT             2 03-05-24   2:07p",
      "VIM      EXE            17 03-05-24   2:07p",
  };
  for (const auto& want : expected)
    EXPECT_NE(std::find(entries.begin(), entries.end(), want), entries.end()) << want << "\n" << out;
  // A directory shows its creation time where the host keeps one.
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const std::string& l) { return l.rfind("PROJECTS     <DIR>         ", 0) == 0; }),
            1)
      << out;
  // Big.Data.bin: mangled, its last extension kept.
  EXPECT_EQ(entries[0].substr(0, 1), "B");
  EXPECT_EQ(entries[0].substr(8), " BIN     1,234,567 03-05-24   2:07p");
  EXPECT_EQ(entries[0][6], '~') << entries[0];
  // PROJECTS counts as a file but adds no bytes: 5 + 17 + 2 + 6 + 1,234,567 = 1,234,597.
  EXPECT_EQ(lines[10], "        6 file(s)      1,234,597 bytes");
  EXPECT_EQ(lines[11], "                       1,048,576 bytes free");
  testkit::RemoveTempDir(pattern);
}

TEST(CommandComEndToEnd, ABadMachineDescriptionStopsItWithOneLine) {
  std::string program = CommandCom();
  ASSERT_FALSE(program.empty());
  // The value is no number, so BootFromEnvironment fails and main returns 1 before it looks for
  // /C; VER is not reached.
  testkit::ChildResult run = RunCommandCom(program, {"/C", "VER"}, {"DOSMEMORY=lots"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "") << "the reason goes to standard error";
}

}  // namespace
