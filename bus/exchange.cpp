/*
 * Routes each exchange by the link's port choice, to the converter or the serial line.
 */
#include "bus/exchange.h"

#include "link/link_state.h"

namespace busaddr {

bool Exchange(ExchangeContext& context)
{
    return context.link.tcpChosen() ? ConverterExchange(context) : SerialExchange(context);
}

} // namespace busaddr
