#include "ovr/menu_module.h"

#include <string>
#include <utility>
#include <vector>

#include "core/menu_choices.h"
#include "kit/screen.h"
#include "settings/config_block.h"

namespace kvn::ovr {

namespace {
bool AltSetInForce() { return Config().KeyMode == 0; }

// The lists of a title that an item opens, in the order they first come.
struct SubList {
  MenuTitle title;
  std::string_view name;
  int list;
};

int ListFor(kit::Menu& menu, std::vector<SubList>& subLists, const MenuChoiceRow& row) {
  const int title = int(row.title);
  if (row.list.empty()) return title;
  for (const SubList& s : subLists)
    if (s.title == row.title && s.name == row.list) return s.list;
  const int list = menu.AddSubList(title, row.list);
  subLists.push_back({row.title, row.list, list});
  return list;
}

// The help line's words, the key of each read from the registry.
struct HelpPair {
  uint16_t command;
  std::string_view word;
  uint8_t choice;  // 0: closes the menu
};
// clang-format off
constexpr HelpPair kHelpPairs[] = {
  {command::kHelp,     "Help", 50}, {command::kEditToo,   "Edit", 12}, {command::kRun,     "Run",  7},
  {command::kAttributes, "Attr", 9}, {command::kDosShell, "DOS",  19}, {command::kZoom,    "Zoom", 37},
  {command::kBrowse,   "View", 26}, {command::kDelete,    "Del",   2}, {command::kAppMenu, "Apps", 15},
  {command::kMenu,     "Menu",  0},
};
// clang-format on
}  // namespace

int BuildMenu(kit::Menu& menu, const kit::ColorSet& colors, uint8_t activePane) {
  menu.Init(colors);
  for (std::string_view title : kMenuTitles) menu.AddTitle(title);
  std::vector<SubList> subLists;
  const bool altSet = AltSetInForce();
  for (const MenuChoiceRow& row : MenuChoices()) {
    const std::string_view label = LabelOf(row);
    if (label.empty()) return row.choice;
    const int list = ListFor(menu, subLists, row);
    const int item = menu.AddItem(list, label, KeyTextOf(row, altSet), row.choice, DoesOf(row));
    const MenuChoiceState state = StateOf(row, activePane);
    if (!state.available) menu.SetUnavailable(list, item, state.whyNot);
  }
  // The row above the help line tells what the item under the bar does.
  menu.SetHelpRow(kit::ScreenHeight() - 1);
  return 0;
}

int BuildHelpLine(kit::HelpLine& line) {
  line.Init(Config().Colors);
  const bool altSet = AltSetInForce();
  for (const HelpPair& pair : kHelpPairs) {
    const CommandInfo* info = FindCommand(pair.command);
    const KeyList& keys = altSet ? info->altKeys : info->plainKeys;
    if (keys.count == 0) return pair.command;
    line.Add(KeyName(keys.keys[0]), pair.word, pair.choice);
  }
  return 0;
}

}  // namespace kvn::ovr
