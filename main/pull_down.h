// The pull-down menu of the main screen (F10): the menu and the help line
// built by the menu module, one item chosen, both taken down, and then what
// the item stands for carried out for the active pane.
#pragma once

#include <cstdint>

namespace kvn {

void ShowPullDownMenu();

// Carries out the item with this number for `activePane` (pane::kFile or
// pane::kTree); a number the menu does not have, or an item that cannot be
// chosen there, does nothing.
void RunMenuChoice(uint8_t choice, uint8_t activePane);

}  // namespace kvn
