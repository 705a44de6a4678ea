// A DOS error in the words the program's messages use ("ACCESS DENIED").
#pragma once

#include <cstdint>
#include <string>

namespace kit {

// "DOS ERROR n" for a code without words of its own.
std::string DosErrorWords(uint16_t code);

}  // namespace kit
