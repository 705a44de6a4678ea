// What the host holds in a few folders, taken before and after an
// operation, to show that it changed nothing but what it was asked to:
// every entry by its exact host name, with its bytes, mode, modification
// time and DOS attributes (user.DOSATTRIB as stored), and for the PC the
// 8.3 name it showed.
//
//   testkit::HostTree before = testkit::TakeTree({{'C', pc.HostDir('C')}});
//   ... the operation ...
//   testkit::ExpectOnlyChanged(before, testkit::TakeTree(roots), [](auto& path) { return path == "C:OUT.TXT"; });
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testkit {

// A drive's letter and the host folder behind it.
struct Root {
  char drive;
  std::string hostDir;
};

struct HostEntryState {
  char type = '?';        // 'f' file, 'd' directory, 'l' link, 'o' anything else
  std::string data;       // a file's bytes, a link's target
  mode_t mode = 0;        // permissions
  int64_t mtimeNs = 0;    // files only
  std::string dosAttrib;  // user.DOSATTRIB as the host keeps it, "-" when there is none
  std::string shortName;  // the 8.3 name the PC shows (filled where a PC runs)
  bool operator==(const HostEntryState& o) const {
    return type == o.type && data == o.data && mode == o.mode && (type != 'f' || mtimeNs == o.mtimeNs) &&
           dosAttrib == o.dosAttrib;
  }
};

// By "C:" and the path below the drive's root, '/' separated ("C:OUT/A.TXT").
using HostTree = std::map<std::string, HostEntryState>;

HostTree TakeTree(const std::vector<Root>& roots);

// The host name of a temporary file of the PC's programs (~kvxxxxx.$$$,
// five hex digits).
bool IsTempName(const std::string& hostName);
// The last part of a tree path.
std::string LastPart(const std::string& path);

// Every entry of `before` that `mayChange` does not name is in `after` as
// it was (name and case, bytes, mode, time, DOS attributes); every entry of
// `after` was there before, is named by `mayChange`, or is a temporary
// file. Returns the temporary files' paths.
std::vector<std::string> ExpectOnlyChanged(const HostTree& before, const HostTree& after,
                                           const std::function<bool(const std::string&)>& mayChange);

// The next operation on a folder: the PC's sweep of every folder of the
// roots that holds a temporary file. Returns what is left of them.
std::vector<std::string> SweepTemps(const std::vector<Root>& roots);

// The PC tells each name of `before` and `after` as the host has it now:
// found by its host name and by the 8.3 name it showed, or not found when
// it is gone. (Its cached view of a folder does not lag behind its own
// changes.)
void ExpectPcSeesHost(const HostTree& before, const HostTree& after, const std::vector<Root>& roots);

// The PC's handles a program may open (15 with nothing open).
int FreeHandles();

}  // namespace testkit
