#include "sensor/sensor_write.h"

#include "sensor/sensor_address.h"
#include "sensor/sensor_kind_names.h"
#include "sensor/sensor_steps.h"
#include "sensor/sensor_view.h"

namespace busaddr {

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
    const auto reply = SendSensorAddress(
        context, controllerAddress(view), SensorCodeOf(*oldAddress), LinePosition(*newAddress));
    if (!reply)
        return;
    switch (*reply) {
    case kWriteDone:
        AcceptWrittenAddress(view, newText, *newAddress);
        break;
    case kWriteSensorError:
        view.setSensorMessage(kSensorWriteError);
        break;
    case SensorKindNames::kShortCircuit:
    case SensorKindNames::kNoAnswer:
        view.setSensorMessage(SensorKindNames::queryText(*reply));
        break;
    default:
        break;
    }
}

} // namespace busaddr
