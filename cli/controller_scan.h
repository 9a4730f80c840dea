#pragma once

#include "controller/identity.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace busaddr {

struct ExchangeContext;

// A controller that answered a probe, with its identity when the read that follows it
// was answered too.
struct FoundController {
    std::uint8_t address = 0;
    std::optional<Identity> identity;
};

struct ScanResult {
    std::vector<FoundController> found;
    std::optional<std::uint8_t> lastProbed;
    bool interrupted = false;
    QString linkError; // the link layer's reason when the link failed half-way
};

struct ScanHooks {
    // Asked before each probe; true ends the scan there.
    std::function<bool()> stop;
    // Before each probe: the address about to be probed.
    std::function<void(std::uint8_t address, const ScanResult& sofar)> probing;
};

// The list's frames: each address of the range probed in turn, an answered probe followed
// by the identity read, an unanswered one by the window's 1 ms pause.
ScanResult ListControllers(ExchangeContext& context, std::uint8_t from, std::uint8_t to, const ScanHooks& hooks);

// The search's frames: probes upward from `from` until one is answered, then the identity
// read of that address.
ScanResult SearchController(ExchangeContext& context, std::uint8_t from, const ScanHooks& hooks);

} // namespace busaddr
