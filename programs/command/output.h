// What COMMAND.COM writes: to DOS standard output, CR LF line ends, as a DOS
// program writes. Tests collect it instead.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pc::command {

using Writer = std::function<void(std::string_view)>;

// Standard output through DOS handle 1.
Writer StdoutWriter();

// Numbers as DOS 6 prints them: 1,234,567.
std::string WithSeparators(uint64_t value);

}  // namespace pc::command
