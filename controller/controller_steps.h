#pragma once

#include "controller/identity.h"

#include <cstdint>
#include <optional>
#include <string>

namespace busaddr {

struct ExchangeContext;

// The controller requests, one exchange each, free of any window: the outcome text of
// each exchange goes where the context shows it.

// True when a controller answers at the address. A reply that names another address
// (a late answer to an earlier request) counts as none, and says so.
bool ProbeController(ExchangeContext& context, std::uint8_t address);

// The identity block of the controller at the address, or nothing when the read failed
// or the block names another address.
std::optional<Identity> ReadIdentity(ExchangeContext& context, std::uint8_t address);

// Types 4 and 40-47 expect a 00 byte between the memory address and the value.
bool UsesLongAddressWrite(std::uint8_t controllerType);
// The request data of the address write, as hex text: "FD12" or "FD0012".
std::string AddressWriteData(std::uint8_t controllerType, std::uint8_t newAddress);

// Moves the controller at presentAddress to newAddress; true once it has acknowledged.
bool WriteControllerAddress(ExchangeContext& context, std::uint8_t presentAddress, std::uint8_t newAddress,
    std::uint8_t controllerType);

} // namespace busaddr
