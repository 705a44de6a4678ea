// The command kvn as the package installs it (the build's install rules,
// into a folder of the test's own) and the source tree's ./kvn: their
// options and bad input, the directory they start in, and the user's copy
// of the program with its settings, in a real terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/program_drive.h"
#include "tests/e2e/tmux_session.h"
#include "tests/kit/child_process.h"
#include "tests/kit/temp_dir.h"

namespace testkit {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Replaces the one place of `from` in a file by `to` (of the same length).
bool Patch(const fs::path& p, const std::string& from, const std::string& to) {
  std::string bytes = Contents(p);
  size_t at = bytes.find(from);
  if (at == std::string::npos || bytes.find(from, at + 1) != std::string::npos || from.size() != to.size())
    return false;
  bytes.replace(at, from.size(), to);
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  return true;
}

// The package's files installed under a prefix of the test's own, a home
// folder for the user and a folder outside it.
class Installed {
 public:
  Installed() : top_(dir_.Path()) {
    if (top_.empty()) return;
    ChildResult r = RunChild({.argv = {"cmake", "--install", KVN_BUILD_DIR, "--prefix", (top_ / "usr").string()},
                              .inputFromNull = true,
                              .mergeStderr = true});
    if (r.exitCode != 0) {
      ADD_FAILURE() << r.out;
      return;
    }
    fs::create_directories(Home());
    fs::create_directories(top_ / "tmp");
    ready_ = fs::exists(Kvn());
  }
  bool Ready() const { return ready_; }
  fs::path Kvn() const { return top_ / "usr" / "bin" / "kvn"; }
  fs::path Lib() const { return top_ / "usr" / "lib" / "kestravolin"; }
  fs::path Home() const { return top_ / "home"; }
  fs::path Data() const { return Home() / ".local" / "share" / "kestravolin"; }
  fs::path Top() const { return top_; }
  fs::path Errors() const { return top_ / "stderr.txt"; }

  // kvn with `args` in `cwd`, its standard error into Errors(); the
  // machine's drives as kvn gives them unless `env` says otherwise.
  SessionSetup Setup(const fs::path& cwd, std::vector<std::string> args = {}, std::vector<std::string> env = {}) const {
    SessionSetup s;
    s.program = "/bin/sh";
    s.args = {"-c", "\"$0\" \"$@\" 2>\"" + Errors().string() + "\"", Kvn().string()};
    s.args.insert(s.args.end(), args.begin(), args.end());
    s.environment = {"-u",
                     "DOSDRIVES",
                     "-u",
                     "XDG_DATA_HOME",
                     "HOME=" + Home().string(),
                     "TMPDIR=" + (top_ / "tmp").string(),
                     "DOSMOUSE=1",
                     "DOSDISPLAY=vga"};
    s.environment.insert(s.environment.end(), env.begin(), env.end());
    s.workDir = cwd.string();
    return s;
  }

 private:
  TempDir dir_;
  fs::path top_;
  bool ready_ = false;
};

void Leave(TmuxSession& s) {
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitForText("Do you want to QUIT Kestravolin ?")) << s.Text();
  s.Type("y");
  EXPECT_EQ(s.WaitForExit(), 0) << s.Text();
}

struct Ran {
  std::string out, err;
  int code;
};

Ran RunKvn(const std::string& command, const std::vector<std::string>& args, const fs::path& errors) {
  std::vector<std::string> argv = {"/bin/sh", "-c", "\"$0\" \"$@\" 2>\"" + errors.string() + "\"", command};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildResult r = RunChild({.argv = argv,
                            .setEnv = {"HOME=" + errors.parent_path().string()},
                            .dropDosVariables = true,
                            .inputFromNull = true});
  return {r.out, Contents(errors), r.exitCode};
}

// Both commands answer the same command line: --help and --version on
// standard output, every refusal on standard error with exit code 2, an
// unknown option with the usage, a bad directory in one line.
TEST(KvnCommand, BothCommandsAnswerTheirOptionsAndRefuseBadInputInOneLine) {
  Installed kvn;
  ASSERT_TRUE(kvn.Ready());
  const fs::path file = kvn.Top() / "a file";
  Write(file, "x");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;  // what standard output begins with
    std::string err;  // what standard error begins with; "=..." exactly
  };
  const std::string version = std::string("Kestravolin ") + KVN_VERSION + "\n";
  for (const std::string& command : {kvn.Kvn().string(), std::string(KVN_SOURCE_DIR) + "/kvn"}) {
    const std::string name = command == kvn.Kvn().string() ? "kvn" : "./kvn";
    // clang-format off
    const Case cases[] = {
      {{"--help"},              0, "Usage: " + name + " [DIRECTORY]\n", "="},
      {{"--version"},           0, version,                            "="},
      {{"--version", "x", "y"}, 0, version,                            "="},
      {{"-x"},                  2, "",  name + ": unknown option: -x\nUsage: " + name + " [DIRECTORY]\n"},
      {{"--verbose"},           2, "",  name + ": unknown option: --verbose\nUsage: "},
      {{"-"},                   2, "",  name + ": unknown option: -\nUsage: "},
      {{""},                    2, "",  "=" + name + ": the directory's name is empty\n"},
      {{"--", ""},              2, "",  "=" + name + ": the directory's name is empty\n"},
      {{"/no/such/dir"},        2, "",  "=" + name + ": /no/such/dir: no such directory\n"},
      {{file.string()},         2, "",  "=" + name + ": " + file.string() + ": not a directory\n"},
      {{"/", "/"},              2, "",  "=" + name + ": one directory at most, not 2\n"},
      {{"--", "--help"},        2, "",  "=" + name + ": --help: no such directory\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
      std::string shown = name;
      for (const auto& a : c.args) shown += " '" + a + "'";
      Ran r = RunKvn(command, c.args, kvn.Top() / "err.txt");
      EXPECT_EQ(r.code, c.code) << shown << "\n" << r.err;
      EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << shown;
      if (c.out.empty()) {
        EXPECT_EQ(r.out, "") << shown;
      }
      if (c.err.rfind("=", 0) == 0) {
        EXPECT_EQ(r.err, c.err.substr(1)) << shown;
      } else {
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << shown;
      }
    }
    // The usage says what the brief said it would: the drives, the
    // variables, where the settings live and where the guide is.
    const std::string help = RunKvn(command, {"--help"}, kvn.Top() / "err.txt").out;
    for (const char* word : {"DOSDRIVES", "DOSMEMORY", "DOSEMS", "DOSDISPLAY", "DOSMOUSE", "DOSVERSION", "DOSREADDELAY",
                             "drive C:", "Settings:", "KVN.EXE", "Guide:", "--version"})
      EXPECT_NE(help.find(word), std::string::npos) << name << " --help lacks " << word << "\n" << help;
  }
  // The package's usage names the user's own copy.
  const std::string help = RunKvn(kvn.Kvn().string(), {"--help"}, kvn.Top() / "err.txt").out;
  EXPECT_NE(help.find(kvn.Top().string() + "/.local/share/kestravolin/KVN.EXE"), std::string::npos) << help;
}

// Without DOSDRIVES the program starts in the directory it is started in
// (or the one named), on drive C: inside the home folder and D: outside
// it; DOSDRIVES given by the user decides the drives.
TEST(KvnCommand, StartsInTheCurrentDirectoryOrTheOneNamedOnTheDriveThatHoldsIt) {
  Installed kvn;
  ASSERT_TRUE(kvn.Ready());
  const fs::path inside = kvn.Home() / "My Projects" / "Long Folder Name";
  const fs::path outside = kvn.Top() / "Outside Work";
  Write(inside / "notes.txt", "n");
  Write(outside / "sheet.txt", "s");
  struct Case {
    const char* what;
    fs::path cwd;
    std::vector<std::string> args, env;
    const char* drive;
    const char* listed;
  };
  const Case cases[] = {
      {"the current directory in the home folder", inside, {}, {}, "C:", "NOTES   .TXT"},
      {"the current directory outside it", outside, {}, {}, "D:", "SHEET   .TXT"},
      {"a directory named", kvn.Home(), {outside.string()}, {}, "D:", "SHEET   .TXT"},
      {"a directory named after --", kvn.Home(), {"--", inside.string()}, {}, "C:", "NOTES   .TXT"},
      {"DOSDRIVES of the user's", outside, {}, {"DOSDRIVES=E=" + outside.string()}, "E:", "SHEET   .TXT"},
  };
  for (const Case& c : cases) {
    TmuxSession s(kvn.Setup(c.cwd, c.args, c.env));
    ASSERT_TRUE(s.Started()) << c.what;
    ASSERT_TRUE(s.WaitForText(c.listed)) << c.what << "\n" << s.Text();
    EXPECT_EQ(s.Screen().Row(1).rfind(std::string("▌ALT▐ ") + c.drive, 0), 0u) << c.what << "\n" << s.Text();
    Leave(s);
    EXPECT_EQ(Contents(kvn.Errors()), "") << c.what;
  }
  EXPECT_TRUE(fs::exists(kvn.Data() / "KVN.EXE"));
}

// The user's settings live in their copy; a new version brings a new
// copy and carries them into it, unless its block is laid out otherwise.
// The new version here is the shipped program with its version line on
// the start-up screen changed (the package check upgrades between two
// real builds).
TEST(KvnCommand, TheUsersSettingsGoIntoTheCopyOfANewVersionUnlessTheirLayoutChanged) {
  Installed kvn;
  ASSERT_TRUE(kvn.Ready());
  // The version line of the start-up screen, padded to its 39 columns.
  std::string line = std::string(" Kestravolin V") + KVN_DOS_VERSION;
  line += std::string(39 - line.size(), ' ');
  auto newVersion = [&](char last) {
    std::string next = line;
    next[line.find_last_not_of(' ')] = last;
    ASSERT_TRUE(Patch(kvn.Lib() / "KVN.EXE", line, next));
    line = next;
  };
  {
    // The key set switched (Alt+Y) is a setting stored at exit.
    TmuxSession s(kvn.Setup(kvn.Home()));
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(WaitFor(s, [](const TermScreen& t) { return t.Row(1).rfind("▌ALT▐", 0) == 0; })) << s.Text();
    s.Keys("M-y");
    ASSERT_TRUE(WaitFor(s, [](const TermScreen& t) { return t.Row(1).rfind("▌KEY▐", 0) == 0; })) << s.Text();
    Leave(s);
  }
  {
    TmuxSession s(kvn.Setup(kvn.Home()));
    ASSERT_TRUE(WaitFor(s, [](const TermScreen& t) { return t.Row(1).rfind("▌KEY▐", 0) == 0; })) << s.Text();
    Leave(s);
  }
  const std::string before = Contents(kvn.Data() / "KVN.EXE");
  newVersion('9');
  {
    TmuxSession s(kvn.Setup(kvn.Home()));
    ASSERT_TRUE(WaitFor(s, [](const TermScreen& t) { return t.Row(1).rfind("▌KEY▐", 0) == 0; }))
        << "the setting was not carried\n"
        << s.Text();
    Leave(s);
  }
  EXPECT_NE(Contents(kvn.Data() / "KVN.EXE"), before) << "the copy is the new version's";
  EXPECT_EQ(Contents(kvn.Errors()), "");
  // The copy states another layout: the next version refuses to carry it,
  // says so in one line and starts with the shipped settings.
  ASSERT_TRUE(Patch(kvn.Data() / "KVN.EXE", "KVN-SETTINGS-LAYOUT 1 ", "KVN-SETTINGS-LAYOUT 7 "));
  newVersion('8');
  {
    TmuxSession s(kvn.Setup(kvn.Home()));
    ASSERT_TRUE(WaitFor(s, [](const TermScreen& t) { return t.Row(1).rfind("▌ALT▐", 0) == 0; })) << s.Text();
    Leave(s);
  }
  const std::string said = Contents(kvn.Errors());
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("are laid out as this version's are not"), std::string::npos) << said;
  EXPECT_EQ(fs::directory_iterator(kvn.Data()) == fs::directory_iterator(), false);
  for (const auto& e : fs::directory_iterator(kvn.Data()))
    EXPECT_EQ(e.path().filename().string().rfind(".new-", 0), std::string::npos) << "left behind: " << e.path();
}

// A data folder that cannot be written: one line says so, the program
// still starts, and nothing is stored anywhere, the shipped file least.
TEST(KvnCommand, ADataFolderThatCannotBeWrittenStillStartsTheProgramWithoutStoring) {
  Installed kvn;
  ASSERT_TRUE(kvn.Ready());
  Write(kvn.Top() / "plain file", "not a folder");
  const std::string dataHome = (kvn.Top() / "plain file" / "data").string();
  const std::string shipped = Contents(kvn.Lib() / "KVN.EXE");
  for (int run = 0; run < 2; ++run) {
    TmuxSession s(kvn.Setup(kvn.Home(), {}, {"XDG_DATA_HOME=" + dataHome}));
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(WaitFor(s, [](const TermScreen& t) { return t.Row(1).rfind("▌ALT▐", 0) == 0; }))
        << "run " << run << ": a setting was stored\n"
        << s.Text();
    s.Keys("M-y");
    ASSERT_TRUE(WaitFor(s, [](const TermScreen& t) { return t.Row(1).rfind("▌KEY▐", 0) == 0; })) << s.Text();
    Leave(s);
    EXPECT_EQ(Contents(kvn.Errors()),
              "kvn: cannot write " + dataHome + "/kestravolin: your settings are not kept this time\n");
  }
  EXPECT_EQ(Contents(kvn.Lib() / "KVN.EXE"), shipped);
  EXPECT_TRUE(fs::is_empty(kvn.Top() / "tmp")) << "the program's own temporary folder is gone";
}

}  // namespace
}  // namespace testkit
