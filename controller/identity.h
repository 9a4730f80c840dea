#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace busaddr {

// The identity block sits at the top of every controller's memory.
constexpr std::uint8_t IdentityBase = 0xFB;
constexpr std::uint8_t IdentityBytes = 5;
// Where the controller keeps its own bus address.
constexpr std::uint8_t BusAddressLocation = IdentityBase + 2;

struct Identity {
    std::uint8_t programHigh = 0; // FB
    std::uint8_t programLow = 0;  // FC
    std::uint8_t address = 0;     // FD
    std::uint8_t type = 0;        // FE
    std::uint8_t value = 0;       // FF

    // The five reply bytes, in memory order.
    static Identity fromReply(std::span<const std::uint8_t, IdentityBytes> reply);

    // The identity grid's columns: address, type, value, program identifier.
    std::array<QString, 4> cells() const;
    // A list row: "12 41 00 0A1B".
    QString listText() const;
};

// Sensor lines exist only below this type.
constexpr bool HasSensorLines(std::uint8_t type) { return type < 64; }

} // namespace busaddr
