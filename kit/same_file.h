// Whether two names denote one file on the disk.
#pragma once

#include <cstdint>
#include <string_view>

namespace kit {

// True when both names lead to one file, however they are written and
// through whichever drives (drives may overlap on the host). `errorCode`: 0
// when the test was made; 1 when the first name's attributes cannot be
// read; 2 when the second's cannot be read for a reason other than "file not
// found" (a second name that does not exist is no error: false, 0). The
// caller's pending DOS error is left as it was; `dosError`, when given,
// gets the DOS error of the look that failed.
bool SameFile(std::string_view name1, std::string_view name2, uint16_t& errorCode, uint16_t* dosError = nullptr);

}  // namespace kit
