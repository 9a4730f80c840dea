#include "bus/serial_exchange.h"

#include "bus/exchange_texts.h"
#include "bus/frame.h"
#include "link/link_state.h"
#include "link/serial_line.h"

namespace busaddr {

namespace {

constexpr int kProbeByteMs = 20;
constexpr int kReplyByteMs = 1000;
constexpr int kWriteByteMs = 200;
constexpr int kReceiveQueueBytes = 256;
constexpr int kTransmitQueueBytes = 0;

} // namespace

bool SerialExchange(ExchangeContext& context)
{
    RequestState& request = context.request;
    SerialLine& line = context.serial;
    request.LastReply = ReplyStatus::Unknown;

    if (!context.link.linkOpen()) {
        context.show(kExchangePortClosed);
        return false;
    }
    // Refused before anything goes out: its length byte would wrap.
    if (RequestDataCount(request) > MaxRequestDataBytes) {
        context.show(kExchangeRequestTooLong);
        return false;
    }

    // Applied afresh every time: another program may have used the port in between.
    LineSettings settings;
    settings.baudRate = 9600;
    settings.dataBits = 8;
    settings.stopBits = 1;
    settings.parity = Parity::Mark;
    settings.dtr = true;
    settings.rts = false;
    line.applySettings(settings);
    LineTimeouts timeouts;
    timeouts.readIntervalMs = 0;
    timeouts.readTotalMultiplierMs = kProbeByteMs;
    timeouts.readTotalConstantMs = 0;
    timeouts.writeTotalMultiplierMs = kWriteByteMs;
    timeouts.writeTotalConstantMs = 0;
    line.applyTimeouts(timeouts);
    line.setQueueSizes(kReceiveQueueBytes, kTransmitQueueBytes);
    line.purge();

    line.writeByte(request.TargetAddress);
    const Frame frame = PrepareFrame(request);

    // A line that returns what it sends gives the address back within one byte time;
    // the parity may change only after this read, once the address has gone.
    const bool echo = line.readByte().has_value();

    // Controllers answer a probe at once; anything else may take them a while.
    if (request.CommandCode != CmdProbe) {
        timeouts.readTotalMultiplierMs = kReplyByteMs;
        line.applyTimeouts(timeouts);
    }
    settings.parity = Parity::Space;
    line.applySettings(settings);

    const std::vector<std::uint8_t> bytes = frame.bytes();
    for (std::size_t i = 1; i < bytes.size(); ++i)
        line.writeByte(bytes[i]);

    if (echo) {
        // A missing echo byte is no error; the reply check decides.
        for (std::size_t i = 1; i < bytes.size(); ++i)
            (void)line.readByte();
    }

    const std::size_t replyBytes = frame.replyDataCount + 1;
    for (std::size_t i = 0; i < replyBytes; ++i) {
        const auto byte = line.readByte();
        if (!byte) {
            request.LastReply = i == 0 ? ReplyStatus::Silent : ReplyStatus::Cut;
            context.show(kExchangeNoReply);
            return false;
        }
        request.ReplyBuffer[i] = *byte;
    }

    if (!ReplyAccepted(frame, std::span(request.ReplyBuffer).first(replyBytes))) {
        request.LastReply = ReplyStatus::Spoilt;
        context.show(kExchangeChecksumError);
        return false;
    }
    request.LastReply = ReplyStatus::Accepted;
    context.show(kExchangeAccepted);
    return true;
}

} // namespace busaddr
