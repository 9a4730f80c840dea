/*
 * Sends the controller requests: each one fills the context's request with target, command and hex
 * data and runs one exchange. The probe, the identity read from FB and the address write to FD all
 * go through send.
 */
#include "controller_steps.h"

#include "bus/exchange.h"
#include "bus/hex_codec.h"

#include <span>

namespace busaddr {

namespace {

// Each call overwrites the context's previous request fields.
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
    // What the byte says is each controller's own business: an accepted answer is enough.
    return send(context, address, CmdProbe, {});
}

AddressUse ProbeAddressUse(ExchangeContext& context, std::uint8_t address)
{
    if (ProbeController(context, address))
        return AddressUse::Taken;
    // After a failed probe the reply status decides: any byte at all, even cut short or spoilt,
    // means somebody is there.
    switch (context.request.LastReply) {
    case ReplyStatus::Silent:
        return AddressUse::Free;
    case ReplyStatus::Cut:
    case ReplyStatus::Spoilt:
    case ReplyStatus::Accepted:
        return AddressUse::Taken;
    case ReplyStatus::Unknown:
        break;
    }
    return AddressUse::Unknown;
}

std::optional<Identity> ReadIdentity(ExchangeContext& context, std::uint8_t address)
{
    if (!send(context, address, CmdReadMemory, ByteToHex(IdentityBytes) + ByteToHex(IdentityBase)))
        return std::nullopt;
    // The identity is taken from the first IdentityBytes bytes of the reply buffer.
    return Identity::fromReply(std::span(context.request.ReplyBuffer).first<IdentityBytes>());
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
    // Example for new address 12: type 3 gives "FD12"; type 41 gives "FD" + "00" + "12" =
    // "FD0012".
    return data + ByteToHex(newAddress);
}

bool WriteControllerAddress(ExchangeContext& context, std::uint8_t presentAddress, std::uint8_t newAddress,
    std::uint8_t controllerType)
{
    return send(context, presentAddress, CmdWriteMemory, AddressWriteData(controllerType, newAddress));
}

} // namespace busaddr
