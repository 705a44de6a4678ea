// The command registry: every command the panes return, with its code, its
// keys in both key sets, the panes it applies to and whether it is built.
// The rows are in core/commands.def, which also says how to add a command.
// The key sets, both pane dispatchers, and the texts that name a key read
// from here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/prompt_line.h"
#include "kit/command_codes.h"
#include "kit/frame_items.h"
#include "kit/keys.h"

namespace kvn {

// Which panes a command applies to, and where it is built.
namespace pane {
constexpr uint8_t kNone = 0;
constexpr uint8_t kFile = 1;
constexpr uint8_t kTree = 2;
constexpr uint8_t kBoth = kFile | kTree;
}  // namespace pane

// The command codes, by name: command::kFileMask is the file mask command.
namespace command {
#define KVN_COMMAND(name, code, ...) constexpr uint16_t name = code;
#include "core/commands.def"
#undef KVN_COMMAND
}  // namespace command

// The keys one set gives a command.
struct KeyList {
  static constexpr int kMax = 4;
  uint8_t count = 0;
  uint16_t keys[kMax] = {};

  constexpr const uint16_t* begin() const { return keys; }
  constexpr const uint16_t* end() const { return keys + count; }
};

template <typename... Key>
constexpr KeyList Keys(Key... keys) {
  static_assert(sizeof...(keys) <= KeyList::kMax);
  return KeyList{uint8_t(sizeof...(keys)), {uint16_t(keys)...}};
}

struct CommandInfo {
  uint16_t code;
  std::string_view name;       // "kFileMask"
  KeyList altKeys;             // the ALT set
  KeyList plainKeys;           // the KEY set; a plain letter in either case
  uint8_t panes;               // pane:: bits
  uint8_t built;               // pane:: bits, a part of `panes`
  std::string_view quotedKey;  // the key texts name, alike in both sets
  std::string_view menuLabel;
  std::string_view helpTopic;
  std::string_view does;

  constexpr bool BuiltFor(uint8_t p) const { return (built & p) != 0; }
  // Rows below the program's own codes are the pack's: the pack binds
  // their keys.
  constexpr bool PackOwned() const { return code < kit::cmd::kFirstUserCommand; }
};

namespace command_rows {
using namespace kit::key;
// clang-format off
inline constexpr CommandInfo kRows[] = {
#define KVN_COMMAND(name, code, alt, plain, panes, built, handler, quoted, menu, help, does) \
  {code, #name, alt, plain, panes, built, quoted, menu, help, does},
#include "core/commands.def"
#undef KVN_COMMAND
};
// clang-format on
}  // namespace command_rows

constexpr std::span<const CommandInfo> Commands() { return command_rows::kRows; }

// The row of a code; null for a code no row has.
constexpr const CommandInfo* FindCommand(uint16_t code) {
  for (const CommandInfo& row : command_rows::kRows)
    if (row.code == code) return &row;
  return nullptr;
}

// The key that opens the directory capacity dialog, as texts name it.
inline constexpr std::string_view kDirectoryCapacityKeyName = FindCommand(command::kDirectoryCapacity)->quotedKey;

// The command a key gives in one set according to the registry (a plain
// letter in either case in the KEY set); none when no row binds it.
std::optional<uint16_t> CommandOfKey(uint16_t key, bool altSet);

// A key as the program names it to the user: "F8", "Ctrl+R", "Alt+L", "L",
// "Shift+Tab", "Ins", "right button"; empty for a key it has no name for.
std::string KeyName(uint16_t key);
// The other way round, for names as KeyName writes them (letters in either
// case give the capital's key); 0 for a name it does not know.
uint16_t KeyOfName(std::string_view name);

}  // namespace kvn

// The frame items' codes: the zoom item's is the pack's, which carries it
// out itself (as it does the move and resize codes); the program's own lie
// from kit::hotspot::kFirstProgramCode up (ctest -R CommandRegistry).
namespace kvn::hotspot {
// clang-format off
constexpr uint8_t kZoomItem    = kit::hotspot::kZoom;
constexpr uint8_t kMarkAllItem = 10;   // "▌√│"
constexpr uint8_t kOpenItem    = 11;   // "V│"
constexpr uint8_t kAppItem     = 12;   // "APP│"
constexpr uint8_t kRunItem     = 13;   // "X▐"
constexpr uint8_t kCloseItem   = 14;   // "-"
// clang-format on
}  // namespace kvn::hotspot

namespace kvn {

// What a click on each of the panes' frame items does. An item with a
// command does that command's work for its pane (the zoom item's work the
// pack has done by the time the loop sees it); the others are the pack's
// own. The README's table of frame items is held against these rows
// (ctest -R CommandRegistry).
struct PaneItemInfo {
  uint8_t code;           // the hot-spot code a click on it yields
  std::string_view text;  // as the README names it
  uint8_t panes;          // pane:: bits
  uint16_t command;       // 0 for the pack's own items
  std::string_view does;  // naming the key of its command, when texts name one
};

namespace pane_item_rows {
// clang-format off
inline constexpr PaneItemInfo kRows[] = {
  // code                  text         panes        command             does
  {kit::hotspot::kMove,    "top side",  pane::kBoth, 0,                  "drag it to move the pane"},
  {kit::hotspot::kResize,  "≡",         pane::kBoth, 0,                  "drag it to resize the pane"},
  {hotspot::kZoomItem,     "↑ or ↕",    pane::kBoth, command::kZoom,     "zoom the pane, or give it its size back, as F6"},
  {hotspot::kCloseItem,    "-",         pane::kBoth, command::kExit,     "leave (the quit question unless switched off)"},
  {hotspot::kMarkAllItem,  "▌√│",       pane::kFile, command::kMarkAll,  "mark every file, or unmark all, as Ctrl+A"},
  {hotspot::kOpenItem,     "V│",        pane::kFile, command::kSelect,   "open the entry under the bar, as Enter"},
  {hotspot::kAppItem,      "APP│",      pane::kFile, command::kAppMenu,  "the applications menu, as F9"},
  {hotspot::kRunItem,      "X▐",        pane::kFile, command::kRun,      "run the file, its command line edited first, as F3"},
};
// clang-format on
}  // namespace pane_item_rows

constexpr std::span<const PaneItemInfo> PaneItems() { return pane_item_rows::kRows; }

// The row of a hot-spot code; null for a code no item has.
constexpr const PaneItemInfo* FindPaneItem(uint8_t code) {
  for (const PaneItemInfo& row : pane_item_rows::kRows)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace kvn
