/*
 * Keeps the survey grid and the kind text tied to the controller that produced them. They are
 * cleared when another controller is shown, and relabeled when a controller's address changes.
 */
#include "sensor/sensor_results.h"

#include "sensor/sensor_address.h"
#include "sensor/sensor_view.h"

namespace busaddr {

void ForgetOtherControllersResults(SensorView& view, std::uint8_t shownAddress)
{
    SensorResultsOf& of = view.resultsOf();
    // With no owner recorded, the grid is left as it is even if another controller is shown.
    if (of.survey && *of.survey != shownAddress) {
        for (int row = 1; row <= 2; ++row)
            for (int column = 0; column < kSensorsPerLine; ++column)
                view.setSurveyCell(row, column, QString());
        of.survey.reset();
    }
    if (of.kind && *of.kind != shownAddress) {
        view.setKindText(QString());
        of.kind.reset();
    }
}

void MoveControllerResults(SensorView& view, std::uint8_t from, std::uint8_t to)
{
    SensorResultsOf& of = view.resultsOf();
    // An empty optional never equals a byte, so a result with no owner never gains one here.
    for (std::optional<std::uint8_t>* owner : { &of.survey, &of.kind })
        if (*owner == from)
            *owner = to;
}

} // namespace busaddr
