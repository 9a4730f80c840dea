/*
 * Opens the link chosen on the command line through a HeadlessSession and explains in the user's
 * words why it did not open. The constructor gives the session m_errors, whose shown list open and
 * openFailure later read. open fills the converter fields or chooses the serial port, then
 * requires both an open port and no shown error. Otherwise openFailure builds the message from the
 * device server's last failure, a look at the serial device node, or the TCP error. Once the link
 * is open, context hands out the session's exchange context, and failure maps the last outcome
 * text through ExchangeFailureText.
 */
#include "cli/bus_link.h"

#include "bus/exchange_texts.h"
#include "bus/hex_field.h"
#include "cli/texts.h"
#include "link/device_names.h"
#include "link/local_port_system.h"
#include "link/server_address.h"
#include "link/server_failure.h"
#include "session/headless_session.h"

namespace busaddr {

namespace {

// Why a serial device would not open, from what the port check can find out cheaply.
QString serialOpenFailure(const QString& name)
{
    // The tests run in order and the first one that applies wins; a device that exists, is a
    // character device, may be opened and has no holder gets the generic message.
    LocalPortSystem system;
    const QString path = serialDevicePath(name);
    const DeviceNode node = system.inspect(path);
    if (!node.exists)
        return CliText::tr("cannot open %1: no such device").arg(path);
    if (!node.characterDevice)
        return CliText::tr("cannot open %1: not a serial device").arg(path);
    if (!node.mayOpen)
        return CliText::tr("cannot open %1: permission denied (see: busaddr-cli check-port %2)").arg(path, name);
    const std::vector<DeviceHolder> holders = system.holders(path);
    if (!holders.empty()) {
        QStringList names;
        for (const DeviceHolder& holder : holders)
            names << QStringLiteral("%1 (%2)").arg(holder.pid).arg(holder.command);
        return CliText::tr("cannot open %1: held by process %2").arg(path, names.join(QStringLiteral(", ")));
    }
    return CliText::tr("cannot open %1 as a serial port (see: busaddr-cli check-port %2)").arg(path, name);
}

} // namespace

BusLink::BusLink(const LinkChoice& choice)
    : m_choice(choice), m_session(std::make_unique<HeadlessSession>(m_errors))
{
}

BusLink::~BusLink() = default;

bool BusLink::open(QString& error)
{
    if (m_choice.kind == LinkChoice::Kind::Converter) {
        m_session->fields.ip = m_choice.ip;
        m_session->fields.port = m_choice.port;
    } else {
        m_session->choosePort(m_choice.serial);
    }
    // The converter's second, blocking connect can fail after the link was marked open.
    if (m_session->portButton() && m_errors.shown.isEmpty())
        return true;
    error = openFailure();
    return false;
}

QString BusLink::openFailure() const
{
    // A device-server name keeps its own failure record, so it is tried before the local device
    // checks.
    if (m_choice.kind == LinkChoice::Kind::Serial && namesDeviceServer(m_choice.serial)) {
        // The line keeps why it did not open, in parts this front end words itself.
        const ServerFailure& failure = m_session->linkManager().deviceServer().lastFailure();
        if (failure.failed())
            return ServerFailureReason(failure);
        return CliText::tr("cannot open %1").arg(m_choice.serial);
    }
    if (m_choice.kind == LinkChoice::Kind::Serial)
        return serialOpenFailure(m_choice.serial);
    const QString where = QStringLiteral("%1:%2").arg(m_choice.ip, m_choice.port);
    // If an error was shown, the TCP error is preferred and the last shown message is the
    // fallback; with no shown error, the failure is taken to be a silent converter.
    if (!m_errors.shown.isEmpty()) {
        const QString& reason = m_session->linkManager().tcp().lastError();
        return CliText::tr("cannot connect to the converter at %1: %2")
            .arg(where, reason.isEmpty() ? m_errors.shown.last() : reason);
    }
    return CliText::tr("cannot connect to the converter at %1: no answer within %2 ms")
        .arg(where)
        .arg(LinkManager::kConnectWaitMs);
}

ExchangeContext BusLink::context() { return m_session->exchangeContext(); }

QString BusLink::lastOutcome() const { return m_session->fields.controllerMessage; }

QString BusLink::failure(std::uint8_t address) const { return ExchangeFailureText(lastOutcome(), address); }

QString ExchangeFailureText(const QString& outcome, std::uint8_t address)
{
    // Outcome texts are compared as whole strings, so an outcome the session words differently
    // falls through unchanged.
    if (outcome == kExchangeNoReply)
        return CliText::tr("no answer from controller %1").arg(HexFieldText(address));
    if (outcome == kExchangeChecksumError)
        return CliText::tr("the reply of controller %1 failed its check byte").arg(HexFieldText(address));
    if (outcome == kExchangeNoConverterAnswer)
        return CliText::tr("the converter does not answer its commands");
    if (outcome == kExchangeNoConnection || outcome == kExchangePortClosed)
        return CliText::tr("the link is closed");
    // Any other outcome is passed on exactly as the session worded it.
    return outcome;
}

QString LinkLostText(const QString& reason)
{
    // The reason is inserted as given, with no translation of its own.
    return CliText::tr("the link failed: %1").arg(reason);
}

} // namespace busaddr
