#include "controller_steps.h"

#include "bus/exchange.h"
#include "bus/hex_codec.h"

#include <span>

namespace busaddr {

namespace {

// A reply carries no sender, but a probe's answer and the identity block both name the
// address they answered at: anything else is a late reply to an earlier request.
const QString kForeignReply = QStringLiteral("Чужой ответ");

bool answeredBy(ExchangeContext& context, std::uint8_t address, std::uint8_t named)
{
    if (named == address)
        return true;
    context.show(kForeignReply);
    return false;
}

bool send(ExchangeContext& context, std::uint8_t address, std::uint8_t command, std::string data)
{
    RequestState& request = context.request;
    request.TargetAddress = address;
    request.CommandCode = command;
    request.RequestData = std::move(data);
    return Exchange(context);
}

} // namespace

bool ProbeController(ExchangeContext& context, std::uint8_t address)
{
    return send(context, address, CmdProbe, {}) && answeredBy(context, address, context.request.ReplyBuffer[0]);
}

std::optional<Identity> ReadIdentity(ExchangeContext& context, std::uint8_t address)
{
    if (!send(context, address, CmdReadMemory, ByteToHex(IdentityBytes) + ByteToHex(IdentityBase)))
        return std::nullopt;
    const Identity identity = Identity::fromReply(std::span(context.request.ReplyBuffer).first<IdentityBytes>());
    if (!answeredBy(context, address, identity.address))
        return std::nullopt;
    return identity;
}

bool UsesLongAddressWrite(std::uint8_t controllerType)
{
    return controllerType == 4 || (controllerType >= 40 && controllerType <= 47);
}

std::string AddressWriteData(std::uint8_t controllerType, std::uint8_t newAddress)
{
    std::string data = ByteToHex(BusAddressLocation);
    if (UsesLongAddressWrite(controllerType))
        data += "00";
    return data + ByteToHex(newAddress);
}

bool WriteControllerAddress(ExchangeContext& context, std::uint8_t presentAddress, std::uint8_t newAddress,
    std::uint8_t controllerType)
{
    return send(context, presentAddress, CmdWriteMemory, AddressWriteData(controllerType, newAddress));
}

} // namespace busaddr
