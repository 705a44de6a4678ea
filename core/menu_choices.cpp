/*
 * Works out what a menu row shows and whether it can be chosen, looking up the row's command in
 * the registry at each call. Text set in the row itself wins over the command's.
 */
#include "core/menu_choices.h"

namespace kvn {

namespace {
const CommandInfo* CommandOf(const MenuChoiceRow& row) { return row.command ? FindCommand(row.command) : nullptr; }
}  // namespace

MenuChoiceState StateOf(const MenuChoiceRow& row, uint8_t activePane) {
  // A FileCommand row is tested against the file pane even while the tree is active, as its
  // command runs for that pane.
  const uint8_t pane = row.action == MenuAction::FileCommand ? pane::kFile : activePane;
  const CommandInfo* info = CommandOf(row);
  const uint8_t applies = info ? info->panes : row.panes;
  // An own action with a command row works where that command is built.
  const bool built = info ? info->BuiltFor(pane) : (row.built && (row.panes & pane) != 0);
  // The pane test comes first, so the user is sent to the other pane before hearing that something
  // is not built.
  if ((applies & pane) == 0) {
    if (applies & pane::kFile) return {false, "Only in the file pane: Tab takes you there"};
    return {false, "Only in the tree: Esc takes you back to it"};
  }
  if (!built) return {false, "Not available in this version yet: " + std::string(DoesOf(row))};
  return {};
}

std::string_view LabelOf(const MenuChoiceRow& row) {
  const CommandInfo* info = CommandOf(row);
  return info && row.label.empty() ? info->menuLabel : row.label;
}

std::string_view DoesOf(const MenuChoiceRow& row) {
  const CommandInfo* info = CommandOf(row);
  return info && row.does.empty() ? info->does : row.does;
}

std::string_view TopicOf(const MenuChoiceRow& row) {
  const CommandInfo* info = CommandOf(row);
  return info && row.topic.empty() ? info->helpTopic : row.topic;
}

// Only the first key of the set is shown.
std::string KeyTextOf(const MenuChoiceRow& row, bool altSet) {
  const CommandInfo* info = CommandOf(row);
  if (!info) return {};
  const KeyList& keys = altSet ? info->altKeys : info->plainKeys;
  return keys.count ? KeyName(keys.keys[0]) : std::string();
}

}  // namespace kvn
