#pragma once

#include <QString>

#include <cstdint>

namespace busaddr {

// What a sensor's kind/status byte reads as: the query's text and the survey's cell.
class SensorKindNames {
public:
    static constexpr std::uint8_t kShortCircuit = 0x40; // bit 6
    static constexpr std::uint8_t kNoAnswer = 0x80;     // bit 7

    // Matched by whole value: 0-14 name a kind, 64 and 128 a line state, anything
    // else (0x41 included) is " ?".
    static QString queryText(std::uint8_t reply);

    // Bit 6 first ("z"), then bit 7 ("-"), then the kind in the low six bits,
    // "?" for kinds 15-63.
    static QString surveyCell(std::uint8_t reply);
};

} // namespace busaddr
