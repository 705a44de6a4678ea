// The pack's command codes, by name (kit::cmd::kSelect), and the range that
// is a program's own. The rows are in kit/command_codes.def, which also says
// how to add one.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kit {

namespace cmd {
#define KIT_COMMAND(name, code, does) constexpr uint16_t name = code;
#include "kit/command_codes.def"
#undef KIT_COMMAND

// The right button ends the whole help with the help code itself, so that
// the caller tells it from Esc, which leaves only the topic.
constexpr uint16_t kEndHelp = kHelp;

// The first code that is a program's own: a pick list or a line editor
// ends on such a code and hands it over. No row of the pack comes near it.
constexpr uint16_t kFirstUserCommand = 200;
}  // namespace cmd

struct CommandCodeInfo {
  uint16_t code;
  std::string_view name;  // "kSelect"
  std::string_view does;
};

namespace command_code_rows {
inline constexpr CommandCodeInfo kRows[] = {
#define KIT_COMMAND(name, code, does) {code, #name, does},
#include "kit/command_codes.def"
#undef KIT_COMMAND
};
}  // namespace command_code_rows

constexpr std::span<const CommandCodeInfo> CommandCodes() { return command_code_rows::kRows; }

// The row of a code; null for a code the pack has no row for (a program's).
constexpr const CommandCodeInfo* FindCommandCode(uint16_t code) {
  for (const CommandCodeInfo& row : command_code_rows::kRows)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace kit
