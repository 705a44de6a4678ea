// The mouse driver's side of boot and of the console.
#pragma once

#include "pc/internal/inside_pc.h"

#include <cstddef>
#include <cstdint>

#include "pc/mouse/mouse.h"

namespace pc::internal {

void InitMouse(bool present);
void ShutdownMouse();

// An event from the terminal (cells 0-based); the driver clamps it to its
// range, updates its state, queues it and calls the program's hook.
void MouseInput(MouseEvent event);

// Presses and releases not yet taken by the program.
size_t MouseEventsQueued();

// The pointer as the renderer draws it: false when hidden.
bool MousePointer(int& row, int& col, uint16_t& screenMask, uint16_t& cursorMask);

}  // namespace pc::internal
