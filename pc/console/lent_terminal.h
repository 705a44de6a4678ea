// The terminal lent to what runs beside the PC.
#pragma once

namespace pc {

// The terminal shows its normal screen from LendTerminal to ReturnTerminal,
// as it does for a child: what the program writes to standard output goes
// there as plain lines (below a child's output), keys are read as usual, and
// Exec leaves it so. ReturnTerminal takes the PC's screen back with a full
// redraw. Without a terminal both only route standard output.
void LendTerminal();
void ReturnTerminal();

}  // namespace pc
