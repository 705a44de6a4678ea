// DIR as DOS 6.22 lists a directory: the volume line, "Directory of", one
// line per entry in the 8.3 columns, the file count and byte totals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "programs/command/output.h"

namespace pc::command {

struct DirEntryLine {
  std::string name;  // 8.3, as a search returns it
  bool directory = false;
  uint32_t size = 0;
  uint32_t stamp = 0;  // packed DOS date (high word) and time
};

// "COMMAND  COM        54,645 05-31-94   6:22a"
std::string DirLine(const DirEntryLine& entry);
// "COMMAND.COM    " in the 5 columns of DIR /W, directories in brackets.
std::string WideCell(const DirEntryLine& entry);

// DIR [path] [/W]: returns false (after DOS's message) when nothing could
// be listed.
bool DirCommand(std::string_view args, const Writer& out);

}  // namespace pc::command
