/*
 * Follows the prompt from its $ codes, through the form each kind of shell receives, to a real
 * shell started with it. The first two tests compare returned strings; the other two create files
 * under the temp directory and let RunHostShell start processes. A TestPc supplies the current
 * directory and environment that rendering and starting read, so it has to exist during those
 * calls.
 */
#include "programs/command/prompt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "pc/console/headless.h"
#include "pc/dos/dirs.h"
#include "tests/kit/test_pc.h"

namespace {

TEST(Prompt, DollarCodesRenderAsDosRendersThem) {
  testkit::TestPc pc;
  pc.MakeHostDir('C', "work");
  ASSERT_EQ(pc::ChangeDir("C:\\WORK"), 0);
  struct Case {
    const char* prompt;
    const char* shown;
  };
  // In ab$h$hc the two $h codes take back b and then a, leaving c; on empty output $h does
  // nothing. The unknown $k vanishes whole, while a $ at the very end has no code letter and
  // stays.
  const Case cases[] = {
      {"", "C:\\WORK>"}, {"$P$G", "C:\\WORK>"}, {"$n$g", "C>"},       {"$L$B$Q$$", "<|=$"},       {"ab$h$hc", "c"},
      {"$h", ""},        {"a$_b", "a\r\nb"},    {"$e[1m", "\x1B[1m"}, {"$v", "DOS Version 6.22"}, {"x$ky", "xy"},
      {"50%", "50%"},    {"end$", "end$"},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::command::RenderPrompt(c.prompt), c.shown) << c.prompt;
  // The clock decides this text and the time below, so only their fixed lengths are checked; an
  // hour under 10 is padded with a blank.
  std::string date = pc::command::RenderPrompt("$d");
  EXPECT_EQ(date.size(), 14u) << date;  // "Tue 12-22-2026"
  EXPECT_EQ(pc::command::RenderPrompt("$t").size(), 11u);
}

TEST(Prompt, TheShellGetsTheTextWithoutExpandingIt) {
  std::string text = "C:\\$(RM)`X`%~>";
  pc::command::ShellPrompt sh = pc::command::PromptForShell("/bin/sh", text);
  EXPECT_EQ(sh.ps1, "${DOS_PROMPT}") << "the text itself is never in PS1";
  EXPECT_TRUE(sh.rcfile.empty());
  EXPECT_EQ(sh.envfile, "alias EXIT=exit Exit=exit\n");  // the prompt asks for EXIT
  pc::command::ShellPrompt bash = pc::command::PromptForShell("/usr/bin/bash", text);
  // PS1 is set after .bashrc has run, so a prompt set there does not win.
  EXPECT_NE(bash.rcfile.find(". ~/.bashrc\nPS1='${DOS_PROMPT}'\nalias EXIT=exit Exit=exit\n"), std::string::npos)
      << bash.rcfile;
  // zsh gets the text itself, so % is doubled and the CR before an LF is dropped.
  pc::command::ShellPrompt zsh = pc::command::PromptForShell("/bin/zsh", "a\r\n50%>");
  EXPECT_EQ(zsh.ps1, "a\n50%%>");
}

}  // namespace

namespace {

TEST(Prompt, WithoutSlashCTheUsersShellStartsInTheCurrentDirectory) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kvn-shell-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::string shell = pattern + "/myshell", record = pattern + "/record";
  // The script records the PS1, DOS_PROMPT and argument count it receives. Its name is neither
  // bash nor zsh, so its aliases arrive through ENV and the count is 0.
  std::ofstream(shell) << "#!/bin/sh\necho \"$PS1|$DOS_PROMPT|$#\" > " << record << "\npwd >> " << record
                       << "\nexit 5\n";
  chmod(shell.c_str(), 0755);
  {
    testkit::TestPc pc({.environment = {"SHELL=" + shell, "PROMPT=[$p]$g", "PS1=old"}});
    pc.MakeHostDir('C', "work");
    ASSERT_EQ(pc::ChangeDir("C:\\WORK"), 0);
    EXPECT_EQ(pc::command::RunHostShell(), 5);
    std::ifstream in(record);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "${DOS_PROMPT}|[C:\\WORK]>|0");
    EXPECT_EQ(second, std::filesystem::canonical(pc.HostPath('C', "work")).string());
  }
  std::filesystem::remove_all(pattern);
}

// SHELL naming a file that is not there, or a folder: the user is told
// which shell could not be started and why, and gets /bin/sh instead. Each
// case runs in a child process whose standard input is empty, so the shell
// it falls back on ends at once.
TEST(Prompt, AShellThatCannotStartIsNamedAndBinShRunsInstead) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kvn-shell-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::filesystem::create_directory(pattern + "/folder");
  // The folder case depends on WhyNotStarted checking the file type before it looks at the error
  // number.
  const std::pair<std::string, std::string> cases[] = {
      {pattern + "/missing", "there is no such file"},
      {pattern + "/folder", "it is a folder"},
  };
  for (const auto& [shell, why] : cases) {
    SCOPED_TRACE(shell);
    const std::string message = "Cannot start " + shell + " (SHELL): " + why + "; starting /bin/sh.";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      // Failures reach the parent as bits of the exit code, so 3 means both checks failed.
      int code = 0;
      {
        testkit::TestPc pc({.environment = {"SHELL=" + shell}});
        if (pc::command::RunHostShell() != 0) code |= 1;  // /bin/sh ran and ended well
        const std::string said = pc::headless::HostOutput() + pc.Screen();
        if (said.find(message) == std::string::npos) code |= 2;
      }
      // Leaves without running the exit handlers inherited from the parent's test run.
      _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "/bin/sh did not run in its place";
    EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "not said: " << message;
  }
  std::filesystem::remove_all(pattern);
}

}  // namespace
