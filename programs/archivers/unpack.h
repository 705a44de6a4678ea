// One extraction, as PKUNZIP and LHARC make it: where each member goes
// (through the name step of members.h), the directories made on the way,
// what happens when a file of the name is there (replaced with the
// overwrite switch, else the user is asked), each file written whole, and
// the count of what did not arrive with a closing line that names it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "programs/archivers/dos_io.h"
#include "programs/archivers/members.h"

namespace pc::archivers {

struct UnpackOptions {
  std::string program;  // "PKUNZIP", leading its messages
  std::string target;   // full DOS path ending in "\"
  // Long: the members get their stored names (the PC has the long-name
  // services on the target's drive, DriveNames); Dos: 8.3 names.
  NameRules rules = NameRules::Dos;
  size_t maxName = 255;    // the longest name the target's file system takes
  bool paths = true;       // the stored directories below the target, else names only
  bool overwrite = false;  // files there are replaced without a question
  bool newerOnly = false;  // a member only replaces an older file
};

class Unpacker {
 public:
  explicit Unpacker(UnpackOptions options);
  ~Unpacker();

  // A directory member: made, with its parents, when paths are kept.
  void Directory(std::string_view stored);
  // A member that cannot come out, for `why`: counted, and named now.
  void Refuse(std::string_view stored, std::string_view why);
  // A member that came out damaged or could not be written.
  void Fail(std::string_view stored, std::string_view why);
  // A file member: `produce` writes its bytes when it is to be written;
  // `verb` leads its line ("Inflating:"); `empty` when it has none.
  void File(std::string_view stored, uint32_t stamp, uint8_t attr, std::string_view verb, Producer produce,
            void* context, bool empty = false);

  // The closing line when a member did not arrive. 0 when every one did,
  // 1 when some were left out (refused, or a file of the name stays),
  // 2 when some failed.
  int Finish();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pc::archivers
