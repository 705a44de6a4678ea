// How a host name given to the long-name services is found in a host
// directory. Private to pc/dos.
//
// In this order: the host name exactly as given; for a name spelled as the
// 8.3 view shows names (upper case, 8.3), the entry that shows it, so that
// a name taken from a DOS listing means what DOS programs see under it; the
// host names that differ from it in case alone (the first byte-wise when
// there are several); last, an 8.3 name written in another case, through
// the 8.3 mapping. Only the first step counts for a name that is to be
// made: a new name never falls on a file whose name merely looks like it.
#pragma once

#include "pc/internal/inside_pc.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/internal/dos/dir_map.h"

namespace pc::dos {

struct LongMatch {
  std::string host;  // the host name found; "" when nothing answers to the name
  EntryKind kind = EntryKind::File;
  bool link = false;
  // Found by case alone among several host names, or through an 8.3 name
  // that another host name spells too but for case: a reading may take
  // it, a change must not.
  bool ambiguous = false;
};

// Errors: a directory the host will not let the PC read or enter (5), or
// one that is not there (3). A name that is not there is no error.
uint16_t LookUpLong(const std::string& hostDir, const std::string& realRoot, std::string_view name, bool exactOnly,
                    LongMatch& out);

// A valid 8.3 name in upper case that names no device: how the 8.3 view
// writes names.
bool InDosSpelling(std::string_view name);
// A device's name (NUL, PRN, CON, AUX, COMn, LPTn, EMMXXXX0) in any case,
// with any extension: the device wherever it stands, as in DOS.
bool NamesDevice(std::string_view name);
// Whether a host name can stand as a part of a DOS path: no backslash in
// it and no device's name. One that cannot goes by its 8.3 name.
bool StandsInPath(std::string_view hostName);

}  // namespace pc::dos
