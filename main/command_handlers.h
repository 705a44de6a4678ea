// What each command of the registry does, pane by pane: the handlers that
// core/commands.def names, and the two dispatchers that reach them.
#pragma once

#include <cstdint>

#include "main/command_loop.h"

namespace kvn {

// Carries out `code` for the pane it came from (pane::kFile or pane::kTree),
// when the registry says it is built for that pane; anything else does
// nothing.
void DispatchCommand(uint16_t code, uint8_t fromPane);

// True when the registry's row for `code` names a handler.
bool HasHandler(uint16_t code);

// The active pane gets the active frame, the other its alternate one.
void SelectPane(ActivePane pane);
// The bottom row cleared and " Scanning drive C:\ " shown on it.
void ShowScanning();

}  // namespace kvn
