#include "sensor/sensor_find_write.h"

#include "sensor/sensor_address.h"
#include "sensor/sensor_kind_names.h"
#include "sensor/sensor_loop_guard.h"
#include "sensor/sensor_steps.h"
#include "sensor/sensor_view.h"
#include "sensor/sensor_write.h"

namespace busaddr {

void FindAndWriteSensor(SensorView& view, ErrorSink& errors)
{
    const QString newText = view.newAddressText();
    const std::optional<int> newAddress = readAddressField(newText, errors);
    if (!newAddress)
        return;
    if (!view.sensorControllerInView()) {
        view.setSensorMessage(kSensorControllerNotInView);
        return;
    }
    if (!IsSensorAddress(*newAddress)) {
        view.setSensorMessage(kSensorAddressRefused);
        return;
    }

    // An earlier "O.Key" must not stand beside a run that fails or finds nothing.
    view.setSensorMessage(QString());
    // One controller for the whole run, whatever the address field does meanwhile.
    const std::uint8_t controller = controllerAddress(view);
    SensorLoopGuard busy(view);
    for (int code = 0; code < kSensorCodeCount; ++code) {
        const auto sensorCode = static_cast<std::uint8_t>(code);
        const int found = DisplayAddressOf(sensorCode);
        view.setOldAddressText(QString::number(found));
        view.processMessages();

        ExchangeContext context = view.exchangeContext();
        const auto kind = SendSensorQuery(context, controller, sensorCode);
        if (!kind)
            continue;
        if (*kind < SensorKindNames::kShortCircuit) {
            if (!OnSameLine(found, *newAddress)) {
                view.setSensorMessage(kSensorOtherLine);
                return;
            }
            // Whatever the write answers, the search ends at the first sensor found; only
            // the write's own replies 0 and 1 have a text here.
            const auto reply = SendRecordedSensorWrite(
                view, context, controller, sensorCode, found, *newAddress, FoundWriteReplyText);
            if (reply == kWriteDone)
                AcceptWrittenAddress(view, newText, *newAddress);
            else if (reply == kWriteSensorError)
                view.setSensorMessage(kSensorWriteError);
            return;
        }
        if (*kind == SensorKindNames::kShortCircuit) {
            view.setSensorMessage(SensorKindNames::queryText(*kind));
            return;
        }
    }
}

} // namespace busaddr
