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
    if (!IsSensorAddress(*newAddress)) {
        view.setSensorMessage(kSensorAddressRefused);
        return;
    }

    SensorLoopGuard busy(view);
    for (int code = 0; code < kSensorCodeCount; ++code) {
        const auto sensorCode = static_cast<std::uint8_t>(code);
        view.setOldAddressText(QString::number(DisplayAddressOf(sensorCode)));
        view.processMessages();

        ExchangeContext context = view.exchangeContext();
        const std::uint8_t controller = controllerAddress(view);
        const auto kind = SendSensorQuery(context, controller, sensorCode);
        if (!kind)
            continue;
        if (*kind < SensorKindNames::kShortCircuit) {
            // Whatever the write answers, the search ends at the first sensor found; only
            // the write's own replies 0 and 1 have a text here.
            const auto reply = SendSensorAddress(context, controller, sensorCode, LinePosition(*newAddress));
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
