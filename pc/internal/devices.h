// How Boot brings the devices of the PC up and down. Each device folder
// implements its own pair; Boot calls them in this order, Shutdown in reverse.
#pragma once

#include <string>

#include "pc/machine/boot.h"

namespace pc::internal {

bool InitMemory(const BootOptions& options, std::string& error);   // machine/
void ShutdownMemory();
bool InitDos(const BootOptions& options, std::string& error);      // dos/
void ShutdownDos();
bool InitEms(const BootOptions& options, std::string& error);      // ems/
void ShutdownEms();
bool InitProgram(const BootOptions& options, std::string& error);  // program/
void ShutdownProgram();
// Screen, keyboard and mouse on the console Boot was given.
bool InitConsole(BootOptions& options, std::string& error);        // console/
void ShutdownConsole();

}  // namespace pc::internal
