// For the tests of the long-name services: what a host folder holds, what
// the 8.3 view shows of it, and files written and read through host names.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "pc/dos/attr.h"
#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/dos/long_files.h"
#include "pc/dos/long_names.h"

namespace pc::dos::testing {

// The host names of a host folder, as the host has them.
inline std::set<std::string> HostNames(const std::string& hostDir) {
  std::set<std::string> names;
  if (DIR* d = opendir(hostDir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(d);
  }
  return names;
}

// The 8.3 name the 8.3 search shows for each host name of a directory
// ("C:\\DOCS\\"), by the host file each 8.3 name leads to.
inline std::map<std::string, std::string> ShortNames(const std::string& dosDir) {
  std::map<std::string, std::string> shown;
  SearchRec rec;
  for (uint16_t e = FindFirst(dosDir + "*.*", FileAttr::kAnyFile & ~FileAttr::kVolume, rec); e == 0;
       e = FindNext(rec)) {
    if (rec.name == "." || rec.name == "..") continue;
    std::string host;
    if (HostNameOf(dosDir + rec.name, host) == 0) shown[host.substr(host.rfind('/') + 1)] = rec.name;
  }
  DosError();
  return shown;
}

// A file made (or emptied) through the long open under `name`, holding `text`.
inline uint16_t WriteLong(std::string_view name, std::string_view text,
                          uint16_t action = kActionCreate | kActionTruncate) {
  uint16_t h = 0, taken = 0;
  if (uint16_t error = LongOpenFile(name, kOpenReadWrite, 0, action, h, taken)) return error;
  uint32_t done = 0;
  WriteFile(h, text.data(), uint32_t(text.size()), done);
  CloseFile(h);
  return kDosOk;
}

// What the long open reads under `name`; "<error N>" when it cannot.
inline std::string ReadLong(std::string_view name) {
  uint16_t h = 0, taken = 0;
  if (uint16_t error = LongOpenFile(name, kOpenRead, 0, kActionOpen, h, taken))
    return "<error " + std::to_string(error) + ">";
  std::string text(4096, '\0');
  uint32_t done = 0;
  ReadFile(h, text.data(), uint32_t(text.size()), done);
  CloseFile(h);
  return text.substr(0, done);
}

}  // namespace pc::dos::testing
