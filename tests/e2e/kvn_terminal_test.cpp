// The file manager and COMMAND.COM on a pseudo-terminal read byte for byte:
// the character set the locale names, terminals and locales that are not
// there, a terminal larger than the screen, and the host's name of the
// entry under the bar below the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/program_drive.h"
#include "tests/e2e/pty_run.h"
#include "tests/kit/child_process.h"

namespace testkit {
namespace {

namespace fs = std::filesystem;
using pc::testing::FakeTerminal;

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The main screen stands: the info row and the tree's directory on the bottom row.
auto MainScreen(const std::string& top) {
  return [top](const FakeTerminal& t) { return StartsWith(t.Row(0), top) && StartsWith(t.Row(24), "C:\\"); };
}

bool AllAscii(const std::string& bytes) {
  for (unsigned char c : bytes)
    if (c >= 0x80) return false;
  return true;
}

std::string Background(const FakeTerminal::Cell& cell) {
  std::string pen = cell.pen.substr(cell.pen.find('/') + 1);
  return pen.substr(0, pen.find(' '));
}

SessionSetup OnPty(const ProgramDrive& drive, std::vector<std::string> environment, int rows = 25, int cols = 80,
                   const std::string& term = "xterm-256color") {
  SessionSetup setup = drive.Setup();
  // Started in the drive's root, so the tree's bar and the file pane begin there.
  setup.workDir = drive.Root().string();
  setup.environment.insert(setup.environment.end(), environment.begin(), environment.end());
  setup.rows = rows;
  setup.cols = cols;
  setup.term = term;
  return setup;
}

TEST(FileManagerOnAPty, DrawsInTheLocalesCharacterSetWithTheTerminalsLineDrawingWhereItIsNotUtf8) {
  // clang-format off
  const struct { const char* lang; bool utf8; const char* top; } kCases[] = {
    {"LANG=C",       false, "#ALT# C: "},
    {"LANG=C.UTF-8", true,  "▌ALT▐ C: "},
  };
  // clang-format on
  for (const auto& c : kCases) {
    ProgramDrive drive;
    ASSERT_TRUE(drive.Ready());
    PtyRun run(OnPty(drive, {c.lang}));
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitFor(MainScreen(c.top), c.utf8)) << c.lang << "\n" << run.Text(c.utf8);
    FakeTerminal screen = run.Screen(c.utf8);
    // The file pane's frame in single lines, the active tree's in double
    // ones: the terminal's line set has single lines only.
    EXPECT_EQ(screen.At(3, 33).glyph, "┌") << c.lang;
    EXPECT_EQ(screen.At(3, 40).glyph, "─") << c.lang;
    EXPECT_EQ(screen.At(3, 5).glyph, c.utf8 ? "═" : "─") << c.lang;
    EXPECT_EQ(screen.At(5, 1).glyph, c.utf8 ? "║" : "│") << c.lang;
    const std::string& bytes = run.Bytes();
    if (c.utf8) {
      EXPECT_NE(bytes.find("═"), std::string::npos);
      EXPECT_EQ(bytes.find("\x1b(0"), std::string::npos) << "no line set in UTF-8";
    } else {
      EXPECT_TRUE(AllAscii(bytes)) << "an ASCII terminal gets no byte above 7Fh";
      EXPECT_NE(bytes.find("\x1b(0"), std::string::npos) << "the lines come from the line set";
      EXPECT_FALSE(screen.InLineDrawing()) << "each frame leaves the line set";
    }
  }
}

TEST(FileManagerOnAPty, AnUnknownTerminalLocaleOrSizeStillGivesAUsableScreen) {
  // clang-format off
  const struct { const char* what; std::vector<std::string> env; const char* term; int rows, cols; bool utf8;
                 const char* top; const char* corner; } kCases[] = {
    {"a TERM without terminfo", {"LANG=C"}, "no-such-terminal-here", 25, 80, false, "#ALT# C: ", "+"},
    {"a UTF-8 locale not installed", {"LANG=xx_YY.UTF-8"}, "xterm-256color", 25, 80, true, "▌ALT▐ C: ", "┌"},
    {"a locale naming no codeset", {"LANG=xx_YY"}, "xterm-256color", 25, 80, false, "#ALT# C: ", "┌"},
    {"a terminal that reports no size", {"LANG=C.UTF-8"}, "xterm-256color", 0, 0, true, "▌ALT▐ C: ", "┌"},
  };
  // clang-format on
  for (const auto& c : kCases) {
    ProgramDrive drive;
    ASSERT_TRUE(drive.Ready());
    PtyRun run(OnPty(drive, c.env, c.rows, c.cols, c.term));
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitFor(MainScreen(c.top), c.utf8)) << c.what << "\n" << run.Text(c.utf8);
    FakeTerminal screen = run.Screen(c.utf8);
    EXPECT_EQ(screen.At(3, 33).glyph, c.corner) << c.what;
    if (!c.utf8) {
      EXPECT_TRUE(AllAscii(run.Bytes())) << c.what;
    }
  }
}

// Drive C: holds the program's folder and one file of a long name.
class LongNameDrive : public ProgramDrive {
 public:
  explicit LongNameDrive(const std::string& name) {
    if (Ready()) std::ofstream(Root() / name) << "text\n";
  }
};

constexpr const char* kEnd = "\x1b[F";
constexpr const char* kUp = "\x1b[A";

// Tab to the file pane, whose bar starts on the drive entry; the loop throws
// type-ahead away after a command, so the next key waits for that.
bool ToFilePane(PtyRun& run, bool utf8) {
  run.Send("\t");
  return run.WaitFor([](const FakeTerminal& t) { return StartsWith(t.Row(24), " C:\\"); }, utf8);
}

TEST(FileManagerOnAPty, ABiggerTerminalShowsTheBackdropAroundTheScreenAndTheHostNameBelowIt) {
  LongNameDrive drive("My Long Name.txt");
  ASSERT_TRUE(drive.Ready());
  const std::string root = drive.Root().string();
  PtyRun run(OnPty(drive, {"LANG=C.UTF-8"}, 40, 100));
  ASSERT_TRUE(run.Started());
  auto strip = [](const std::string& text) {
    return [text](const FakeTerminal& t) { return t.Row(25).substr(0, text.size() + 1) == text + " "; };
  };
  // The tree's bar is on the root: its host folder.
  ASSERT_TRUE(run.WaitFor(strip(root), true)) << run.Text(true);
  FakeTerminal screen = run.Screen(true);
  const std::string backdrop = Background(screen.At(2, 79));
  ASSERT_NE(backdrop, "-") << "row 3 is the backdrop";
  for (int r = 0; r < 25; ++r)
    for (int c = 80; c < 100; ++c) ASSERT_EQ(Background(screen.At(r, c)), backdrop) << "beside, " << r << "," << c;
  for (int r = 26; r < 40; ++r)
    for (int c = 0; c < 100; ++c) ASSERT_EQ(Background(screen.At(r, c)), backdrop) << "below, " << r << "," << c;
  for (int c = 0; c < 100; ++c) ASSERT_EQ(screen.At(25, c).pen, "-/-") << "the host line in the terminal's colours";

  // The file pane: the drive entry first, then the file at the end.
  ASSERT_TRUE(ToFilePane(run, true)) << run.Text(true);
  run.Send(kEnd);
  ASSERT_TRUE(run.WaitFor(strip(root + "/My Long Name.txt"), true)) << run.Text(true);
  // A move repaints the host line alone of what is outside the screen.
  const size_t before = run.Bytes().size();
  run.Send(kUp);
  ASSERT_TRUE(run.WaitFor(strip(root), true)) << run.Text(true);
  const std::string move = run.Bytes().substr(before);
  EXPECT_EQ(move.find("\x1b[K"), std::string::npos);
  EXPECT_EQ(move.find("\x1b[J"), std::string::npos);
  EXPECT_NE(move.find("\x1b[2K"), std::string::npos);
}

TEST(FileManagerOnAPty, An80x25TerminalShowsNothingOfTheHostNamesOrTheBorder) {
  LongNameDrive drive("My Long Name.txt");
  ASSERT_TRUE(drive.Ready());
  PtyRun run(OnPty(drive, {"LANG=C.UTF-8"}));
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor(MainScreen("▌ALT▐ C: "), true)) << run.Text(true);
  ASSERT_TRUE(ToFilePane(run, true)) << run.Text(true);
  run.Send(kEnd);
  ASSERT_TRUE(run.WaitFor([](const FakeTerminal& t) { return StartsWith(t.Row(24), " M0WJVM~G.TXT"); }, true))
      << run.Text(true);
  const std::string& bytes = run.Bytes();
  EXPECT_EQ(bytes.find("My Long Name"), std::string::npos);
  EXPECT_EQ(bytes.find(drive.Root().string()), std::string::npos);
  for (const char* erase : {"\x1b[K", "\x1b[2K", "\x1b[J"})
    EXPECT_EQ(bytes.find(erase), std::string::npos) << erase + 1;
}

TEST(FileManagerOnAPty, TheHostNameShowsControlCharactersEscapedAndWhatTheSetLacksAsAQuestionMark) {
  LongNameDrive drive("Caf\xC3\xA9\x01\x1b[31m.txt");
  ASSERT_TRUE(drive.Ready());
  const std::string root = drive.Root().string();
  PtyRun run(OnPty(drive, {"LANG=C"}, 30, 90));
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor(MainScreen("#ALT# C: "), false)) << run.Text(false);
  ASSERT_TRUE(ToFilePane(run, false)) << run.Text(false);
  run.Send(kEnd);
  const std::string shown = root + "/Caf?\\x01\\x1B[31m.txt";
  ASSERT_TRUE(run.WaitFor([&](const FakeTerminal& t) { return StartsWith(t.Row(25), shown); }, false))
      << run.Text(false);
  const std::string& bytes = run.Bytes();
  EXPECT_EQ(bytes.find('\x01'), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[31m"), std::string::npos) << "the name's own escape never reaches the terminal";
  EXPECT_TRUE(AllAscii(bytes));
}

TEST(CommandComOnAPty, TypeWritesBoxesInTheLocalesSetOnATerminalAndThroughAPipe) {
  const std::string command = std::string(KVN_DIST_DIR) + "/COMMAND.COM";
  ASSERT_TRUE(fs::exists(command));
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  std::ofstream(fs::path(dir.Path()) / "boxes.txt", std::ios::binary) << "\xC9\xCD\xCD\xBB\r\n\xBA\x82\x9C\xBA\r\n";
  SessionSetup setup;
  setup.program = command;
  setup.args = {"/C", "TYPE", "BOXES.TXT"};
  setup.environment = {"DOSDRIVES=C=" + dir.Path()};
  setup.workDir = dir.Path();
  setup.term = "xterm-256color";
  // clang-format off
  const struct { const char* lang; const char* first; const char* second; } kOnATerminal[] = {
    {"LANG=C",       "\x1b(0lqqk\x1b(B\r\n", "\x1b(0x\x1b(Be\x1b(0}x\x1b(B\r\n"},
    {"LANG=C.UTF-8", "╔══╗\r\n",             "║é£║\r\n"},
  };
  // clang-format on
  for (const auto& c : kOnATerminal) {
    setup.environment.resize(1);
    setup.environment.push_back(c.lang);
    PtyRun run(setup);
    ASSERT_TRUE(run.Started());
    const std::string lines = std::string(c.first) + c.second;
    ASSERT_TRUE(run.WaitFor([&](const FakeTerminal&) { return run.Bytes().find(lines) != std::string::npos; }, true))
        << c.lang << ": " << run.Bytes();
  }
  // clang-format off
  const struct { const char* lang; const char* lines; } kThroughAPipe[] = {
    {"LANG=C",       "+--+\n|eL|\n"},
    {"LANG=C.UTF-8", "╔══╗\n║é£║\n"},
  };
  // clang-format on
  for (const auto& c : kThroughAPipe) {
    ChildResult out = RunChild({.argv = {command, "/C", "TYPE", "BOXES.TXT"},
                                .setEnv = {"DOSDRIVES=C=" + dir.Path(), c.lang, "LC_ALL=", "LC_CTYPE="},
                                .cwd = dir.Path(),
                                .inputFromNull = true});
    EXPECT_EQ(out.exitCode, 0) << c.lang;
    EXPECT_EQ(out.out, c.lines) << c.lang;
  }
}

}  // namespace
}  // namespace testkit
