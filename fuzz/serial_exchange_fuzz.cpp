// The serial exchange against a line that returns anything: any bytes, time-outs anywhere,
// with or without the line's own echo.
//
// Input: the request (fuzz_input.h), a flags byte (bit 0: the line echoes what is written),
// then one entry per read that finds nothing queued: 0 is a time-out, anything else is
// followed by the byte that arrives.

#include "bus/serial_exchange.h"
#include "check.h"
#include "fuzz_input.h"
#include "link/converter_socket.h"
#include "link/link_state.h"
#include "link/serial_line.h"
#include "reference.h"

#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace busaddr::fuzz {
namespace {

constexpr int kCallLimit = 100000;

class ScriptedLine : public SerialLine {
public:
    ScriptedLine(Input& in, bool echo) : m_in(in), m_echo(echo) {}

    struct Write {
        std::uint8_t byte;
        Parity parity;
    };
    std::vector<Write> writes;
    struct Read {
        std::optional<std::uint8_t> byte;
        int timeoutMs;
        std::size_t writesBefore;
    };
    std::vector<Read> reads;

    void applySettings(const LineSettings& s) override
    {
        count();
        FUZZ_CHECK(s.baudRate == 9600 && s.dataBits == 8 && s.stopBits == 1);
        m_parity = s.parity;
    }
    void applyTimeouts(const LineTimeouts& t) override
    {
        count();
        m_timeoutMs = t.readTotalMultiplierMs + t.readTotalConstantMs;
    }
    void setQueueSizes(int, int) override { count(); }
    void purge() override
    {
        count();
        m_queued.clear();
    }
    void writeByte(std::uint8_t byte) override
    {
        count();
        writes.push_back({ byte, m_parity });
        if (m_echo)
            m_queued.push_back(byte);
    }
    std::optional<std::uint8_t> readByte() override
    {
        count();
        std::optional<std::uint8_t> got;
        if (!m_queued.empty()) {
            got = m_queued.front();
            m_queued.pop_front();
        } else if (m_in.byte() != 0) {
            got = m_in.byte();
        }
        reads.push_back({ got, m_timeoutMs, writes.size() });
        return got;
    }

private:
    void count() { FUZZ_CHECK(++m_calls < kCallLimit); }

    Input& m_in;
    bool m_echo;
    Parity m_parity = Parity::Space;
    int m_timeoutMs = 0;
    std::deque<std::uint8_t> m_queued;
    int m_calls = 0;
};

// Unused: the port choice is a serial port.
class NoSocket : public ConverterSocket {
public:
    bool isActive() const override { FUZZ_CHECK(false); return false; }
    qint64 bytesWaiting() override { FUZZ_CHECK(false); return 0; }
    QByteArray receive(qint64) override { FUZZ_CHECK(false); return {}; }
    void send(const QByteArray&) override { FUZZ_CHECK(false); }
    bool waitForData(int) override { FUZZ_CHECK(false); return false; }
    QByteArray read(qint64, int) override { FUZZ_CHECK(false); return {}; }
    void reopen() override { FUZZ_CHECK(false); }
};

} // namespace
} // namespace busaddr::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace busaddr;
    using namespace busaddr::fuzz;

    Input in(data, size);
    auto request = std::make_unique<RequestState>(); // a write past ReplyBuffer leaves the heap block
    ReadRequest(in, *request);
    const bool echo = in.byte() & 1;

    const RefFrame frame = RefBuildFrame(request->TargetAddress, request->CommandCode, request->RequestData);
    LinkState link;
    link.setPortChoice(QStringLiteral("1"));
    link.setLinkOpen(true);
    ScriptedLine line(in, echo);
    NoSocket socket;
    std::vector<QString> messages;
    ExchangeContext context { *request, link, line, socket, [&](const QString& t) { messages.push_back(t); } };

    const bool accepted = SerialExchange(context);
    FUZZ_CHECK(messages.size() == 1);
    FUZZ_CHECK(link.linkOpen()); // the port stays open whatever happened

    if (frame.dataCount > 253) { // refused: its length byte would wrap
        FUZZ_CHECK(!accepted && line.writes.empty() && line.reads.empty());
        return 0;
    }

    // The frame goes out whole, the address alone with the ninth bit set, whatever comes back.
    FUZZ_CHECK(line.writes.size() == frame.bytes.size());
    for (std::size_t i = 0; i < frame.bytes.size(); ++i) {
        FUZZ_CHECK(line.writes[i].byte == frame.bytes[i]);
        FUZZ_CHECK(line.writes[i].parity == (i == 0 ? Parity::Mark : Parity::Space));
    }

    // The echo probe comes right after the address, at the probe's 20 ms; a byte there means
    // the rest of the frame's echo is read back before the reply.
    FUZZ_CHECK(!line.reads.empty() && line.reads[0].writesBefore == 1 && line.reads[0].timeoutMs == 20);
    const bool echoSeen = line.reads[0].byte.has_value();
    const std::size_t replyFrom = 1 + (echoSeen ? frame.bytes.size() - 1 : 0);
    const int wait = request->CommandCode == 1 ? 20 : 1000;
    for (std::size_t i = 1; i < line.reads.size(); ++i) {
        FUZZ_CHECK(line.reads[i].writesBefore == frame.bytes.size());
        FUZZ_CHECK(line.reads[i].timeoutMs == wait);
    }
    // Reading stops at the first missing reply byte, and never reads more than the reply.
    FUZZ_CHECK(line.reads.size() <= replyFrom + frame.replyDataCount + 1);
    std::vector<std::uint8_t> reply;
    bool missing = false;
    for (std::size_t i = replyFrom; i < line.reads.size(); ++i) {
        if (!line.reads[i].byte) {
            missing = true;
            FUZZ_CHECK(i + 1 == line.reads.size());
            break;
        }
        reply.push_back(*line.reads[i].byte);
    }

    if (missing || reply.size() < frame.replyDataCount + 1) {
        FUZZ_CHECK(!accepted && messages[0] == QStringLiteral("Нет ответа контр."));
        return 0;
    }
    FUZZ_CHECK(accepted == RefAccepted(frame, reply));
    if (!accepted) {
        FUZZ_CHECK(messages[0] == QStringLiteral("Ошибка KS"));
        return 0;
    }
    FUZZ_CHECK(messages[0] == QStringLiteral("O.Key"));
    for (std::size_t i = 0; i < frame.replyDataCount; ++i)
        FUZZ_CHECK(request->ReplyBuffer[i] == reply[i]);
    return 0;
}
