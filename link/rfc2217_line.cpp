#include "rfc2217_line.h"

#include "link/error_sink.h"

#include <algorithm>
#include <thread>

namespace busaddr {

namespace {

using namespace telnet;

// COM-PORT-OPTION commands as the client sends them; the server answers with 100 added.
constexpr std::uint8_t kSetBaudRate = 1;
constexpr std::uint8_t kSetDataSize = 2;
constexpr std::uint8_t kSetParity = 3;
constexpr std::uint8_t kSetStopSize = 4;
constexpr std::uint8_t kSetControl = 5;
constexpr std::uint8_t kPurgeData = 12;
constexpr std::uint8_t kServerOffset = 100;

constexpr std::uint8_t kParityAsk = 0;
constexpr std::uint8_t kParityMark = 4;
constexpr std::uint8_t kParitySpace = 5;
constexpr std::uint8_t kDtrOn = 8;
constexpr std::uint8_t kDtrOff = 9;
constexpr std::uint8_t kRtsOn = 11;
constexpr std::uint8_t kRtsOff = 12;
constexpr std::uint8_t kPurgeBoth = 3;

std::uint8_t parityCode(Parity parity)
{
    return parity == Parity::Mark ? kParityMark : kParitySpace;
}

QString parityName(std::uint8_t code)
{
    switch (code) {
    case 1: return QStringLiteral("NONE");
    case 2: return QStringLiteral("ODD");
    case 3: return QStringLiteral("EVEN");
    case kParityMark: return QStringLiteral("MARK");
    case kParitySpace: return QStringLiteral("SPACE");
    default: return QString::number(code);
    }
}

std::vector<std::uint8_t> baudValue(int baud)
{
    const auto b = static_cast<std::uint32_t>(baud);
    return { static_cast<std::uint8_t>(b >> 24), static_cast<std::uint8_t>(b >> 16), static_cast<std::uint8_t>(b >> 8),
        static_cast<std::uint8_t>(b) };
}

std::uint32_t numberOf(const std::vector<std::uint8_t>& value)
{
    std::uint32_t n = 0;
    for (const std::uint8_t b : value)
        n = (n << 8) | b;
    return n;
}

ServerFailure::Setting settingOf(std::uint8_t command)
{
    using Setting = ServerFailure::Setting;
    switch (command) {
    case kSetBaudRate: return Setting::BaudRate;
    case kSetDataSize: return Setting::DataSize;
    case kSetStopSize: return Setting::StopSize;
    case kPurgeData: return Setting::Purge;
    case kSetParity: return Setting::Parity;
    default: return Setting::Other;
    }
}

// The setting a refused command asked for, and the values asked and answered as a technician reads them.
ServerFailure settingRefused(ServerFailure f, std::uint8_t command, const std::vector<std::uint8_t>& asked,
    const std::vector<std::uint8_t>& answered)
{
    f.command = command;
    f.setting = settingOf(command);
    f.asked = QString::number(numberOf(asked));
    f.answered = QString::number(numberOf(answered));
    if (command == kSetParity) {
        f.asked = parityName(asked.empty() ? 0 : asked[0]);
        f.answered = parityName(answered.empty() ? 0 : answered[0]);
    }
    return f;
}

} // namespace

QString Rfc2217Line::where() const
{
    return QStringLiteral("%1:%2").arg(m_server.host).arg(m_server.port);
}

// The estimators of TCP's retransmission timer (RFC 6298): the smoothed round trip, and its
// mean deviation, which grows where the path jitters.
void Rfc2217Line::measured(Clock::duration sample)
{
    if (!m_measured) {
        m_roundTrip = sample;
        m_deviation = sample / 2;
        m_measured = true;
        return;
    }
    const auto difference = sample > m_roundTrip ? sample - m_roundTrip : m_roundTrip - sample;
    m_deviation = (3 * m_deviation + difference) / 4;
    m_roundTrip = (7 * m_roundTrip + sample) / 8;
}

Rfc2217Line::Clock::duration Rfc2217Line::readStretch() const
{
    return m_roundTrip + 4 * m_deviation;
}

Rfc2217Line::Clock::duration Rfc2217Line::byteTime() const
{
    const LineSettings s = m_asked.value_or(LineSettings {});
    // Start bit, data bits, the parity bit (mark or space, always there), stop bits.
    const int bits = 1 + s.dataBits + 1 + s.stopBits;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(bits) / s.baudRate));
}

QString Rfc2217Line::open(const ServerAddress& server)
{
    close();
    m_server = server;
    m_failure = connectAndNegotiate();
    QString why = ServerFailureWindowText(m_failure);
    m_opening = true;
    if (why.isEmpty()) {
        try {
            applySettings(LineSettings {});
            settle();
        } catch (const PlatformError& error) {
            why = error.message();
        }
    }
    m_opening = false;
    if (!why.isEmpty())
        close();
    return why;
}

ServerFailure Rfc2217Line::connectAndNegotiate()
{
    // Failures here are the caller's to report, not the failure handler's.
    struct Opening {
        bool& flag;
        bool was;
        explicit Opening(bool& f) : flag(f), was(f) { flag = true; }
        ~Opening() { flag = was; }
    } opening(m_opening);
    m_open = false;
    m_stream.close();
    m_decoder.reset();
    m_ours = {};
    m_theirs = {};
    m_pending.clear();
    m_received.clear();
    m_unsent.clear();
    m_unsentBytes = 0;
    m_lineClearAt = {};
    m_measured = false;
    m_roundTrip = m_deviation = Clock::duration::zero();
    m_asked.reset();

    const QString refused = m_stream.connect(m_server.host, m_server.port, kConnectWaitMs);
    if (!refused.isEmpty())
        return failure(ServerFailure::Kind::Unreachable, refused);
    m_open = true;

    std::vector<std::uint8_t> offer;
    for (const std::uint8_t option : { kComPortOption, kBinary, kSuppressGoAhead }) {
        appendNegotiation(offer, kWill, option);
        m_ours[option].asked = true;
    }
    for (const std::uint8_t option : { kBinary, kSuppressGoAhead }) {
        appendNegotiation(offer, kDo, option);
        m_theirs[option].asked = true;
    }
    try {
        send(offer);
        const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerWaitMs) + readStretch();
        for (;;) {
            if (m_ours[kComPortOption].refused)
                return failure(ServerFailure::Kind::OptionRefused);
            if (m_ours[kBinary].refused || m_theirs[kBinary].refused)
                return failure(ServerFailure::Kind::BinaryRefused);
            if (m_ours[kComPortOption].enabled && m_ours[kBinary].enabled && m_theirs[kBinary].enabled)
                return {};
            if (!pump(deadline))
                return failure(ServerFailure::Kind::NoNegotiation);
        }
    } catch (const PlatformError&) {
        return m_failure;
    }
}

void Rfc2217Line::close()
{
    m_stream.close();
    m_open = false;
    m_pending.clear();
    m_received.clear();
    m_unsent.clear();
    m_unsentBytes = 0;
}

ServerFailure Rfc2217Line::failure(ServerFailure::Kind kind, const QString& detail) const
{
    ServerFailure f;
    f.kind = kind;
    f.server = where();
    f.detail = detail;
    return f;
}

void Rfc2217Line::fail(const ServerFailure& failure)
{
    close();
    m_failure = failure;
    if (!m_opening && m_onFailure)
        m_onFailure();
    throw PlatformError(ServerFailureWindowText(failure), ServerFailureReason(failure));
}

void Rfc2217Line::requireOpen()
{
    if (!m_open) {
        const ServerFailure closed = failure(ServerFailure::Kind::Closed);
        throw PlatformError(ServerFailureWindowText(closed), ServerFailureReason(closed));
    }
}

void Rfc2217Line::send(const std::vector<std::uint8_t>& bytes)
{
    const TcpStream::Status status = m_stream.send(bytes, kAnswerWaitMs + 1000);
    if (status == TcpStream::Status::TimedOut)
        fail(ServerFailure::Kind::NotAccepting);
    if (status != TcpStream::Status::Ok)
        fail(ServerFailure::Kind::Dropped);
}

bool Rfc2217Line::pump(Clock::time_point deadline)
{
    std::vector<std::uint8_t> bytes;
    const TcpStream::Status status = m_stream.receive(bytes, deadline);
    if (status == TcpStream::Status::TimedOut)
        return false;
    if (status == TcpStream::Status::Closed)
        fail(ServerFailure::Kind::Dropped);
    if (status == TcpStream::Status::Failed)
        fail(ServerFailure::Kind::Dropped, m_stream.error());
    feed(bytes);
    return true;
}

void Rfc2217Line::feed(const std::vector<std::uint8_t>& bytes)
{
    m_decoder.feed(
        bytes,
        [this](std::uint8_t b) {
            // What the server sent before it purged is stale: the purge's answer marks the cut.
            const bool purging = std::any_of(m_pending.begin(), m_pending.end(),
                [](const Pending& p) { return p.command == kPurgeData; });
            if (!purging)
                m_received.push_back(b);
        },
        [this](const Command& command) { onCommand(command); });
}

bool Rfc2217Line::peerGone()
{
    // What came after the last exchange (a late answer, a late reply) may stand before the close.
    for (;;) {
        std::vector<std::uint8_t> bytes;
        const TcpStream::Status status = m_stream.receive(bytes, Clock::time_point {});
        if (status == TcpStream::Status::Closed || status == TcpStream::Status::Failed)
            return true;
        if (status == TcpStream::Status::TimedOut)
            return false;
        feed(bytes);
    }
}

void Rfc2217Line::onCommand(const Command& command)
{
    if (command.verb != kSb) {
        onNegotiation(command.verb, command.option);
        return;
    }
    if (command.option != kComPortOption || command.payload.empty() || command.payload[0] < kServerOffset)
        return;
    onAnswer(static_cast<std::uint8_t>(command.payload[0] - kServerOffset),
        std::vector<std::uint8_t>(command.payload.begin() + 1, command.payload.end()));
}

// Telnet option negotiation, answering only what changes an option's state, so that no
// two ends ever acknowledge each other's acknowledgements in a loop.
void Rfc2217Line::onNegotiation(std::uint8_t verb, std::uint8_t option)
{
    const bool wantOurs = option == kComPortOption || option == kBinary || option == kSuppressGoAhead;
    const bool wantTheirs = option == kBinary || option == kSuppressGoAhead;
    std::vector<std::uint8_t> reply;
    switch (verb) {
    case kDo: {
        OptionState& s = m_ours[option];
        if (!wantOurs) {
            appendNegotiation(reply, kWont, option);
        } else if (!s.enabled) {
            s.enabled = true;
            if (!s.asked)
                appendNegotiation(reply, kWill, option);
        }
        s.asked = false;
        break;
    }
    case kDont: {
        OptionState& s = m_ours[option];
        if (s.enabled || s.asked) {
            if (s.enabled && !s.asked)
                appendNegotiation(reply, kWont, option);
            s.refused = true;
            s.enabled = false;
            s.asked = false;
        }
        break;
    }
    case kWill: {
        OptionState& s = m_theirs[option];
        if (!wantTheirs) {
            appendNegotiation(reply, kDont, option); // the server's echo above all: we keep our own bytes
        } else if (!s.enabled) {
            s.enabled = true;
            if (!s.asked)
                appendNegotiation(reply, kDo, option);
        }
        s.asked = false;
        break;
    }
    case kWont: {
        OptionState& s = m_theirs[option];
        if (s.enabled || s.asked) {
            if (s.enabled && !s.asked)
                appendNegotiation(reply, kDont, option);
            s.refused = true;
            s.enabled = false;
            s.asked = false;
        }
        break;
    }
    default:
        break;
    }
    if (!reply.empty())
        send(reply);
}

void Rfc2217Line::onAnswer(std::uint8_t command, const std::vector<std::uint8_t>& value)
{
    const auto it = std::find_if(m_pending.begin(), m_pending.end(), [command](const Pending& p) {
        return p.command == command;
    });
    if (it == m_pending.end())
        return; // a notification, or an answer we did not wait for
    const Pending asked = *it;
    m_pending.erase(it);
    const auto now = Clock::now();
    if (asked.awaited == Awaited::Optional)
        return; // a server that cannot set its modem lines (a pty) is no error
    measured(now - asked.sent);

    if (asked.awaited == Awaited::Drain) {
        // The server has taken the batch before it answered: give its UART the batch's wire
        // time and one byte more, for a server that hands bytes on just after it answers.
        m_lineClearAt = std::max(m_lineClearAt, now + byteTime() * (asked.bytesBefore + 1));
        const std::uint8_t expected = parityCode(m_asked.value_or(LineSettings {}).parity);
        if (value.size() != 1 || value[0] != expected) {
            ServerFailure changed = failure(ServerFailure::Kind::ParityChanged);
            changed.answered = parityName(value.empty() ? 0 : value[0]);
            changed.asked = parityName(expected);
            fail(changed);
        }
        return;
    }
    if (command == kPurgeData)
        m_received.clear();
    if (value != asked.value)
        fail(settingRefused(failure(ServerFailure::Kind::SettingRefused), command, asked.value, value));
}

void Rfc2217Line::ask(std::vector<std::uint8_t>& out, std::uint8_t command, std::vector<std::uint8_t> value,
    Awaited awaited, int bytesBefore)
{
    std::vector<std::uint8_t> payload { command };
    payload.insert(payload.end(), value.begin(), value.end());
    appendSubnegotiation(out, kComPortOption, payload);
    m_pending.push_back({ command, std::move(value), awaited, Clock::now(), bytesBefore });
}

// The written bytes go out in one send, followed by the question that tells when the
// server has taken them. Settings sent before them are acknowledged first.
void Rfc2217Line::flush()
{
    if (m_unsent.empty())
        return;
    settle();
    std::vector<std::uint8_t> out;
    out.swap(m_unsent);
    ask(out, kSetParity, { kParityAsk }, Awaited::Drain, m_unsentBytes);
    m_unsentBytes = 0;
    send(out);
}

// Waits until every setting sent has been acknowledged.
void Rfc2217Line::settle()
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerWaitMs) + readStretch();
    const auto waiting = [this] {
        return std::any_of(m_pending.begin(), m_pending.end(), [](const Pending& p) {
            return p.awaited == Awaited::Setting;
        });
    };
    while (waiting()) {
        if (!pump(deadline)) {
            // Which setting went unanswered tells a check how far the server came.
            ServerFailure silent = failure(ServerFailure::Kind::Silent);
            const auto unanswered = std::find_if(m_pending.begin(), m_pending.end(),
                [](const Pending& p) { return p.awaited == Awaited::Setting; });
            silent.command = unanswered->command;
            silent.setting = settingOf(unanswered->command);
            fail(silent);
        }
    }
}

// Waits until the bytes sent so far have left the server's UART.
void Rfc2217Line::drain()
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerWaitMs) + readStretch();
    const auto waiting = [this] {
        return std::any_of(m_pending.begin(), m_pending.end(), [](const Pending& p) {
            return p.awaited == Awaited::Drain;
        });
    };
    while (waiting()) {
        if (!pump(deadline))
            fail(ServerFailure::Kind::Silent);
    }
    std::this_thread::sleep_until(m_lineClearAt);
}

void Rfc2217Line::applySettings(const LineSettings& settings)
{
    requireOpen();
    // A switch to mark parity starts a frame: a connection that dropped while the line was
    // idle is made again here, once, and nothing of a frame is lost with it.
    if (settings.parity == Parity::Mark && m_unsent.empty() && !m_opening && peerGone()) {
        ServerFailure why = connectAndNegotiate();
        if (why.failed()) {
            why.reconnecting = true;
            fail(why);
        }
    }
    flush();
    sendSettings(settings);
}

void Rfc2217Line::sendSettings(const LineSettings& settings)
{
    const std::optional<LineSettings> before = m_asked;
    std::vector<std::uint8_t> out;
    if (!before || before->baudRate != settings.baudRate)
        ask(out, kSetBaudRate, baudValue(settings.baudRate), Awaited::Setting);
    if (!before || before->dataBits != settings.dataBits)
        ask(out, kSetDataSize, { static_cast<std::uint8_t>(settings.dataBits) }, Awaited::Setting);
    if (!before || before->stopBits != settings.stopBits)
        ask(out, kSetStopSize, { static_cast<std::uint8_t>(settings.stopBits) }, Awaited::Setting);
    const bool parityChanges = !before || before->parity != settings.parity;
    if (!before || before->dtr != settings.dtr)
        ask(out, kSetControl, { settings.dtr ? kDtrOn : kDtrOff }, Awaited::Optional);
    if (!before || before->rts != settings.rts)
        ask(out, kSetControl, { settings.rts ? kRtsOn : kRtsOff }, Awaited::Optional);
    if (parityChanges) {
        // Only once every byte sent under the old parity has left the server's UART.
        if (!out.empty()) {
            send(out);
            out.clear();
        }
        drain();
        ask(out, kSetParity, { parityCode(settings.parity) }, Awaited::Setting);
    }
    m_asked = settings;
    if (!out.empty())
        send(out);
}

void Rfc2217Line::applyTimeouts(const LineTimeouts& timeouts)
{
    m_timeouts = timeouts;
}

void Rfc2217Line::setQueueSizes(int, int)
{
    // The server sizes its own buffers; RFC 2217 has no command for them.
}

void Rfc2217Line::purge()
{
    requireOpen();
    // Bytes written and not yet sent are dropped here, as a local transmit queue would be.
    m_unsent.clear();
    m_unsentBytes = 0;
    m_received.clear();
    std::vector<std::uint8_t> out;
    ask(out, kPurgeData, { kPurgeBoth }, Awaited::Setting);
    send(out);
}

void Rfc2217Line::writeByte(std::uint8_t byte)
{
    requireOpen();
    // Sent with the next read or setting, so a frame crosses the network in one packet and
    // reaches the UART without gaps between its bytes.
    appendData(m_unsent, byte);
    ++m_unsentBytes;
}

std::optional<std::uint8_t> Rfc2217Line::readByte()
{
    requireOpen();
    flush();
    settle();
    // The wait the exchange asks for is the wait at the far end; the network adds its round
    // trip, and on a path that jitters its deviation.
    const auto deadline = Clock::now()
        + std::chrono::milliseconds(m_timeouts.readTotalMultiplierMs + m_timeouts.readTotalConstantMs) + readStretch();
    while (m_received.empty()) {
        if (!pump(deadline))
            return std::nullopt;
    }
    const std::uint8_t byte = m_received.front();
    m_received.pop_front();
    return byte;
}

} // namespace busaddr
