#pragma once

#include "bus/exchange_context.h"

#include <cstdint>
#include <optional>

namespace busaddr {

// The sensor requests as single bus steps, usable without a window. Each fills the
// whole request state itself (so a loop's queries always go out as CmdSensorQuery),
// runs one exchange, and returns the reply's data byte, or nothing when no reply was
// accepted; the exchange's outcome goes to the context's controller message as usual.
// An error the socket layer raises (PlatformError) passes through.

// CmdSensorQuery for one sensor code: the reply is the kind/status byte.
std::optional<std::uint8_t> SendSensorQuery(
    ExchangeContext& context, std::uint8_t controller, std::uint8_t sensorCode);

// CmdSensorSetAddress: gives the sensor at sensorCode the place `position` (0-31) on its
// line. The reply is 0 written, 1 sensor error, 64 short circuit, 128 no answer.
std::optional<std::uint8_t> SendSensorAddress(
    ExchangeContext& context, std::uint8_t controller, std::uint8_t sensorCode, std::uint8_t position);

} // namespace busaddr
