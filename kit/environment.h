// DOS environment blocks: "NAME=value" strings each ending in a NUL, an
// empty string, then (DOS 3 and later) the word 1 and the program's name.
// A block is a DOS memory block of its own, addressed by its segment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct EnvRec {
  uint16_t seg = 0;   // 0: no block
  uint16_t size = 0;  // bytes the block holds
};

// The program's current environment: the segment at offset 2Ch of its
// prefix, the size from the block's memory control block.
EnvRec CurrentEnvironment();
// A new, empty block of at least `size` bytes; false (and seg 0) when DOS
// has no memory for it.
bool NewEnvironment(EnvRec& env, uint16_t size);
// Gives the block back to DOS; `env` becomes empty.
void DisposeEnvironment(EnvRec& env);
// Copies the variables and the program name of `from` into `to`; false,
// leaving `to` empty of variables, when they do not fit.
bool CopyEnvironment(const EnvRec& from, EnvRec& to);
// Bytes in use: the variables, the empty string, the count and the name.
uint16_t EnvironmentUsed(const EnvRec& env);

// The value of a variable (names compared without regard to case); empty
// when it is not set.
std::string GetEnvVar(const EnvRec& env, std::string_view name);
// Sets a variable, replacing its old value; an empty value removes it. The
// program name moves behind the variables. False, with the block unchanged,
// when the name is empty or holds "=" or a NUL, or the block has no room.
bool SetEnvVar(EnvRec& env, std::string_view name, std::string_view value);
// All "NAME=value" strings in their order.
std::vector<std::string> EnvStrings(const EnvRec& env);

// The program name behind the variables; empty when there is none.
std::string EnvProgramName(const EnvRec& env);
bool SetEnvProgramName(EnvRec& env, std::string_view name);

// Makes the block the program's current environment (offset 2Ch of its
// prefix). The old block is not given back.
void MakeCurrentEnvironment(const EnvRec& env);

}  // namespace kit
