#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace busaddr {

struct ExchangeContext;

// One sensor address and what its query brought back.
struct SensorReading {
    int address = 0;                  // 0-31, 100-131
    std::uint8_t code = 0;            // on the wire, 0-63
    std::optional<std::uint8_t> reply; // unset when the exchange failed
};

struct SurveyResult {
    std::vector<SensorReading> readings; // in the order queried: line 1, then line 2
    bool interrupted = false;
    QString linkError;
};

// The survey's frames: a query of each of the 64 sensor codes in turn. `stop` is asked
// before each query.
SurveyResult SurveyLines(ExchangeContext& context, std::uint8_t controller, const std::function<bool()>& stop = {});

// The query's frame for one sensor address.
SensorReading QuerySensorAt(ExchangeContext& context, std::uint8_t controller, int address);

// What a reply means for a person: the query reads whole values (0x41 is an unknown kind),
// the survey bit 6 (short circuit) and bit 7 (no sensor) before the kind. Translated.
QString QueryKindText(std::optional<std::uint8_t> reply);
QString SurveyKindText(std::optional<std::uint8_t> reply);

} // namespace busaddr
