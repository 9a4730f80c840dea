#pragma once

#include "bus/exchange_context.h"

#include <QString>

#include <cstdint>

namespace busaddr {

// What the commands need of an open link: the exchange context their bus steps run on, and
// why the last exchange failed. The real one is BusLink; tests put a scripted bus here.
class BusAccess {
public:
    virtual ~BusAccess() = default;
    virtual ExchangeContext context() = 0;
    // Why the last exchange with the controller at `address` failed, in the user's language.
    virtual QString failure(std::uint8_t address) const = 0;
};

// The user's words for an exchange's outcome text (the window's controller message).
QString ExchangeFailureText(const QString& outcome, std::uint8_t address);

// The failure of a bus step that raised a link error, from the error's reason
// (PlatformError::reason), in the user's language.
QString LinkLostText(const QString& reason);

} // namespace busaddr
