// PKUNZIP.EXE
#include "programs/archivers/programs.h"

// Runs RunPkunzip through ProgramMain, whose result is the exit code.
int main(int argc, char** argv) { return pc::archivers::ProgramMain(argc, argv, pc::archivers::RunPkunzip); }
