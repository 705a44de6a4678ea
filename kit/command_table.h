// Command tables: keys (and mouse buttons) mapped to command codes. There is
// one table per kind of component, shared by every component of that kind,
// so that binding a key once changes it for all pick lists, all line
// editors, and so on.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kit/command_codes.h"

namespace kit {

enum class TableKind : uint8_t { PickList, Menu, LineEditor, Help, Editor, Browser };

class CommandTable {
 public:
  // Binds a key, or a two-key sequence (Ctrl+Q then Ctrl+Y), to a command.
  // Binding a key (or sequence) again replaces its entry: the table does not
  // grow. The second key of a sequence matches as a letter, a capital or
  // the control character alike, as WordStar takes it.
  void Bind(uint16_t key, uint16_t command);
  void Bind(uint16_t first, uint16_t second, uint16_t command);
  void Unbind(uint16_t key);
  void Unbind(uint16_t first, uint16_t second);

  // The command of a single key; cmd::kNone when it has none.
  uint16_t Lookup(uint16_t key) const;
  uint16_t Lookup(uint16_t first, uint16_t second) const;
  // True when some sequence starts with this key.
  bool IsPrefix(uint16_t key) const;
  // The first single key bound to `command` (0 when none is), for texts that
  // name the key.
  uint16_t KeyOf(uint16_t command) const;
  size_t Size() const { return entries_.size(); }

  // The help handler, called for F1 and for both mouse buttons together
  // (instead of handing them to the component).
  using HelpHandler = std::function<void()>;
  void SetHelpHandler(HelpHandler handler) { help_ = std::move(handler); }
  bool HasHelpHandler() const { return bool(help_); }
  void CallHelp() const;

  // Mouse input for components of this kind, and the pointer shapes (a
  // cell: attribute * 256 + character) shown while idle, moving a window
  // and resizing it.
  void EnableMouse(bool on) { mouse_ = on; }
  bool MouseEnabled() const { return mouse_; }
  struct PointerShapes {
    uint16_t normal = 0x7001, move = 0x7012, resize = 0x701D;
  };
  void SetPointerShapes(PointerShapes shapes) { shapes_ = shapes; }
  const PointerShapes& Pointer() const { return shapes_; }

 private:
  struct Entry {
    uint16_t first, second, command;  // second 0: a single key
  };
  std::vector<Entry> entries_;
  HelpHandler help_;
  bool mouse_ = false;
  PointerShapes shapes_;
};

// The shared table of a kind of component, with its default keys.
CommandTable& Commands(TableKind kind);
// Puts every table back to its default keys, no help handler, no mouse.
void ResetCommandTables();

// Reads keys and buttons (buttons only when the table has the mouse on)
// until one gives a command: F1 and both buttons go to the help handler
// when there is one; a key that starts a sequence waits for the second.
// `key` is the code read (the second key of a sequence). A key bound to
// nothing gives cmd::kChar when it is a character, else cmd::kNone.
uint16_t ReadCommand(const CommandTable& table, uint16_t& key);

// The pointer shape the table gives for normal use, moving and resizing.
enum class PointerUse : uint8_t { Normal, Move, Resize };
void ShowPointerShape(const CommandTable& table, PointerUse use);

}  // namespace kit
