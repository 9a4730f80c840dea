/*
 * Models one sensor line as 32 optional sensor kinds plus a short-circuit flag; while the flag is
 * set, query and move answer kShortCircuit before looking at any position, and neither of them
 * changes anything.
 */
#include "sim/sensor_line.h"

namespace bussim {

namespace {
// Positions are indices 0 to kPositions-1; both -1 and 32 are off the line.
bool onLine(int position)
{
    return position >= 0 && position < SensorLine::kPositions;
}
}  // namespace

bool SensorLine::place(int position, std::uint8_t kind)
{
    if (!onLine(position) || sensors_[position])
        return false;
    sensors_[position] = kind;
    return true;
}

std::optional<std::uint8_t> SensorLine::sensorAt(int position) const
{
    // Off the line reads the same as an empty position, so query answers kNoSensor for position
    // 40.
    return onLine(position) ? sensors_[position] : std::nullopt;
}

std::uint8_t SensorLine::query(int position) const
{
    if (shorted_)
        return kShortCircuit;
    std::optional<std::uint8_t> kind = sensorAt(position);
    return kind ? *kind : kNoSensor;
}

// The checks run in this order, so a shorted line hides a missing sensor, and a missing sensor
// hides a bad target. Moving onto its own position answers kWritten and changes nothing.
std::uint8_t SensorLine::move(int from, int to)
{
    if (shorted_)
        return kShortCircuit;
    if (!sensorAt(from))
        return kNoSensor;
    if (!onLine(to))
        return kRefused;
    if (to == from)
        return kWritten;
    if (sensors_[to])
        return kRefused;
    sensors_[to] = sensors_[from];
    sensors_[from].reset();
    return kWritten;
}

}  // namespace bussim
