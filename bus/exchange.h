#pragma once

#include "bus/converter_exchange.h"
#include "bus/exchange_context.h"
#include "bus/serial_exchange.h"

namespace busaddr {

// The one entry for every request: through the converter when the port choice is
// exactly "TCP", over the serial line otherwise. True only for an accepted reply.
bool Exchange(ExchangeContext& context);

} // namespace busaddr
