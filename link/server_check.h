#pragma once

#include "link/server_address.h"
#include "link/server_failure.h"

#include <chrono>
#include <optional>

namespace busaddr {

// What a serial device server shows of its fitness for the bus without a byte on the bus:
// it can be reached, it takes the COM-PORT-OPTION and binary mode, it acknowledges 9600 baud,
// 8 data bits and 1 stop bit, and it acknowledges mark and space parity with the values
// asked. A step not reached is nullopt. Whether the ninth bit then really leaves the box's
// adapter cannot be seen from here.
struct ServerCheck {
    ServerAddress server;
    bool reachable = false;
    std::optional<bool> portControl;  // COM-PORT-OPTION and binary mode
    std::optional<bool> lineSettings; // 9600 baud, 8 data bits, 1 stop bit
    std::optional<bool> markParity;
    std::optional<bool> spaceParity;
    ServerFailure failure;            // the first failure, Kind::None when there was none
    std::chrono::microseconds roundTrip {};

    bool fit() const { return reachable && portControl == true && lineSettings == true && markParity == true
            && spaceParity == true; }
};

// Connects, sets the line up, switches it to space parity and back to mark, and closes it.
ServerCheck CheckServer(const ServerAddress& server);

} // namespace busaddr
