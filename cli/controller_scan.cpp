/*
 * Walks a range of bus addresses, probing each in turn and reading the identity of each that
 * answers, until the range ends, the stop hook asks, the first find when only one is wanted, or
 * the link fails.
 */
#include "cli/controller_scan.h"

#include "controller/controller_steps.h"
#include "link/error_sink.h"

#include <chrono>
#include <thread>

namespace busaddr {

namespace {

// The window's search and list wait this long after a probe nobody answered.
constexpr auto kPauseAfterSilence = std::chrono::milliseconds(1);

ScanResult scan(ExchangeContext& context, std::uint8_t from, std::uint8_t to, bool firstOnly, const ScanHooks& hooks)
{
    ScanResult result;
    try {
        // An int counter lets the loop end after FF; a uint8_t would wrap to 0 and never pass
        // `to`.
        for (int address = from; address <= to; ++address) {
            const auto a = static_cast<std::uint8_t>(address);
            if (hooks.stop && hooks.stop()) {
                result.interrupted = true;
                break;
            }
            if (hooks.probing)
                hooks.probing(a, result);
            // Set before the probe, so after a link failure it names the address whose exchange
            // failed.
            result.lastProbed = a;
            if (ProbeController(context, a)) {
                result.found.push_back({ a, ReadIdentity(context, a) });
                if (firstOnly)
                    break;
                continue;
            }
            std::this_thread::sleep_for(kPauseAfterSilence);
        }
    } catch (const PlatformError& error) {
        // A link failure keeps every controller found before it.
        result.linkError = error.reason();
    }
    return result;
}

} // namespace

ScanResult ListControllers(ExchangeContext& context, std::uint8_t from, std::uint8_t to, const ScanHooks& hooks)
{
    return scan(context, from, to, false, hooks);
}

ScanResult SearchController(ExchangeContext& context, std::uint8_t from, const ScanHooks& hooks)
{
    return scan(context, from, 0xFF, true, hooks);
}

} // namespace busaddr
