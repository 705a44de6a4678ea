// The DOS environment of the running program: the block its prefix names at
// offset 2Ch, "NAME=value" strings each ending in a NUL, an empty string,
// the word 1 and the program's full DOS name (DOS 3 and later).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct DosEnvironment {
  std::vector<std::string> vars;  // "NAME=value", in the block's order
  std::string programName;        // empty when the block has none
  bool hasProgramName = false;    // the count word and a complete name follow the strings
};

// The `size` bytes of a block taken apart. A string that the end of the
// block cuts off ends it: the strings before it are kept, it and the
// program name are not.
DosEnvironment ParseEnvironment(const uint8_t* bytes, size_t size);
// The block at `envSeg` (0: the current one), read no further than its
// memory block reaches.
DosEnvironment ReadEnvironment(uint16_t envSeg = 0);
uint16_t EnvironmentSeg();  // the word at PSP:2Ch
// Writes the block into `capacity` bytes at `seg`; variables that do not fit
// are left out from the last one back. Returns the bytes used.
uint32_t WriteEnvironment(uint16_t seg, uint32_t capacity, const DosEnvironment& env);

// A variable of the current environment (the name compared without regard
// to case, as COMMAND.COM upper-cases the names it sets); empty when unset.
std::string GetEnv(std::string_view name);

// The environment in host form for a child process: PATH turned back into
// host directories (entries that name nothing on a drive left out) and
// followed by the folders of the host's PATH that no drive holds, a COMSPEC
// naming COMMAND.COM into the host file of the interpreter.
std::vector<std::string> HostFormEnvironment(uint16_t envSeg = 0);

// The host file of the PC's command interpreter: COMMAND.COM beside the
// program's own file, or where an installed copy without one finds it.
std::string CommandInterpreterHostPath();

}  // namespace pc
