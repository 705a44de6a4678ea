// The menu module: the pull-down menu and the help line filled from the
// command registry and the menu's item table, with each item's key as the
// key set in force gives it.
#pragma once

#include <cstdint>

#include "kit/colors.h"
#include "kit/help_line.h"
#include "kit/menu.h"

namespace kvn::ovr {

// Every item of core/menu_choices.h under its title, those that cannot be
// chosen with `activePane` active marked so with the reason. Returns 0, or
// the number of an item whose command has no label.
int BuildMenu(kit::Menu& menu, const kit::ColorSet& colors, uint8_t activePane);
// The function keys of the main screen with a word each. Returns 0, or the
// code of a command that has no key in the set in force.
int BuildHelpLine(kit::HelpLine& line);

}  // namespace kvn::ovr
