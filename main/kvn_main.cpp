// KVN.EXE: boots the PC from the machine's description and runs the file
// manager on it.
#include <filesystem>
#include <string>
#include <system_error>

#include "main/startup.h"
#include "pc/machine/boot.h"

namespace {

// The size the program's image stands for in the PC's memory: its code and
// data below the heap.
constexpr uint32_t kImageBytes = 200 * 1024;

std::string ProgramPath(const char* argv0) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return self.string();
  return std::filesystem::absolute(argv0 ? argv0 : "KVN.EXE", ec).string();
}

}  // namespace

int main(int argc, char** argv) {
  (void)argc;
  if (!pc::BootFromEnvironment(ProgramPath(argv[0]), kImageBytes)) return 1;
  int code = kvn::StartUp();
  pc::Shutdown();
  return code;
}
