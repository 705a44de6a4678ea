// Building the environment block at start, for program_init.cpp and tests.
#pragma once

#include "pc/internal/inside_pc.h"

#include <string>
#include <vector>

#include "pc/program/environment.h"

namespace pc::internal {

// The host file of the PC's own COMMAND.COM: the one beside `programPath`,
// else the one the environment's COMSPEC names in host form (as a parent
// PC passes it), else the first along the host PATH, else C:\COMMAND.COM;
// failing all, the name beside the program.
std::string FindCommandInterpreter(const std::vector<std::string>& hostEnvironment, const std::string& programPath);
void SetCommandInterpreterHostPath(const std::string& path);

// The host environment in DOS form: COMSPEC first (the DOS name of
// FindCommandInterpreter's file), PATH in DOS form, the rest as it is.
DosEnvironment DosFormEnvironment(const std::vector<std::string>& hostEnvironment, const std::string& programPath);

// The absolute folders of the host environment's PATH that lie on no
// drive, joined with ':' in their order; HostFormEnvironment puts those set
// here after the DOS PATH's folders.
std::string HostOnlyPath(const std::vector<std::string>& hostEnvironment);
void SetHostOnlyPath(const std::string& path);

void SetProgramHostPath(const std::string& path);
const std::string& ProgramHostPath();

}  // namespace pc::internal
