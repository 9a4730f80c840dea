#pragma once

namespace busaddr {

class ControllerView;

// Reads the identity of the controller in meAdrK into the identity grid; its type
// decides whether the sensor panel shows, and it becomes the shown controller. A failed
// read changes nothing.
void ShowControllerIdentity(ControllerView& view);

} // namespace busaddr
