// The compress and uncompress commands: the command lines of the outside
// archivers, built from the archive name or target the user types, and run
// through the program runner. An archiver that ends with a non-zero exit
// code (members left out, an archive not written) leaves its output on the
// terminal until a key is pressed.
#pragma once

#include <functional>
#include <string_view>

namespace kvn {

// Runs a command line, the user editing it first when `askEdit`.
using ProgramRunner = std::function<void(std::string_view commandLine, bool askEdit)>;

// " compress/uncompress not configured! ..." on the bottom row until a key
// or a button is there; the key is left for the command loop.
void ShowNotConfigured();

// Adds `fileSpec` (the current file's full name, or the directory with
// "\*.*" for several files) to the archive the user names.
void CompressFiles(std::string_view fileSpec, const ProgramRunner& run);

// Extracts the archive `archiveFile` (a full name) into the directory the
// user names, made first on request.
void UncompressArchive(std::string_view archiveFile, const ProgramRunner& run);

}  // namespace kvn
