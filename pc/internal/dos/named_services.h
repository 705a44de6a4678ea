// The bodies the 8.3 services and the long-name services share: one set of
// DOS rules, the names taken as `names` says (dos_path.h). Private to pc/dos.
#pragma once

#include "pc/internal/inside_pc.h"

#include <fcntl.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/dos/files.h"
#include "pc/dos/long_names.h"
#include "pc/internal/dos/dos_path.h"

namespace pc::dos {

// file_ops.cpp: DeleteFile, GetFileAttr, SetFileAttr.
uint16_t DeleteNamed(std::string_view name, Names names);
uint16_t GetAttrNamed(std::string_view name, Names names, uint8_t& attr);
uint16_t SetAttrNamed(std::string_view name, Names names, uint8_t attr);
// dirs.cpp: MakeDir, RemoveDir.
uint16_t MakeDirNamed(std::string_view path, Names names);
uint16_t RemoveDirNamed(std::string_view path, Names names);
// The current directory of `drive` (0: the current drive) as DOS keeps it;
// 0 or 15, without setting the pending error.
uint16_t CurrentDirOf(uint8_t drive, DosPath& cwd);

// files.cpp: OpenFile (3Dh), and the create of 3Ch and 5Bh.
struct OpenHow {
  Names names = Names::Dos;
  uint8_t access = kOpenReadWrite;  // what a create opens the file for
  uint8_t share = kShareCompat;
  int flags = 0;  // more host open flags: O_DSYNC commits every write
  // A temporary file of the PC's (CreateTempFile): its lock is taken before
  // the one look at it, which tells whether a sweep of another program took
  // the new name first (80 then, as a name taken).
  bool temp = false;
};
uint16_t OpenNamed(std::string_view name, uint8_t mode, uint16_t& handle, const OpenHow& how);
// A file made, or one there truncated unless `mustBeNew`.
uint16_t Create(std::string_view name, uint8_t attr, bool mustBeNew, uint16_t& handle, const OpenHow& how = {});

// The host's open flags for a DOS access code.
constexpr int HostAccess(uint8_t access) {
  return access == kOpenRead ? O_RDONLY : access == kOpenWrite ? O_WRONLY : O_RDWR;
}

// long_forms.cpp: a parsed path in one of the forms of 7160h; errors as
// LongNameForm's, without setting the pending error.
uint16_t FormOf(const DosPath& path, NameForm form, std::string& out);

// long_names.cpp: whether the host directory `hostDir` is the current
// directory of `drive`.
bool IsCurrentDir(const Drive& drive, const std::string& hostDir);

}  // namespace pc::dos
