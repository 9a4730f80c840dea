#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace bussim {

// One line of addressable sensors behind a controller: 32 positions, each empty or holding a
// sensor of some kind (0-14). The status values are what the controller answers for the line.
class SensorLine {
public:
    static constexpr int kPositions = 32;
    static constexpr std::uint8_t kWritten = 0;
    static constexpr std::uint8_t kRefused = 1;
    static constexpr std::uint8_t kShortCircuit = 64;
    static constexpr std::uint8_t kNoSensor = 128;

    // Places a sensor; false when the position is out of range or taken.
    bool place(int position, std::uint8_t kind);
    void setShortCircuit(bool shorted) { shorted_ = shorted; }
    bool shortCircuit() const { return shorted_; }
    std::optional<std::uint8_t> sensorAt(int position) const;

    // The query: the kind of the sensor at the position, kNoSensor, or kShortCircuit.
    std::uint8_t query(int position) const;
    // The address write: moves the sensor at `from` to `to` on this line. kRefused when `to` is
    // taken by another sensor or lies outside the line (a sensor keeps only positions 0-31).
    std::uint8_t move(int from, int to);

private:
    std::array<std::optional<std::uint8_t>, kPositions> sensors_{};
    bool shorted_ = false;
};

}  // namespace bussim
