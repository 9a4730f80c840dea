#pragma once

#include <cstdint>

namespace busaddr {

class SensorView;

// Where a sensor code's result stands in sgAD0: row 1 for line 1, row 2 for line 2,
// the column being the place on the line.
struct SurveyCell {
    int row;
    int column;
};
SurveyCell SurveyCellOf(std::uint8_t sensorCode);

// "Поиск АД" (F5): empties rows 1 and 2 of sgAD0, then queries the 64 sensor codes of the
// controller in meAdrK in order and writes each answered code's cell; an unanswered code
// leaves its cell empty.
// The window is marked busy meanwhile and handles its events after every code. There
// is no message of its own: edMessK keeps the last exchange's outcome.
void SurveySensors(SensorView& view);

} // namespace busaddr
