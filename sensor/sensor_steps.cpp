/*
 * Builds the two sensor requests in the context's request state and runs each as one exchange
 * through run. On success, run returns the first byte of the reply buffer.
 */
#include "sensor/sensor_steps.h"

#include "bus/exchange.h"
#include "bus/hex_codec.h"

namespace busaddr {

namespace {

std::optional<std::uint8_t> run(ExchangeContext& context)
{
    if (!Exchange(context))
        return std::nullopt;
    // Only the first reply byte is used; it is the kind/status byte or the write's result code.
    return context.request.ReplyBuffer[0];
}

} // namespace

std::optional<std::uint8_t> SendSensorQuery(
    ExchangeContext& context, std::uint8_t controller, std::uint8_t sensorCode)
{
    RequestState& request = context.request;
    request.CommandCode = CmdSensorQuery;
    request.RequestData = ByteToHex(sensorCode);
    request.TargetAddress = controller;
    return run(context);
}

std::optional<std::uint8_t> SendSensorAddress(
    ExchangeContext& context, std::uint8_t controller, std::uint8_t sensorCode, std::uint8_t position)
{
    RequestState& request = context.request;
    request.CommandCode = CmdSensorSetAddress;
    // The sensor code's two hex digits come first, then the position's; for example, code 33
    // (0x21) with position 1 (0x01).
    request.RequestData = ByteToHex(sensorCode) + ByteToHex(position);
    request.TargetAddress = controller;
    return run(context);
}

} // namespace busaddr
