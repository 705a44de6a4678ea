#include "pc/boot/boot.h"
#include "pc/dos/paths.h"
#include "pc/machine/memory.h"
#include "pc/program/termination.h"
#include "programs/archivers/programs.h"

namespace pc::archivers {

int ProgramMain(int argc, char** argv, int (*run)(const std::vector<std::string>&)) {
  constexpr uint32_t kImageBytes = 64 * 1024;
  if (!BootFromEnvironment(argv[0], kImageBytes)) return 1;
  SetFullNameLimit(127);
  // DOS hands a program its command tail as one line (and a start from the
  // host, as words): the words are what lies between blanks.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string_view rest(argv[i]);
    while (!rest.empty()) {
      size_t start = rest.find_first_not_of(" \t");
      if (start == std::string_view::npos) break;
      size_t end = rest.find_first_of(" \t", start);
      args.emplace_back(rest.substr(start, end == std::string_view::npos ? rest.npos : end - start));
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
  }
  return EndProgram(run(args));
}

}  // namespace pc::archivers
