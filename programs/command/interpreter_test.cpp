/*
 * Drives the interpreter against a TestPc made from host files and checks the text it writes, the
 * current directory, the environment and the Session. Shell keeps one Session for a whole test, so
 * echo state, exit code and exit request pass from one line to the next, and several cases depend
 * on those before them. The programs it starts are small host shell scripts with DOS names, judged
 * by their exit code.
 */
#include "programs/command/interpreter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "pc/dos/dirs.h"
#include "pc/dos/memory_blocks.h"
#include "pc/machine/memory.h"
#include "pc/program/environment.h"
#include "programs/command/builtins.h"
#include "tests/kit/test_pc.h"

namespace {

struct Shell {
  std::string out;
  // The writer captures `this`, so a Shell must stay where it was built; a copy would write into
  // the first one's `out`.
  pc::command::Session session{[this](std::string_view s) { out += s; }};
  std::string Run(std::string_view line) {
    out.clear();
    pc::command::RunLine(session, line);
    return out;
  }
};

std::string CurrentDir() {
  std::string dir;
  pc::GetCurrentDir(0, dir);
  return dir;
}

TEST(Interpreter, InternalCommandsAsDosParsesThem) {
  testkit::TestPc pc({.drives = {{.letter = 'C'}, {.letter = 'D'}}});
  pc.MakeHostDir('C', "sub/deeper");
  Shell sh;
  struct Case {
    const char* line;
    const char* out;
    const char* dir;
  };
  // Order matters: `dir` is the current directory after the line, and the next line starts from
  // there. "CD D:" only reports the directory of D, while "D:" changes to it.
  const Case cases[] = {
      {"ECHO hello  there", "hello  there\r\n", "C:\\"},
      {"echo.", "\r\n", "C:\\"},
      {"ECHO.dotted", "dotted\r\n", "C:\\"},
      {"ECHO", "ECHO is on\r\n", "C:\\"},
      {"ECHO OFF", "", "C:\\"},
      {"ECHO", "ECHO is off\r\n", "C:\\"},
      {"ECHO on", "", "C:\\"},
      {"@ECHO  quiet", "quiet\r\n", "C:\\"},
      {"CD SUB", "", "C:\\SUB"},
      {"CD", "C:\\SUB\r\n", "C:\\SUB"},
      {"chdir deeper", "", "C:\\SUB\\DEEPER"},
      {"CD..", "", "C:\\SUB"},
      {"CD\\", "", "C:\\"},
      {"CD NOWHERE", "Invalid directory\r\n", "C:\\"},
      {"CD D:", "D:\\\r\n", "C:\\"},
      {"D:", "", "D:\\"},
      {"c:", "", "C:\\"},
      {"Q:", "Invalid drive specification\r\n", "C:\\"},
      {"REM anything at all", "", "C:\\"},
      {"NOSUCH /X", "Bad command or file name\r\n", "C:\\"},
      {"README.TXT", "Bad command or file name\r\n", "C:\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sh.Run(c.line), c.out) << c.line;
    EXPECT_EQ(CurrentDir(), c.dir) << c.line;
  }
  sh.Run("EXIT");
  EXPECT_TRUE(sh.session.exitRequested);
}

TEST(Interpreter, SetChangesTheEnvironmentChildrenGet) {
  // An inherited name in mixed case must survive SET's changes to the block.
  testkit::TestPc pc({.environment = {"Keep=me"}});
  Shell sh;
  EXPECT_EQ(sh.Run("SET greeting=Hello World"), "");
  EXPECT_EQ(pc::GetEnv("GREETING"), "Hello World");
  EXPECT_NE(sh.Run("SET").find("\r\nGREETING=Hello World\r\n"), std::string::npos) << "names upper-cased";
  EXPECT_EQ(pc::GetEnv("Keep"), "me");
  sh.Run("SET GREETING=");
  EXPECT_EQ(pc::GetEnv("GREETING"), "");
  EXPECT_EQ(sh.Run("SET NOEQUALS"), "Syntax error\r\n");

  // With the room after the block taken, the block cannot grow.
  uint16_t seg = 0, largest = 0;
  // Asking for more than there is fails but reports the largest free block, which the next call
  // takes whole.
  pc::DosAllocate(0xFFFF, seg, largest);
  ASSERT_EQ(pc::DosAllocate(largest, seg, largest), 0);
  EXPECT_EQ(sh.Run("SET BIG=" + std::string(2000, 'x')), "Out of environment space\r\n");
  EXPECT_EQ(pc::GetEnv("BIG"), "");
  EXPECT_EQ(pc::GetEnv("Keep"), "me") << "nothing was lost";
}

void WriteExecutable(testkit::TestPc& pc, const char* path, const std::string& body) {
  pc.WriteHostFile('C', path, body);
  // Exec needs the execute bit; without it the run ends in "Access denied", as TOOL.COM shows
  // further down.
  chmod(pc.HostPath('C', path).c_str(), 0755);
}

TEST(Interpreter, ProgramsAreFoundWithComExeBatInTurnHereThenAlongPath) {
  testkit::TestPc pc;
  uint16_t largest = 0;
  // Shrinks this program's block to 0x2000 paragraphs (128 KB), so that memory is left for the
  // child programs.
  ASSERT_EQ(pc::DosResizeBlock(pc::PrefixSeg(), 0x2000, largest), 0);
  pc.MakeHostDir('C', "bin");
  WriteExecutable(pc, "tool.exe", "#!/bin/sh\necho exe $1\nexit 4\n");
  WriteExecutable(pc, "tool.com", "#!/bin/sh\necho com $1\n");
  WriteExecutable(pc, "bin/far.exe", "#!/bin/sh\necho far\n");
  pc.WriteHostFile('C', "bin/job.bat", "@echo job\r\n");
  // The first entry does not exist, so finding FAR and JOB takes a search that goes on to the
  // second.
  ASSERT_TRUE(pc::command::SetVariable("PATH", "C:\\NOPE;C:\\BIN"));
  struct Case {
    const char* word;
    const char* found;
  };
  // The result keeps the prefix it was found under: none for the current directory, the typed one
  // for BIN\FAR, the PATH entry for FAR.
  const Case cases[] = {
      {"TOOL", "TOOL.COM"},
      {"tool.exe", "TOOL.EXE"},
      {"FAR", "C:\\BIN\\FAR.EXE"},
      {"JOB", "C:\\BIN\\JOB.BAT"},
      {"BIN\\FAR", "BIN\\FAR.EXE"},
      {"\\TOOL", "\\TOOL.COM"},
      {"NOPE", ""},
      {"TOOL.TXT", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::command::FindProgram(c.word), c.found) << c.word;

  chmod(pc.HostPath('C', "tool.com").c_str(), 0644);  // not executable: the next one is not tried
  Shell sh;
  EXPECT_EQ(sh.Run("TOOL.EXE C:\\"), "");  // the child's output goes to the terminal
  EXPECT_EQ(sh.session.errorLevel, 4);
  // This failure leaves errorLevel at 4, which the ERRORLEVEL cases below rely on.
  EXPECT_EQ(sh.Run("TOOL"), "Access denied\r\n");

  struct Case2 {
    const char* line;
    const char* out;
  };
  // ERRORLEVEL n holds when the last code is n or more, so with code 4 the test for 4 passes and
  // the one for 5 does not.
  const Case2 conditions[] = {
      {"IF ERRORLEVEL 4 ECHO four", "four\r\n"},
      {"IF ERRORLEVEL 5 ECHO five", ""},
      {"IF NOT ERRORLEVEL 5 ECHO below five", "below five\r\n"},
      {"IF EXIST TOOL.EXE ECHO there", "there\r\n"},
      {"if not exist NOPE.TXT echo missing", "missing\r\n"},
      {"IF a==a ECHO same", "same\r\n"},
      {"IF a==b ECHO same", ""},
      {"IF ERRORLEVEL x ECHO ?", "Syntax error\r\n"},
      {"IF nonsense ECHO ?", "Syntax error\r\n"},
  };
  for (const auto& c : conditions) EXPECT_EQ(sh.Run(c.line), c.out) << c.line;
}

TEST(Interpreter, BatchFilesRunLineByLineWithTheirArguments) {
  testkit::TestPc pc;
  pc.MakeHostDir('C', "sub");
  // "\x1A" stands in its own literal because a hex escape takes in all hex digits after it, and
  // the "e" of "echo" is one.
  pc.WriteHostFile('C', "go.bat",
                   "echo %0 [%1] [%2] [%3] 100%%\r\n"
                   "@echo off\r\n"
                   "set WHO=%1\r\n"
                   "echo who=%WHO%\r\n"
                   "shift\r\n"
                   "echo now %1\r\n"
                   "goto skip\r\n"
                   "echo never\r\n"
                   ":skip\r\n"
                   "cd sub\r\n"
                   "call more\r\n"
                   "echo back\r\n"
                   "last\r\n"
                   "echo not after a batch named without CALL\r\n"
                   "\x1A"
                   "echo past the end\r\n");
  // Called without arguments, so %1 is empty and RunLine trims the blank left at the end. The line
  // is not shown because ECHO OFF lasts in the shared Session.
  pc.WriteHostFile('C', "sub/more.bat", "echo more %1\r\n");
  pc.WriteHostFile('C', "sub/last.bat", "echo last\r\nexit\r\necho gone\r\n");
  Shell sh;
  std::string out = sh.Run("GO one two");
  // Only the first line appears with its prompt, as "@echo off" hides itself and the lines after
  // it. SHIFT makes "two" the new %1; LAST replaces GO, and its EXIT stops "gone".
  EXPECT_EQ(out,
            "C:\\>echo GO [one] [two] [] 100%\r\n"
            "GO [one] [two] [] 100%\r\n"
            "who=one\r\n"
            "now two\r\n"
            "more\r\n"
            "back\r\n"
            "last\r\n")
      << out;
  EXPECT_EQ(CurrentDir(), "C:\\SUB");
  EXPECT_TRUE(sh.session.exitRequested);
}

}  // namespace
