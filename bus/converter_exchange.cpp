#include "bus/converter_exchange.h"

#include "bus/escaping.h"
#include "bus/exchange_texts.h"
#include "bus/frame.h"
#include "link/converter_socket.h"
#include "link/error_sink.h"
#include "link/link_state.h"

#include <QByteArray>

#include <algorithm>
#include <optional>

namespace busaddr {

namespace {

// In-band commands: switch the converter's serial side to mark or space parity.
const QByteArray kSetMarkCommand = QByteArrayLiteral("\xFF\x02PPR3\r");
const QByteArray kSetSpaceCommand = QByteArrayLiteral("\xFF\x02PPR4\r");
constexpr qint64 kCommandAnswerBytes = 4;

constexpr int kConverterAnswerWaitMs = 1000;
constexpr int kProbeReplyWaitMs = 30;
constexpr int kReplyWaitMs = 1000;
constexpr int kReadStreamTimeoutMs = 60000;

// The length byte travels unescaped, so a length of FF would start a converter command.
constexpr std::size_t kMaxConverterDataBytes = MaxRequestDataBytes - 1;

QByteArray toByteArray(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

std::span<const std::uint8_t> asBytes(const QByteArray& bytes)
{
    return { reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()) };
}

// The reads of one exchange: each waits up to a minute for its first byte.
class ReadStream {
public:
    explicit ReadStream(ConverterSocket& socket) : m_socket(socket) {}
    QByteArray read(qint64 maxCount) { return m_socket.read(maxCount, kReadStreamTimeoutMs); }

private:
    ConverterSocket& m_socket;
};

} // namespace

bool ConverterExchange(ExchangeContext& context)
{
    RequestState& request = context.request;
    ConverterSocket& socket = context.converter;
    request.LastReply = ReplyStatus::Unknown;

    if (!context.link.linkOpen()) {
        context.show(kExchangeNoConnection);
        return false;
    }
    if (!socket.isActive()) {
        context.show(kExchangeNoConnection);
        context.link.setLinkOpen(false);
        return false;
    }
    // Refused before anything goes out, rather than sent as garbage.
    if (RequestDataCount(request) > kMaxConverterDataBytes) {
        context.show(kExchangeRequestTooLong);
        return false;
    }

    // A late reply to an earlier exchange must not be taken for this one's.
    if (const qint64 waiting = socket.bytesWaiting(); waiting > 0)
        socket.receive(waiting);

    std::optional<ReadStream> stream(std::in_place, socket);
    // The link stays marked open: a dropped connection is opened again at once. When that
    // open fails there is no connection left, and the indicator must say so.
    const auto fail = [&](const QString& message) {
        context.show(message);
        stream.reset();
        if (!socket.isActive()) {
            try {
                socket.reopen();
            } catch (const PlatformError&) {
                context.link.setLinkOpen(false);
                throw;
            }
        }
        return false;
    };

    socket.send(kSetMarkCommand);
    if (!socket.waitForData(kConverterAnswerWaitMs))
        return fail(kExchangeNoConverterAnswer);
    stream->read(kCommandAnswerBytes);

    std::vector<std::uint8_t> address;
    AppendEscaped(address, request.TargetAddress);
    socket.send(toByteArray(address));
    if (!socket.waitForData(kConverterAnswerWaitMs))
        return fail(kExchangeNoConverterAnswer);
    stream->read(static_cast<qint64>(address.size())); // the address's echo

    socket.send(kSetSpaceCommand);
    if (!socket.waitForData(kConverterAnswerWaitMs))
        return fail(kExchangeNoConverterAnswer);
    stream->read(kCommandAnswerBytes);

    const Frame frame = PrepareFrame(request);
    std::vector<std::uint8_t> rest { frame.length, frame.command };
    for (std::uint8_t byte : frame.data)
        AppendEscaped(rest, byte);
    AppendEscaped(rest, frame.checksum);
    socket.send(toByteArray(rest));

    // The converter returns the frame's own bytes first, then the reply.
    const std::size_t replyStart = frame.data.size() + 3;
    const std::size_t expected = replyStart + frame.replyDataCount + 1;
    const int wait = request.CommandCode == CmdProbe ? kProbeReplyWaitMs : kReplyWaitMs;
    Deescaper received(request.ReplyBuffer);
    // Only bytes past the frame's echo are the controller's.
    const auto noReply = [&] {
        request.LastReply = received.count() > replyStart ? ReplyStatus::Cut : ReplyStatus::Silent;
        return fail(kExchangeNoReply);
    };
    while (received.count() < expected) {
        if (!socket.waitForData(wait))
            return noReply();
        const QByteArray chunk = stream->read(static_cast<qint64>(expected));
        if (chunk.isEmpty()) // the peer closed, or a minute passed
            return noReply();
        received.feed(asBytes(chunk));
    }
    stream.reset();

    const auto reply = std::span(request.ReplyBuffer).subspan(replyStart, frame.replyDataCount + 1);
    if (!ReplyAccepted(frame, reply)) {
        request.LastReply = ReplyStatus::Spoilt;
        context.show(kExchangeChecksumError);
        return false;
    }
    request.LastReply = ReplyStatus::Accepted;
    std::copy(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(frame.replyDataCount),
              request.ReplyBuffer.begin());
    context.show(QString());
    return true;
}

} // namespace busaddr
