#pragma once

#include "bus/exchange_context.h"

namespace busaddr {

// One request and its reply through the serial-to-TCP converter: the converter is told
// to send the address byte with the ninth bit set and the rest without, 0xFF travels
// doubled, and the reply stream starts with the echo of the frame.
// True only for an accepted reply, whose data bytes then start ReplyBuffer; success
// leaves the controller message empty. A socket error (PlatformError) is not caught.
bool ConverterExchange(ExchangeContext& context);

} // namespace busaddr
