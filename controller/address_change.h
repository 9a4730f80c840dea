#pragma once

namespace busaddr {

class ControllerView;

// meAdrK one step up or down, wrapping between FF and 00.
void StepControllerAddress(ControllerView& view, int step);
// The new address in the identity grid one step up or down; an empty cell counts as 00.
void StepNewControllerAddress(ControllerView& view, int step);
// Moves the controller in meAdrK to the new address in the identity grid: only the shown
// controller, in the form of its type, and only onto an address where nobody answers a
// probe. Afterwards the moved controller, at its new address, is the shown one.
void WriteNewControllerAddress(ControllerView& view);

} // namespace busaddr
