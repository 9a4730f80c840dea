/*
 * Runs the kind query for the old-address field: it parses and range-checks the address, sends one
 * query to the controller named in meAdrK, and records which controller the shown kind belongs to.
 */
#include "sensor/sensor_query.h"

#include "sensor/sensor_address.h"
#include "sensor/sensor_kind_names.h"
#include "sensor/sensor_steps.h"
#include "sensor/sensor_view.h"

namespace busaddr {

void QuerySensor(SensorView& view, ErrorSink& errors)
{
    const std::optional<int> address = readAddressField(view.oldAddressText(), errors);
    if (!address)
        return;
    if (!IsSensorAddress(*address)) {
        view.setKindText(kSensorAddressRefused);
        // The refusal text belongs to no controller, so the owner is cleared along with the kind.
        view.resultsOf().kind.reset();
        return;
    }
    ExchangeContext context = view.exchangeContext();
    const std::uint8_t controller = controllerAddress(view);
    const auto reply = SendSensorQuery(context, controller, SensorCodeOf(*address));
    // Without a reply, edPasp and its recorded owner both stay as they were.
    if (reply) {
        view.setKindText(SensorKindNames::queryText(*reply));
        view.resultsOf().kind = controller;
    }
}

} // namespace busaddr
