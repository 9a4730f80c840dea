/*
 * Writes a sensor's new address. WriteSensor checks both fields, the controller and the lines,
 * then SendRecordedSensorWrite sends the write through a recording context. Every attempt is
 * reported to the view, whatever its outcome. On success, AcceptWrittenAddress updates the fields.
 * The reply-text functions decide what edMessAD and the record show for each reply byte.
 */
#include "sensor/sensor_write.h"

#include "bus/hex_field.h"
#include "link/error_sink.h"
#include "sensor/sensor_address.h"
#include "sensor/sensor_kind_names.h"
#include "sensor/sensor_steps.h"
#include "sensor/sensor_view.h"

namespace busaddr {

QString WriteReplyText(std::uint8_t reply)
{
    switch (reply) {
    case kWriteDone:
        return kSensorWritten;
    case kWriteSensorError:
        return kSensorWriteError;
    case SensorKindNames::kShortCircuit:
    case SensorKindNames::kNoAnswer:
        return SensorKindNames::queryText(reply);
    default:
        // Any other byte has no text here. SendRecordedSensorWrite then records it as "ответ"
        // followed by its hex value.
        return {};
    }
}

QString FoundWriteReplyText(std::uint8_t reply)
{
    // Used by find-and-write, which shows only replies 0 and 1. Its record therefore shows 64 and
    // 128 as raw replies.
    return reply == kWriteDone || reply == kWriteSensorError ? WriteReplyText(reply) : QString();
}

std::optional<std::uint8_t> SendRecordedSensorWrite(SensorView& view, ExchangeContext& context,
    std::uint8_t controller, std::uint8_t sensorCode, int oldAddress, int newAddress,
    QString (*replyText)(std::uint8_t))
{
    QString exchangeText;
    // The recording context collects the exchange's own text, which becomes the recorded outcome
    // when no reply is accepted.
    ExchangeContext writing = Recording(context, exchangeText);
    std::optional<std::uint8_t> reply;
    try {
        reply = SendSensorAddress(writing, controller, sensorCode, LinePosition(newAddress));
    } catch (const PlatformError& error) {
        view.sensorWriteAttempted(controller, oldAddress, newAddress, error.message());
        // The attempt is recorded before the error is rethrown, so a write that went out is still
        // in the record.
        throw;
    }
    QString outcome = exchangeText;
    if (reply) {
        // For example, reply 0x40 with WriteReplyText gives "КЗ линии".
        outcome = replyText(*reply);
        // A reply the window has no text for is still recorded as what it was.
        if (outcome.isEmpty())
            outcome = QStringLiteral("ответ %1").arg(HexFieldText(*reply));
    }
    view.sensorWriteAttempted(controller, oldAddress, newAddress, outcome);
    return reply;
}

void AcceptWrittenAddress(SensorView& view, const QString& newText, int newAddress)
{
    view.setSensorMessage(kSensorWritten);
    view.setOldAddressText(newText);
    if (view.incrementNewAddress())
        view.setNewAddressText(QString::number(newAddress + 1));
}

void WriteSensor(SensorView& view, ErrorSink& errors)
{
    const QString oldText = view.oldAddressText();
    const std::optional<int> oldAddress = readAddressField(oldText, errors);
    if (!oldAddress)
        return;
    const QString newText = view.newAddressText();
    const std::optional<int> newAddress = readAddressField(newText, errors);
    if (!newAddress)
        return;
    // Equal addresses send nothing and leave edMessAD as it is.
    if (*oldAddress == *newAddress)
        return;
    if (!view.sensorControllerInView()) {
        view.setSensorMessage(kSensorControllerNotInView);
        return;
    }
    if (!IsSensorAddress(*oldAddress) || !IsSensorAddress(*newAddress)) {
        view.setSensorMessage(kSensorAddressRefused);
        return;
    }
    if (!OnSameLine(*oldAddress, *newAddress)) {
        view.setSensorMessage(kSensorOtherLine);
        return;
    }

    // An earlier "O.Key" must not stand beside this write's failure.
    view.setSensorMessage(QString());
    ExchangeContext context = view.exchangeContext();
    // The sensor is addressed by its current code, and the new address supplies only the line
    // position. For example, old 105 and new 107 send code 37 with position 7.
    const auto reply = SendRecordedSensorWrite(view, context, controllerAddress(view), SensorCodeOf(*oldAddress),
        *oldAddress, *newAddress, WriteReplyText);
    // Without a reply, edMessAD stays empty and the controller message carries the exchange's
    // outcome.
    if (!reply)
        return;
    if (*reply == kWriteDone)
        AcceptWrittenAddress(view, newText, *newAddress);
    else if (const QString text = WriteReplyText(*reply); !text.isEmpty())
        view.setSensorMessage(text);
}

} // namespace busaddr
