/*
 * Boots a PC inside the test process from a PcSetup and lets a test work it from outside: files
 * through the host's file system, input through the headless console, and the screen by reading
 * its cells. The constructor settles the drives' folders first, since the start directory, HOME
 * and the program's path are built from them. The pc:: calls name no machine, so input and screen
 * methods act on the PC that is running. Rows and columns count from 1 here and are turned into
 * counts from 0 on the way in.
 */
#include "tests/kit/test_pc.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "pc/bios/keyboard.h"
#include "pc/boot/boot.h"
#include "pc/console/headless.h"
#include "pc/keyboard/key_codes.h"
#include "pc/machine/memory.h"
#include "pc/mouse/mouse.h"
#include "pc/video/cp437.h"
#include "pc/video/video.h"
#include "tests/kit/temp_dir.h"

namespace fs = std::filesystem;

namespace testkit {
namespace {

struct Lookup {
  // std::less<> lets find take a string_view without building a string first.
  std::map<std::string, std::string, std::less<>> vars;
};

// The parser's view of an environment: `context` is the Lookup passed along with this function,
// and a name it lacks gives nullopt.
std::optional<std::string> LookupVar(std::string_view name, void* context) {
  auto* lookup = static_cast<Lookup*>(context);
  auto it = lookup->vars.find(name);
  if (it == lookup->vars.end()) return std::nullopt;
  return it->second;
}

}  // namespace

// The loop writes each new folder back into setup_, where HostDir finds it later. Only folders
// made here go into tempDirs_, so one that the test supplied is not removed by the destructor.
TestPc::TestPc(PcSetup setup) : setup_(std::move(setup)) {
  for (auto& drive : setup_.drives) {
    if (drive.hostDir.empty()) {
      drive.hostDir = MakeTempDir("kvn-drive");
      tempDirs_.push_back(drive.hostDir);
    }
  }
  Lookup lookup;
  lookup.vars["DOSVERSION"] = setup_.dosVersion;
  lookup.vars["DOSMEMORY"] = std::to_string(setup_.memoryKB);
  lookup.vars["DOSEMS"] = std::to_string(setup_.emsPages);
  lookup.vars["DOSDISPLAY"] = setup_.display;
  lookup.vars["DOSMOUSE"] = setup_.mouse ? "1" : "0";
  pc::MachineDescription machine;
  std::string error;
  // The drives come straight from the setup; only the scalar settings go
  // through the parser, so a test's drive list needs no escaping.
  lookup.vars["DOSDRIVES"] = "C=/";
  if (!pc::ParseMachineDescription(&LookupVar, &lookup, machine, error)) {
    ADD_FAILURE() << "machine description: " << error;
  }
  // Must follow the parsing, as it replaces the drive list that "C=/" stood in for.
  machine.drives = setup_.drives;
  machine.firstMcbSeg = setup_.firstMcbSeg;
  machine.emsHeld = setup_.emsHeld;

  pc::BootOptions options;
  options.machine = machine;
  options.console = pc::MakeHeadlessConsole({.rows = setup_.terminalRows,
                                             .cols = setup_.terminalCols,
                                             .color = setup_.display != "mono",
                                             .mouse = setup_.mouse});
  // Takes the first drive in the list, whatever its letter, so the list must not be empty.
  const std::string& cdir = setup_.drives.front().hostDir;
  options.hostCwd = setup_.startDir.empty() ? cdir : cdir + "/" + setup_.startDir;
  // The list is built from scratch and not from the test process's environment, so variables set
  // on the host do not get into it.
  options.hostEnvironment = {"PATH=", "HOME=" + cdir};
  for (const auto& var : setup_.environment) options.hostEnvironment.push_back(var);
  std::string programDir = cdir;
  if (setup_.programOffTheDrives) {
    programDir = MakeTempDir("kvn-program");
    tempDirs_.push_back(programDir);
    // The program's file is there, so its environment names it in full.
    std::ofstream(programDir + "/TEST.EXE") << "";
  }
  // Without programOffTheDrives this only names a file in the first drive's folder; the
  // constructor does not create it.
  options.programPath = programDir + "/TEST.EXE";
  options.imageBytes = setup_.imageBytes;
  // A failed boot marks the test as failed but does not stop it, as a constructor has no result to
  // return.
  if (!pc::Boot(std::move(options), error)) ADD_FAILURE() << "boot: " << error;
}

// The PC is shut down before its folders go, so it is not left running over drives that have
// vanished.
TestPc::~TestPc() {
  pc::Shutdown();
  for (const auto& dir : tempDirs_) RemoveTempDir(dir);
}

const std::string& TestPc::HostDir(char drive) const {
  for (const auto& d : setup_.drives)
    if (d.letter == drive) return d.hostDir;
  // Static, because the function returns a reference that must outlive the call.
  static const std::string none;
  ADD_FAILURE() << "no drive " << drive;
  return none;
}

// An empty `relative` gives the drive's folder itself, with no slash at the end.
std::string TestPc::HostPath(char drive, std::string_view relative) const {
  std::string path = HostDir(drive);
  if (!relative.empty()) {
    path += '/';
    path += relative;
  }
  return path;
}

// Makes missing parent folders and replaces a file that is already there. Binary mode keeps the
// bytes exactly as given.
void TestPc::WriteHostFile(char drive, std::string_view relative, std::string_view contents) const {
  fs::path path = HostPath(drive, relative);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(contents.data(), std::streamsize(contents.size()));
}

void TestPc::MakeHostDir(char drive, std::string_view relative) const {
  fs::create_directories(HostPath(drive, relative));
}

// A missing file also reads as empty, so an empty result does not prove that the file exists.
std::string TestPc::ReadHostFile(char drive, std::string_view relative) const {
  std::ifstream in(HostPath(drive, relative), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void TestPc::Key(uint16_t code) { pc::headless::PushKey(code); }

void TestPc::Keys(std::initializer_list<uint16_t> codes) {
  for (uint16_t code : codes) Key(code);
}

// Walks the BIOS ring from head to tail without moving either, so the keystrokes stay there for
// the program. Equal pointers mean an empty buffer.
std::string TestPc::BufferedKeys() {
  std::string keys;
  uint16_t at = pc::PeekW(pc::kBiosSeg, pc::kKbdHead);
  const uint16_t tail = pc::PeekW(pc::kBiosSeg, pc::kKbdTail);
  while (at != tail) {
    // Each keystroke takes two bytes and only the first, its character, is kept. From the last
    // slot, kKbdBufferEnd - 2, the step reaches the end and wraps to kKbdBufferStart.
    keys += char(pc::PeekB(pc::kBiosSeg, at));
    at = uint16_t(at + 2);
    if (at >= pc::kKbdBufferEnd) at = pc::kKbdBufferStart;
  }
  return keys;
}

void TestPc::Type(std::string_view ascii) {
  for (char c : ascii) Key(KeyFor(c));
}

// The console counts cells from 0, so the top left cell (1, 1) is pushed as (0, 0).
void TestPc::Press(int row, int col, uint8_t button) {
  pc::headless::PushMouse(pc::MouseEvent::Press, button, row - 1, col - 1);
}

void TestPc::Release(int row, int col, uint8_t button) {
  pc::headless::PushMouse(pc::MouseEvent::Release, button, row - 1, col - 1);
}

void TestPc::MoveMouse(int row, int col) { pc::headless::PushMouse(pc::MouseEvent::Move, 0, row - 1, col - 1); }

void TestPc::Click(int row, int col, uint8_t button) {
  Press(row, col, button);
  Release(row, col, button);
}

// A cell is two bytes, character then attribute. With 80 columns, row 2 starts at byte (1 * 80 +
// 0) * 2 = 160. A row off the screen gives an empty string.
std::string TestPc::RowBytes(int row) const {
  std::string bytes;
  const uint8_t* cells = pc::ScreenCells();
  int cols = pc::ScreenCols();
  if (row < 1 || row > pc::ScreenRows()) return bytes;
  for (int c = 0; c < cols; ++c) bytes += char(cells[((row - 1) * cols + c) * 2]);
  return bytes;
}

// One cell may become several UTF-8 bytes, so an index into this string is not a column; RowBytes
// has one byte per column.
std::string TestPc::Row(int row) const { return pc::Cp437ToUtf8(RowBytes(row)); }

// Cuts by cells first and converts afterwards, so `col` and `length` count columns. A start off
// the row gives an empty string, and a run past its end is cut short.
std::string TestPc::Text(int row, int col, int length) const {
  std::string bytes = RowBytes(row);
  if (col < 1 || col > int(bytes.size())) return {};
  return pc::Cp437ToUtf8(bytes.substr(col - 1, length));
}

// Unlike RowBytes this does not check the range: the caller must name a cell on the screen.
uint8_t TestPc::Char(int row, int col) const {
  return pc::ScreenCells()[((row - 1) * pc::ScreenCols() + (col - 1)) * 2];
}

uint8_t TestPc::Attr(int row, int col) const {
  return pc::ScreenCells()[((row - 1) * pc::ScreenCols() + (col - 1)) * 2 + 1];
}

// Columns run on without clipping: on 80 columns, column 81 of row 1 is column 1 of row 2. The run
// must end on the screen.
std::string TestPc::Attrs(int row, int col, int length) const {
  std::string out;
  char buf[4];
  for (int i = 0; i < length; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", Attr(row, col + i));
    if (i) out += ' ';
    out += buf;
  }
  return out;
}

std::string TestPc::Screen() const {
  std::string out;
  for (int r = 1; r <= pc::ScreenRows(); ++r) out += Row(r) + "\n";
  return out;
}

// Where char is signed, a byte such as 82h would be negative; the cast makes it 130 before it is
// widened.
uint16_t KeyFor(char c) { return pc::CharKey(uint8_t(c)); }

}  // namespace testkit
