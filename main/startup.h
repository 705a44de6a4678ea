// Everything KVN.EXE does from its first instruction to the command loop.
#pragma once

namespace kvn {

// Runs start-up and the program; returns the exit code.
int StartUp();

}  // namespace kvn
