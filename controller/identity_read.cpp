/*
 * Reads the identity of the controller at the address in meAdrK and shows it: grid cells, type,
 * shown controller and sensor panel. A failed read returns before touching the view.
 */
#include "identity_read.h"

#include "bus/hex_field.h"
#include "controller/controller_steps.h"
#include "controller/controller_view.h"

namespace busaddr {

void ShowControllerIdentity(ControllerView& view)
{
    ExchangeContext context = view.exchangeContext();
    const std::uint8_t address = HexFieldToByte(view.controllerAddressText());
    const auto identity = ReadIdentity(context, address);
    if (!identity)
        return;
    const auto cells = identity->cells();
    for (int column = 0; column < 4; ++column)
        view.setIdentityCell(column, cells[column]);
    view.setControllerType(identity->type);
    // The controller is where it answered, whatever its block says.
    view.setShownController(ShownController { address, identity->type });
    view.identityShown(address);
    // Only types below 64 have sensor lines, so other types hide the panel.
    view.setSensorPanelShown(HasSensorLines(identity->type));
}

} // namespace busaddr
