// A PC for tests, built in-process over temporary directories:
//
//   testkit::TestPc pc({.drives = {{.letter = 'C'}, {.letter = 'A', .type = pc::DriveType::Floppy1440}},
//                       .dosVersion = "3.20", .emsPages = 0});
//
// Every drive whose hostDir is empty gets a fresh temporary directory, removed
// again with the PC. The screen is read back 1-based (row 1, column 1 the top
// left cell), as the component pack's screen calls count.
#pragma once

#include <cstdlib>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine/machine.h"

namespace testkit {

struct PcSetup {
  std::vector<pc::DriveSpec> drives = {{.letter = 'C'}};
  std::string dosVersion = "6.22";
  unsigned memoryKB = 640;
  unsigned emsPages = 256;
  std::string display = "vga";  // mono, cga, mcga, ega, vga
  bool mouse = true;
  int terminalRows = 50;  // the headless terminal's size
  int terminalCols = 80;
  // Host directory (relative to drive C:'s root) to start in; empty: the root.
  std::string startDir;
  std::vector<std::string> environment;  // extra NAME=value for the DOS environment
  uint32_t imageBytes = 200 * 1024;
  // As a program another program of the PC started (DOSMEMORYFROM, DOSEMSHELD).
  uint16_t firstMcbSeg = 0;
  unsigned emsHeld = 0;
  // The program's file (an empty TEST.EXE) in a temporary folder of its
  // own, on no drive (the PC gives that folder a drive), instead of in
  // drive C:'s root.
  bool programOffTheDrives = false;
};

class TestPc {
 public:
  explicit TestPc(PcSetup setup = {});
  ~TestPc();
  TestPc(const TestPc&) = delete;
  TestPc& operator=(const TestPc&) = delete;

  // Host side of the drives.
  const std::string& HostDir(char drive) const;
  // Host path of a path relative to a drive's root, written with '/'.
  std::string HostPath(char drive, std::string_view relative) const;
  void WriteHostFile(char drive, std::string_view relative, std::string_view contents) const;
  void MakeHostDir(char drive, std::string_view relative) const;
  std::string ReadHostFile(char drive, std::string_view relative) const;

  // Input.
  void Key(uint16_t code);
  void Keys(std::initializer_list<uint16_t> codes);
  void Type(std::string_view ascii);                 // plain keys with their scan codes
  void Click(int row, int col, uint8_t button = 1);  // press and release, 1-based cell
  void Press(int row, int col, uint8_t button = 1);
  void Release(int row, int col, uint8_t button = 1);
  void MoveMouse(int row, int col);
  // What the BIOS keyboard buffer holds, one character per keystroke.
  static std::string BufferedKeys();

  // The screen, 1-based.
  std::string Row(int row) const;                        // UTF-8 glyphs of the whole row
  std::string RowBytes(int row) const;                   // CP437 bytes
  std::string Text(int row, int col, int length) const;  // UTF-8
  uint8_t Char(int row, int col) const;
  uint8_t Attr(int row, int col) const;
  // The attributes of a run of cells as hex pairs ("1E 1E 70").
  std::string Attrs(int row, int col, int length) const;
  std::string Screen() const;  // all rows, '\n' after each

 private:
  PcSetup setup_;
  std::vector<std::string> tempDirs_;
};

// The PC key code of a plain ASCII character as a US keyboard gives it.
uint16_t KeyFor(char c);

// One PC for the whole process (a fuzz target's run, which boots once),
// shut down, and its drive's folder removed, at exit, before the statics it
// stands on go.
inline TestPc& ProcessPc() {
  static TestPc* pc = [] {
    auto* made = new TestPc({.terminalRows = 25});
    std::atexit([] { delete &ProcessPc(); });
    return made;
  }();
  return *pc;
}

}  // namespace testkit
