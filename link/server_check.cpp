/*
 * Probes a device server without sending a byte. It opens an Rfc2217Line and reads how far the
 * set-up came from the line's failure. When the open succeeds, it switches the parity to space and
 * back to mark. The results are filled in order, so steps after the failing one stay nullopt and
 * the first failure is the one kept.
 */
#include "link/server_check.h"

#include "link/error_sink.h"
#include "link/rfc2217_line.h"

namespace busaddr {

ServerCheck CheckServer(const ServerAddress& server)
{
    using Kind = ServerFailure::Kind;
    ServerCheck check;
    check.server = server;
    Rfc2217Line line;
    if (!line.open(server).isEmpty()) {
        // The failure tells how far the set-up came.
        const ServerFailure& failure = line.lastFailure();
        check.failure = failure;
        if (failure.kind == Kind::Unreachable)
            return check;
        check.reachable = true;
        // These kinds end the option negotiation, so the line settings are never tried and stay
        // nullopt.
        if (failure.kind == Kind::OptionRefused || failure.kind == Kind::BinaryRefused
            || failure.kind == Kind::NoNegotiation) {
            check.portControl = false;
            return check;
        }
        check.portControl = true;
        // Mark parity is the last setting of the set-up.
        if ((failure.kind == Kind::SettingRefused || failure.kind == Kind::Silent)
            && failure.setting == ServerFailure::Setting::Parity) {
            check.lineSettings = true;
            check.markParity = false;
            return check;
        }
        // Any other failure after the negotiation is charged to the line settings, and the parity
        // results stay nullopt.
        check.lineSettings = false;
        return check;
    }
    check.reachable = true;
    check.portControl = true;
    check.lineSettings = true;
    // A successful open has already set mark parity.
    check.markParity = true;
    // No byte goes out: only the parity the next byte would have is switched, and back.
    for (const Parity parity : { Parity::Space, Parity::Mark }) {
        LineSettings settings;
        settings.parity = parity;
        // A reference into check, so one assignment fills whichever field belongs to this pass.
        std::optional<bool>& step = parity == Parity::Space ? check.spaceParity : check.markParity;
        try {
            line.applySettings(settings);
            line.settle();
            step = true;
        } catch (const PlatformError&) {
            check.failure = line.lastFailure();
            step = false;
            // A space failure leaves mark as true from the open. A mark failure after space
            // succeeded sets mark to false.
            break;
        }
    }
    // duration_cast truncates any part below one microsecond.
    check.roundTrip = std::chrono::duration_cast<std::chrono::microseconds>(line.roundTrip());
    line.close();
    return check;
}

} // namespace busaddr
