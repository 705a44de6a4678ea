// Following the left button while it is held: the window pack drags frames
// with it, the lists drag their sliders.
#pragma once

namespace kit {

// Pre: the left button went down and its press was read. Returns false once
// it is up again (with the cell where it went up), else the pointer's next
// cell (1-based). Events are taken in order, so a drag that arrived all at
// once still ends where it ended.
bool NextDragCell(int& col, int& row);

}  // namespace kit
