// kvn-settings: the kvn command's helper for a user's copy of the program.
//
//   kvn-settings same SHIPPED COPY   exit 0 when COPY is SHIPPED with settings
//                                    of its own, 1 when it is not (or missing)
//   kvn-settings carry OLD NEW       OLD's settings into NEW, written in place;
//                                    exit 0 carried, 3 refused because the
//                                    layout changed, 1 not carried (a line says
//                                    why); NEW keeps the shipped settings
//                                    whenever they are not carried
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "package/carry_settings.h"

namespace {

using kvn::package::Carry;
using kvn::package::Image;

constexpr int kDone = 0, kNot = 1, kUsage = 2, kLayoutChanged = 3;

bool Read(const char* path, Image& image) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool Write(const char* path, const Image& image) {
  // The file is the new copy, not yet in its place: written over in place.
  std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  out.close();
  return out.good();
}

int CarryInto(const char* old, const char* fresh) {
  Image from, to;
  if (!Read(old, from)) {
    std::fprintf(stderr, "kvn: cannot read %s (%s): this version starts with the settings it comes with\n", old,
                 std::strerror(errno));
    return kNot;
  }
  if (!Read(fresh, to)) {
    std::fprintf(stderr, "kvn: cannot read %s (%s)\n", fresh, std::strerror(errno));
    return kNot;
  }
  switch (kvn::package::CarrySettings(from, to)) {
    case Carry::Carried: break;
    case Carry::LayoutChanged:
      std::fprintf(stderr,
                   "kvn: the settings in %s are laid out as this version's are not, so they are not carried "
                   "over: it starts with the settings it comes with\n",
                   old);
      return kLayoutChanged;
    case Carry::NoBlockInOld:
      std::fprintf(stderr, "kvn: %s holds no settings: this version starts with the settings it comes with\n", old);
      return kNot;
    case Carry::NoBlockInNew:
      std::fprintf(stderr, "kvn: %s is not this version's program: no settings carried\n", fresh);
      return kNot;
  }
  if (!Write(fresh, to)) {
    std::fprintf(stderr, "kvn: cannot write %s (%s)\n", fresh, std::strerror(errno));
    return kNot;
  }
  return kDone;
}

int Same(const char* shipped, const char* copy) {
  Image a, b;
  if (!Read(shipped, a) || !Read(copy, b)) return kNot;
  return kvn::package::SameProgram(a, b) ? kDone : kNot;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc == 4 ? argv[1] : "";
  if (command == "same") return Same(argv[2], argv[3]);
  if (command == "carry") return CarryInto(argv[2], argv[3]);
  std::fprintf(stderr, "usage: kvn-settings same SHIPPED COPY | kvn-settings carry OLD NEW\n");
  return kUsage;
}
