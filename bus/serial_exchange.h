#pragma once

#include "bus/exchange_context.h"

namespace busaddr {

// One request and its reply over the open serial line: the address byte with the
// ninth bit set, the rest without, an echo of the line skipped when there is one.
// True only for an accepted reply, whose data bytes then start ReplyBuffer.
bool SerialExchange(ExchangeContext& context);

} // namespace busaddr
