// kvn-settings: the kvn command's helper for a user's copy of the program.
//
//   kvn-settings same SHIPPED COPY   exit 0 when COPY is SHIPPED with settings
//                                    of its own, 1 when it is not (or missing)
//   kvn-settings carry OLD NEW       OLD's settings into NEW, written in place;
//                                    exit 0 carried, 3 refused because the
//                                    layout changed, 1 not carried (a line says
//                                    why); NEW keeps the shipped settings
//                                    whenever they are not carried
#include <cstdio>
#include <string>

#include "package/carry_settings.h"

namespace {

using kvn::package::Image;

constexpr int kUsage = 2;

int Same(const char* shipped, const char* copy) {
  Image a, b;
  if (!kvn::package::ReadImage(shipped, a) || !kvn::package::ReadImage(copy, b)) return 1;
  return kvn::package::SameProgram(a, b) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc == 4 ? argv[1] : "";
  if (command == "same") return Same(argv[2], argv[3]);
  if (command == "carry") {
    std::string why;
    const int code = kvn::package::CarryFileSettings(argv[2], argv[3], why);
    if (!why.empty()) std::fprintf(stderr, "%s\n", why.c_str());
    return code;
  }
  std::fprintf(stderr, "usage: kvn-settings same SHIPPED COPY | kvn-settings carry OLD NEW\n");
  return kUsage;
}
