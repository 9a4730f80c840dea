/*
 * Fills the sensor survey grid by querying all 64 codes of one controller in order. Each answered
 * code's text goes in the row of its line and the column of its place on that line.
 */
#include "sensor/sensor_survey.h"

#include "sensor/sensor_address.h"
#include "sensor/sensor_kind_names.h"
#include "sensor/sensor_loop_guard.h"
#include "sensor/sensor_steps.h"
#include "sensor/sensor_view.h"

namespace busaddr {

SurveyCell SurveyCellOf(std::uint8_t sensorCode)
{
    // For example, code 37 lands in row 2, column 5, and code 4 in row 1, column 4.
    return { sensorCode < kSensorsPerLine ? 1 : 2, sensorCode % kSensorsPerLine };
}

void SurveySensors(SensorView& view)
{
    SensorLoopGuard busy(view);
    for (int row = 1; row <= 2; ++row)
        for (int column = 0; column < kSensorsPerLine; ++column)
            view.setSurveyCell(row, column, QString());

    // One controller for the whole grid, whatever the address field does meanwhile.
    const std::uint8_t controller = controllerAddress(view);
    // Ownership is recorded before the first query, so a run cut short by a PlatformError still
    // leaves its partly filled grid marked as this controller's.
    view.resultsOf().survey = controller;
    for (int code = 0; code < kSensorCodeCount; ++code) {
        const auto sensorCode = static_cast<std::uint8_t>(code);
        ExchangeContext context = view.exchangeContext();
        const auto reply = SendSensorQuery(context, controller, sensorCode);
        if (reply) {
            const SurveyCell cell = SurveyCellOf(sensorCode);
            view.setSurveyCell(cell.row, cell.column, SensorKindNames::surveyCell(*reply));
        }
        // Events are handled after every code, answered or not, so the window stays responsive
        // through the 64 exchanges.
        view.processMessages();
    }
}

} // namespace busaddr
