#include "sensor/sensor_view.h"

#include "bus/hex_codec.h"
#include "link/error_sink.h"

namespace busaddr {

std::uint8_t controllerAddress(const SensorView& view)
{
    return HexToByte(view.controllerAddressText().toLatin1().toStdString());
}

std::optional<int> readAddressField(const QString& text, ErrorSink& errors)
{
    const std::optional<int> value = parseDecimal(text);
    if (!value)
        errors.showError(conversionErrorText(text));
    return value;
}

} // namespace busaddr
