// The two key sets of the panes' shared command table. Both give the same
// function keys; the KEY set binds the command letters as plain keys, the
// ALT set as Alt+letter, so that in ALT mode a typed character stays free
// for the file pane's one-character search.
#pragma once

#include <cstdint>
#include <span>

namespace kvn::ovr {

struct KeyBinding {
  uint16_t key;
  uint16_t command;
};

struct LetterBinding {
  char letter;        // upper case
  uint16_t command;
};

// Keys bound alike in both sets.
std::span<const KeyBinding> CommonKeys();
// Keys only the KEY set binds besides its letters.
std::span<const KeyBinding> PlainOnlyKeys();
// The command letters: plain (either case) in the KEY set, Alt+letter in
// the ALT set.
std::span<const LetterBinding> CommandLetters();

// Install the ALT or the KEY set in the pick lists' table. Either one first
// takes away what the other set bound, so switching sets leaves no key of
// the old one behind.
void BindAltKeys();
void BindPlainKeys();

}  // namespace kvn::ovr
