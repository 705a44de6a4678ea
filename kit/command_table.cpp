/*
 * Maps keys and mouse buttons to command codes and turns input into commands. A table is a flat
 * list searched from the front, where a second key of 0 marks a single key, so single keys and
 * sequences share one list. ReadCommand reads a key, hands help keys to the handler, asks IsPrefix
 * whether to wait for a second key, and then looks the command up. The tables live in one static
 * array, filled with default keys on first use.
 */
#include "kit/command_table.h"

#include <algorithm>
#include <array>

#include "kit/input.h"
#include "kit/keys.h"
#include "pc/bios/keyboard.h"
#include "pc/mouse/mouse.h"

namespace kit {

namespace {
// The second key of a sequence as WordStar takes it: Ctrl+Y, Y and y are
// one key. Anything that is not a letter or control character stays itself.
uint16_t SecondKeyOf(uint16_t code) {
  uint8_t ch = key::CharOf(code);
  // The low five bits turn a letter into its control character: 'y' (79h) and 'Y' (59h) both give
  // 19h, Ctrl+Y.
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return ch & 0x1F;
  if (ch >= 1 && ch <= 0x1A) return ch;
  return code;
}
}  // namespace

void CommandTable::Bind(uint16_t key, uint16_t command) { Bind(key, 0, command); }

void CommandTable::Bind(uint16_t first, uint16_t second, uint16_t command) {
  // 0 stays 0, the mark of a single key. Unbind and Lookup fold the second key the same way, or
  // they would miss the entry.
  uint16_t s = second ? SecondKeyOf(second) : 0;
  for (Entry& e : entries_) {
    if (e.first == first && e.second == s) {
      e.command = command;
      return;
    }
  }
  entries_.push_back({first, s, command});
}

void CommandTable::Unbind(uint16_t key) { Unbind(key, 0); }

void CommandTable::Unbind(uint16_t first, uint16_t second) {
  uint16_t s = second ? SecondKeyOf(second) : 0;
  std::erase_if(entries_, [&](const Entry& e) { return e.first == first && e.second == s; });
}

uint16_t CommandTable::Lookup(uint16_t key) const {
  for (const Entry& e : entries_)
    if (e.first == key && e.second == 0) return e.command;
  return cmd::kNone;
}

uint16_t CommandTable::Lookup(uint16_t first, uint16_t second) const {
  uint16_t s = SecondKeyOf(second);
  for (const Entry& e : entries_)
    if (e.first == first && e.second == s) return e.command;
  return cmd::kNone;
}

bool CommandTable::IsPrefix(uint16_t key) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key && e.second != 0; });
}

uint16_t CommandTable::KeyOf(uint16_t command) const {
  for (const Entry& e : entries_)
    if (e.command == command && e.second == 0 && !key::IsMouseCode(e.first)) return e.first;
  return 0;
}

void CommandTable::CallHelp() const {
  if (help_) help_();
}

// Fills the tables with their default keys (command_defaults.cpp).
void BindDefaultKeys(TableKind kind, CommandTable& table);

namespace {
// Must equal the number of TableKind values, since Commands uses the kind itself as the index.
constexpr size_t kKinds = 6;
std::array<CommandTable, kKinds>& Tables() {
  static std::array<CommandTable, kKinds> tables = [] {
    std::array<CommandTable, kKinds> t;
    for (size_t i = 0; i < kKinds; ++i) BindDefaultKeys(TableKind(i), t[i]);
    return t;
  }();
  return tables;
}
}  // namespace

CommandTable& Commands(TableKind kind) { return Tables()[size_t(kind)]; }

void ResetCommandTables() {
  for (size_t i = 0; i < kKinds; ++i) {
    CommandTable& t = Tables()[i];
    // Assigned in place, so references handed out by Commands stay valid.
    t = CommandTable();
    BindDefaultKeys(TableKind(i), t);
  }
}

namespace {
uint16_t ReadFor(const CommandTable& table) { return table.MouseEnabled() ? ReadKeyOrButton() : ReadKeyOnly(); }
}  // namespace

uint16_t ReadCommand(const CommandTable& table, uint16_t& key) {
  for (;;) {
    key = ReadFor(table);
    if ((key == key::kF1 || key == key::kMouseBoth) && table.HasHelpHandler()) {
      table.CallHelp();
      // Both buttons would open the help again for as long as they are held.
      if (key == key::kMouseBoth) WaitForButtonRelease();
      continue;
    }
    // Asked before the single lookup, so a key that starts a sequence does not run a single-key
    // command here. F1 as the second key is looked up and does not open the help.
    if (table.IsPrefix(key)) {
      uint16_t first = key;
      key = ReadFor(table);
      return table.Lookup(first, key);
    }
    uint16_t command = table.Lookup(key);
    if (command != cmd::kNone) return command;
    return (key::CharOf(key) >= 0x20 && !key::IsMouseCode(key)) ? cmd::kChar : cmd::kNone;
  }
}

void ShowPointerShape(const CommandTable& table, PointerUse use) {
  const CommandTable::PointerShapes& s = table.Pointer();
  uint16_t cell = use == PointerUse::Move ? s.move : use == PointerUse::Resize ? s.resize : s.normal;
  // Screen mask 0: the pointer cell shows as the shape whatever lies below.
  SetTextPointer(0x0000, cell);
}

}  // namespace kit
