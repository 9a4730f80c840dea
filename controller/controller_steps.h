#pragma once

#include "controller/identity.h"

#include <cstdint>
#include <optional>
#include <string>

namespace busaddr {

struct ExchangeContext;

// The controller requests, one exchange each, free of any window: the outcome text of
// each exchange goes where the context shows it.

// True when a controller answers at the address; the answer's byte is not looked at.
bool ProbeController(ExchangeContext& context, std::uint8_t address);

// Whether anybody answers at an address, before a controller is moved onto it. Only a probe
// that got no byte at all finds it free: a reply cut short or failing its check is somebody
// there. Unknown when the link failed and the bus was not asked.
enum class AddressUse { Free, Taken, Unknown };
AddressUse ProbeAddressUse(ExchangeContext& context, std::uint8_t address);

// The identity block of the controller at the address, as it reads, or nothing when the read
// failed.
std::optional<Identity> ReadIdentity(ExchangeContext& context, std::uint8_t address);

// Types 4 and 40-47 expect a 00 byte between the memory address and the value.
bool UsesLongAddressWrite(std::uint8_t controllerType);
// The request data of the address write, as hex text: "FD12" or "FD0012".
std::string AddressWriteData(std::uint8_t controllerType, std::uint8_t newAddress);

// Moves the controller at presentAddress to newAddress; true once it has acknowledged.
bool WriteControllerAddress(ExchangeContext& context, std::uint8_t presentAddress, std::uint8_t newAddress,
    std::uint8_t controllerType);

} // namespace busaddr
