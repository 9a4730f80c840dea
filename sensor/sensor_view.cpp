/*
 * Provides the two field readers the sensor operations share: the controller address read as a hex
 * byte, and a decimal address read with error reporting.
 */
#include "sensor/sensor_view.h"

#include "bus/hex_field.h"
#include "link/error_sink.h"

namespace busaddr {

std::uint8_t controllerAddress(const SensorView& view)
{
    return HexFieldToByte(view.controllerAddressText());
}

std::optional<int> readAddressField(const QString& text, ErrorSink& errors)
{
    const std::optional<int> value = parseDecimal(text);
    if (!value)
        errors.showError(conversionErrorText(text));
    return value;
}

} // namespace busaddr
