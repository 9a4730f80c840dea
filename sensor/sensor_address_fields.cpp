/*
 * Steps the two address fields for their spin buttons and limits the old-address field after each
 * key. Every path first reads the field as a decimal, so a non-number reports the conversion error
 * and leaves the text unchanged.
 */
#include "sensor/sensor_address_fields.h"

#include "sensor/sensor_address.h"
#include "sensor/sensor_view.h"

namespace busaddr {

namespace {

std::optional<QString> stepped(const QString& text, ErrorSink& errors, SpinStep step)
{
    const std::optional<int> value = readAddressField(text, errors);
    if (!value)
        return std::nullopt;
    // SpinDown's 64-bit result is printed as is, so stepping down from the lowest int shows one
    // less rather than wrapping.
    return step == SpinStep::Up ? QString::number(SpinUp(*value)) : QString::number(SpinDown(*value));
}

} // namespace

void StepOldAddress(SensorView& view, ErrorSink& errors, SpinStep step)
{
    if (const auto text = stepped(view.oldAddressText(), errors, step))
        view.setOldAddressText(*text);
}

void StepNewAddress(SensorView& view, ErrorSink& errors, SpinStep step)
{
    if (const auto text = stepped(view.newAddressText(), errors, step))
        view.setNewAddressText(*text);
}

void LimitOldAddressAfterKey(SensorView& view, ErrorSink& errors)
{
    const std::optional<int> value = readAddressField(view.oldAddressText(), errors);
    // Negative numbers pass unchanged and only values above 31 are clamped; for example, 100
    // becomes 31.
    if (value && *value > kSensorsPerLine - 1)
        view.setOldAddressText(QString::number(kSensorsPerLine - 1));
}

} // namespace busaddr
