// The converter exchange against a converter that answers anything: arbitrary answers,
// echoes, doubled FF, short reads, late bytes, a closed or reset connection.
//
// Input: the request (fuzz_input.h), a flags byte (bit 0: the connection is already gone,
// bit 1: stale bytes wait, given as length and bytes), then the peer's script. At each send
// a byte says what follows: bit 7 resets the connection, bits 0-1 give the number of chunks
// that arrive, each as a length and its bytes (length 0: the peer closes). A wait with
// nothing there reads one more byte: nonzero, a late chunk follows as above; 0, nothing comes.
// A reopen reads a byte: odd, it fails.

#include "bus/converter_exchange.h"
#include "bus/escaping.h"
#include "check.h"
#include "fuzz_input.h"
#include "link/converter_socket.h"
#include "link/error_sink.h"
#include "link/link_state.h"
#include "link/serial_line.h"
#include "reference.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

namespace busaddr::fuzz {
namespace {

constexpr int kCallLimit = 100000; // an exchange that gets this far does not end

class ScriptedConverter : public ConverterSocket {
public:
    explicit ScriptedConverter(Input& in) : m_in(in) {}

    bool active = true;
    std::vector<QByteArray> sends;
    // Every byte a read of the exchange returned after each send (index: sends made so far).
    std::vector<std::vector<std::uint8_t>> readAfterSend { {} };
    // Waiting for the reply, a wait found nothing or a read got nothing.
    bool sawSilence = false;
    int reopens = 0;

    void addStale()
    {
        const std::string bytes = m_in.bytes(m_in.byte());
        if (!bytes.empty())
            m_pending.push_back(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }

    bool isActive() const override { return active; }
    qint64 bytesWaiting() override
    {
        count();
        qint64 n = 0;
        for (const QByteArray& c : m_pending)
            n += c.size();
        return n;
    }
    QByteArray receive(qint64 n) override
    {
        count();
        QByteArray out;
        while (n > 0 && !m_pending.empty()) {
            QByteArray& c = m_pending.front();
            const QByteArray part = c.left(n);
            out += part;
            n -= part.size();
            c.remove(0, part.size());
            if (c.isEmpty())
                m_pending.pop_front();
        }
        return out;
    }
    void send(const QByteArray& bytes) override
    {
        count();
        // A reopened connection is the next exchange's: nothing of this frame goes out on it.
        FUZZ_CHECK(reopens == 0);
        sends.push_back(bytes);
        readAfterSend.emplace_back();
        const std::uint8_t what = m_in.byte();
        if (what & 0x80) {
            active = false;
            m_pending.clear();
            throw PlatformError(QStringLiteral("connection reset by peer"));
        }
        for (int i = 0; i < (what & 3); ++i)
            arrive();
    }
    bool waitForData(int timeoutMs) override
    {
        count();
        waits.push_back(timeoutMs);
        if (m_pending.empty() && !m_closed && m_in.byte() != 0)
            arrive();
        if (m_pending.empty() && !m_closed && sends.size() == 4)
            sawSilence = true;
        return !m_pending.empty() || m_closed;
    }
    QByteArray read(qint64 maxCount, int) override
    {
        count();
        FUZZ_CHECK(maxCount > 0);
        QByteArray out;
        if (!m_pending.empty()) {
            QByteArray& c = m_pending.front();
            out = c.left(maxCount);
            c.remove(0, out.size());
            if (c.isEmpty())
                m_pending.pop_front();
        }
        if (out.isEmpty() && sends.size() == 4)
            sawSilence = true;
        for (char b : out)
            readAfterSend.back().push_back(static_cast<std::uint8_t>(b));
        return out;
    }
    void reopen() override
    {
        count();
        ++reopens;
        if (m_in.byte() & 1)
            throw PlatformError(QStringLiteral("connection refused"));
        active = true;
        m_closed = false;
        m_pending.clear();
    }

    std::vector<int> waits;

private:
    void arrive()
    {
        if (m_closed) // a closed connection brings nothing more
            return;
        const std::uint8_t length = m_in.byte();
        if (length == 0) {
            m_closed = true;
            active = false;
            return;
        }
        const std::string bytes = m_in.bytes(length);
        if (!bytes.empty())
            m_pending.push_back(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    void count() { FUZZ_CHECK(++m_calls < kCallLimit); }

    Input& m_in;
    std::deque<QByteArray> m_pending;
    bool m_closed = false;
    int m_calls = 0;
};

// Unused: the port choice is TCP.
class NoLine : public SerialLine {
public:
    void applySettings(const LineSettings&) override { FUZZ_CHECK(false); }
    void applyTimeouts(const LineTimeouts&) override { FUZZ_CHECK(false); }
    void setQueueSizes(int, int) override { FUZZ_CHECK(false); }
    void purge() override { FUZZ_CHECK(false); }
    void writeByte(std::uint8_t) override { FUZZ_CHECK(false); }
    std::optional<std::uint8_t> readByte() override { FUZZ_CHECK(false); return std::nullopt; }
};

QByteArray Escaped(const std::vector<std::uint8_t>& bytes)
{
    QByteArray out;
    for (std::uint8_t b : bytes) {
        out.append(static_cast<char>(b));
        if (b == 0xFF)
            out.append(static_cast<char>(b));
    }
    return out;
}

} // namespace
} // namespace busaddr::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace busaddr;
    using namespace busaddr::fuzz;

    Input in(data, size);
    // On the heap and exactly its size, so a write past ReplyBuffer (its last member) is caught.
    auto request = std::make_unique<RequestState>();
    ReadRequest(in, *request);
    const std::uint8_t flags = in.byte();

    const RefFrame frame = RefBuildFrame(request->TargetAddress, request->CommandCode, request->RequestData);
    LinkState link;
    link.setPortChoice(LinkState::kTcpChoice);
    link.setLinkOpen(true);
    ScriptedConverter socket(in);
    if (flags & 1)
        socket.active = false;
    if (flags & 2)
        socket.addStale();
    NoLine line;
    std::vector<QString> messages;
    ExchangeContext context { *request, link, line, socket, [&](const QString& t) { messages.push_back(t); } };

    const bool wasActive = socket.active;
    bool accepted = false;
    bool raised = false;
    try {
        accepted = ConverterExchange(context);
    } catch (const PlatformError&) {
        raised = true; // the operation ends and the error box shows it; never a success
    }

    if (!wasActive) {
        FUZZ_CHECK(!accepted && socket.sends.empty());
        FUZZ_CHECK(!link.linkOpen());
    }
    // Refused before anything goes out: the length byte FF would start a converter command.
    if (frame.dataCount > 252)
        FUZZ_CHECK(!accepted && socket.sends.empty());
    FUZZ_CHECK(messages.size() <= 1);

    // Whatever went out went out in order and well-formed.
    const QByteArray mark("\xFF\x02PPR3\r", 7);
    const QByteArray space("\xFF\x02PPR4\r", 7);
    const std::vector<std::uint8_t> rest(frame.bytes.begin() + 1, frame.bytes.end());
    const std::vector<QByteArray> expectedSends { mark, Escaped({ frame.bytes[0] }), space, [&] {
        // Length and command travel as they are; data and checksum doubled.
        QByteArray r;
        r.append(static_cast<char>(rest[0]));
        r.append(static_cast<char>(rest[1]));
        r += Escaped(std::vector<std::uint8_t>(rest.begin() + 2, rest.end()));
        return r;
    }() };
    FUZZ_CHECK(socket.sends.size() <= expectedSends.size());
    for (std::size_t i = 0; i < socket.sends.size(); ++i)
        FUZZ_CHECK(socket.sends[i] == expectedSends[i]);
    // Waits: a second for each converter answer, then 30 ms for a probe's reply, 1 s otherwise.
    for (std::size_t i = 0; i < socket.waits.size(); ++i)
        FUZZ_CHECK(socket.waits[i] == (i < 3 ? 1000 : (request->CommandCode == 1 ? 30 : 1000)));

    if (!accepted) {
        if (!raised)
            FUZZ_CHECK(messages.size() == 1 && !messages[0].isEmpty());
        return 0;
    }

    // A success: the whole frame went out, the reply came complete and passes the rule.
    FUZZ_CHECK(!raised && !socket.sawSilence && socket.sends.size() == 4 && socket.reopens == 0);
    FUZZ_CHECK(messages.size() == 1 && messages[0].isEmpty());
    std::vector<std::uint8_t> stream; // what came after the frame, FF FF taken as one FF
    bool afterEscape = false;
    for (std::uint8_t b : socket.readAfterSend[4]) {
        if (afterEscape && b == 0xFF) {
            afterEscape = false;
            continue;
        }
        stream.push_back(b);
        afterEscape = b == 0xFF;
    }
    const std::size_t start = frame.dataCount + 3; // after the frame's echo
    FUZZ_CHECK(stream.size() >= start + frame.replyDataCount + 1);
    const std::vector<std::uint8_t> reply(stream.begin() + static_cast<std::ptrdiff_t>(start),
        stream.begin() + static_cast<std::ptrdiff_t>(start + frame.replyDataCount + 1));
    FUZZ_CHECK(RefAccepted(frame, reply));
    for (std::size_t i = 0; i < frame.replyDataCount; ++i)
        FUZZ_CHECK(request->ReplyBuffer[i] == reply[i]);
    return 0;
}
