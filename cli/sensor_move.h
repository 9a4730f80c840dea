#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace busaddr {

struct ExchangeContext;

enum class SensorMoveOutcome {
    Written,      // answered 0, and a sensor answers with its kind at NEW
    Unconfirmed,  // answered 0 and NEW shows no sensor, or no answer and a sensor at NEW
    Failed,       // the sensor reported an error, a short circuit or no sensor; or no answer and nothing at NEW
    Refused,      // the sensor found lies on the other line than NEW: nothing written
    NotFound,     // find-and-write: no sensor answered on either line
    ShortCircuit, // find-and-write: a line reported a short circuit first
    Interrupted,  // find-and-write: stopped before a sensor was found
};

struct SensorMoveResult {
    std::optional<int> from;                 // the sensor written (found, for find-and-write)
    int to = 0;
    bool written = false;                    // the address write went out
    std::optional<std::uint8_t> reply;       // its reply: 0 written, 1 sensor error, 64, 128
    std::optional<std::uint8_t> verification; // the query of NEW afterwards
    std::optional<int> shortAt;              // find-and-write: where the short circuit was reported
    SensorMoveOutcome outcome = SensorMoveOutcome::Failed;
    QString linkError;
};

// The window's F6 frame for these addresses, then a query of `to`.
SensorMoveResult MoveSensor(ExchangeContext& context, std::uint8_t controller, int from, int to);

// The window's F7 frames: queries from code 0 up to the first sensor that answers with its
// kind, the write to it, then a query of `to`. A sensor found on the other line than `to`
// is not written. `stop` is asked before each query.
SensorMoveResult FindAndMoveSensor(
    ExchangeContext& context, std::uint8_t controller, int to, const std::function<bool()>& stop = {});

} // namespace busaddr
