/*
 * Gives back the shown controller only while the address field's text still names it, and allows
 * sensor writes only for such a controller whose type has sensor lines.
 */
#include "controller/shown_controller.h"

#include "bus/hex_field.h"
#include "controller/identity.h"

namespace busaddr {

std::optional<ShownController> ControllerInView(const std::optional<ShownController>& shown, const QString& addressText)
{
    // Plain string equality with HexFieldText's rendering, so any other spelling of the same
    // address yields nothing.
    if (shown && addressText == HexFieldText(shown->address))
        return shown;
    return std::nullopt;
}

bool SensorLinesInView(const std::optional<ShownController>& shown, const QString& addressText)
{
    const auto controller = ControllerInView(shown, addressText);
    return controller && HasSensorLines(controller->type);
}

} // namespace busaddr
