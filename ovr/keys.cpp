/*
 * Fills the pick lists' command table with one of two key sets, built from three constant tables
 * that are also handed out as spans. BindAltKeys and BindPlainKeys go the same way: BindCommon
 * clears the letters in both forms and the plain-only keys, then binds the common keys, and the
 * caller adds the letters in its own form. The clearing does not ask which set was in force, so
 * the two can be called in any order or repeated.
 */
#include "ovr/keys.h"

#include "kit/command_table.h"
#include "kit/keys.h"
#include "main/command_loop_codes.h"

namespace kvn::ovr {

namespace {
using namespace kit::key;
namespace c = command;

// clang-format off
// Keys of both sets        key          command
constexpr KeyBinding kCommonKeys[] = {
  {kF2,                     c::kEditToo},      // the applications menu names F2
  {kF3,                     c::kRun},
  {kF4,                     c::kAttributes},
  {kF5,                     c::kDosShell},     // ... F5
  {kF6,                     c::kZoom},
  {kF7,                     c::kBrowse},       // ... and F7
  {kF8,                     c::kDelete},
  {kF9,                     c::kAppMenu},
  {kF10,                    c::kMenu},
  {kIns,                    c::kMark},
  {kDel,                    c::kDelete},
  {kTab,                    c::kSwitchPane},
  {kShiftTab,               c::kSwitchPaneBack},
  {0x1E01,                  c::kMarkAll},      // Ctrl+A
  {0x1312,                  c::kRescan},       // Ctrl+R
  {0x2C1A,                  c::kConfig},       // Ctrl+Z, as the archive messages name it
};

// KEY set only            key          command
constexpr KeyBinding kPlainOnlyKeys[] = {
  {kSpace,                  c::kMark},
};

// Command letters         letter  command
constexpr LetterBinding kLetters[] = {
  {'A', c::kAttributes},    {'C', c::kCopy},          {'D', c::kDelete},
  {'E', c::kEdit},          {'F', c::kFormFeed},      {'G', c::kOperation207},
  {'H', c::kOperation218},  {'I', c::kOperation214},  {'J', c::kLineFeed},
  {'K', c::kDeleteOne},     {'L', c::kDrive},         {'M', c::kMove},
  {'N', c::kRescan},        {'O', c::kOperation206},  {'P', c::kPrint},
  {'Q', c::kExit},          {'R', c::kRename},        {'S', c::kOperation200},
  {'T', c::kListStyle},     {'U', c::kUncompress},    {'W', c::kOperation233},
  {'X', c::kRun},           {'Y', c::kOperation226},  {'Z', c::kCompress},
};
// clang-format on

uint16_t Plain(char letter, bool capital) {
  // A key code has the scan code in its high byte and the character in its low byte. Alt+A is
  // 0x1E00, so plain A becomes 0x1E41 as a capital and 0x1E61 as a small letter.
  uint16_t scan = uint16_t(Alt(letter) & 0xFF00);
  // The shift to lower case works for A to Z alone, so kLetters must hold capitals.
  char ch = capital ? letter : char(letter - 'A' + 'a');
  return uint16_t(scan | uint8_t(ch));
}

void UnbindLetters(kit::CommandTable& table) {
  // Each letter can be bound under three codes, and a form missed here would survive a switch of
  // sets.
  for (const LetterBinding& b : kLetters) {
    table.Unbind(Plain(b.letter, true));
    table.Unbind(Plain(b.letter, false));
    table.Unbind(Alt(b.letter));
  }
  // Space has to go too, or it would still mark files in ALT mode instead of being a typed
  // character.
  for (const KeyBinding& b : kPlainOnlyKeys) table.Unbind(b.key);
}

void BindCommon(kit::CommandTable& table) {
  UnbindLetters(table);
  for (const KeyBinding& b : kCommonKeys) table.Bind(b.key, b.command);
}
}  // namespace

std::span<const KeyBinding> CommonKeys() { return kCommonKeys; }
std::span<const KeyBinding> PlainOnlyKeys() { return kPlainOnlyKeys; }
std::span<const LetterBinding> CommandLetters() { return kLetters; }

void BindAltKeys() {
  kit::CommandTable& table = kit::Commands(kit::TableKind::PickList);
  BindCommon(table);
  for (const LetterBinding& b : kLetters) table.Bind(Alt(b.letter), b.command);
}

void BindPlainKeys() {
  kit::CommandTable& table = kit::Commands(kit::TableKind::PickList);
  BindCommon(table);
  for (const LetterBinding& b : kLetters) {
    table.Bind(Plain(b.letter, true), b.command);
    table.Bind(Plain(b.letter, false), b.command);
  }
  for (const KeyBinding& b : kPlainOnlyKeys) table.Bind(b.key, b.command);
}

}  // namespace kvn::ovr
