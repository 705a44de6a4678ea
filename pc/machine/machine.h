// The description of this PC: its drives, DOS version, memory, EMS, display
// and mouse. Read once from the machine's variables when a program starts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class DriveType : uint8_t {
  Fixed,
  Ram,
  Network,
  Cdrom,
  Subst,
  Floppy360,
  Floppy720,
  Floppy1200,
  Floppy1440,
  Floppy,
};

struct DriveSpec {
  char letter = 'C';    // upper case
  std::string hostDir;  // absolute host directory, no trailing slash (except "/")
  std::string label;    // at most 11 characters; empty: no label
  DriveType type = DriveType::Fixed;
  char substOf = 0;  // for DriveType::Subst
  std::optional<uint64_t> freeBytes;
  std::optional<uint64_t> sizeBytes;
  bool readOnly = false;
};

// Display classes in the order the screen layer codes them (0 to 4).
enum class DisplayClass : uint8_t { Mono = 0, Cga = 1, Mcga = 2, Ega = 3, Vga = 4 };

struct MachineDescription {
  std::vector<DriveSpec> drives;  // in the order given
  uint8_t dosMajor = 6, dosMinor = 22;
  unsigned memoryKB = 640;
  unsigned emsPages = 256;  // 0: no expanded-memory manager
  // For a program another program of the PC started: where the memory its
  // parent left free begins (the first memory control block's segment; 0:
  // DOS's own start), and the EMS pages its parents hold.
  uint16_t firstMcbSeg = 0;
  unsigned emsHeld = 0;
  std::optional<DisplayClass> display;  // unset: vga on colour terminals, mono otherwise
  std::optional<bool> mouse;            // unset: present when the terminal reports mouse events
};

// A variable lookup, so tests can describe a machine without touching the
// process environment. Returns nullopt for an unset variable.
using VariableLookup = std::optional<std::string> (*)(std::string_view name, void* context);

// Parses DOSDRIVES, DOSVERSION, DOSMEMORY, DOSEMS, DOSDISPLAY and DOSMOUSE,
// and DOSMEMORYFROM and DOSEMSHELD, which the PC sets for its children.
// On a bad value returns false and sets `error` to one line naming the variable.
bool ParseMachineDescription(VariableLookup lookup, void* context, MachineDescription& out, std::string& error);

// The same, from the process environment (HOME gives the default drives).
bool MachineDescriptionFromEnvironment(MachineDescription& out, std::string& error);

class Console;  // pc/machine/console.h

// What Boot (pc/boot/boot.h) starts a PC with; each device takes its part.
struct BootOptions {
  MachineDescription machine;
  // Where the screen, keyboard and mouse are: the real terminal or a
  // headless console (pc/console/headless.h). Null: headless.
  std::unique_ptr<Console> console;
  // Host path of the program file being run (gives the DOS program name,
  // the directory searched for the overlay file, and the environment's tail).
  std::string programPath;
  // Host environment ("NAME=value") and current directory the program starts
  // with; empty: the process's own.
  std::vector<std::string> hostEnvironment;
  std::string hostCwd;
  // Size of the program image in bytes (code and data); the heap follows it.
  uint32_t imageBytes = 200 * 1024;
};

// The running PC: true from a Boot that succeeded until Shutdown.
bool Booted();
const MachineDescription& Machine();

// DOS 30h: the version the PC reports, major in the low byte and minor in
// the high byte, as AL and AH hold them.
uint16_t DosVersion();

}  // namespace pc
