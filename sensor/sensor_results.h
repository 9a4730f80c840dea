#pragma once

#include <cstdint>
#include <optional>

namespace busaddr {

class SensorView;

// Which controller the sensor panel's results belong to, so that another controller's
// identity on screen never stands above them as if they were its own.
struct SensorResultsOf {
    std::optional<std::uint8_t> survey; // rows 1 and 2 of sgAD0
    std::optional<std::uint8_t> kind;   // edPasp
};

// The identity grid now shows the controller at this address: the survey's rows and the
// query's result of any other controller are emptied.
void ForgetOtherControllersResults(SensorView& view, std::uint8_t shownAddress);

// The controller at `from` now answers at `to`: its results stay its own.
void MoveControllerResults(SensorView& view, std::uint8_t from, std::uint8_t to);

} // namespace busaddr
