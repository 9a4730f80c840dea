/*
 * Plays the scripted peer of a converter connection. send moves the next scripted answer into
 * incoming, and the reading calls drain incoming while every call is logged. bytesWaiting and
 * receive treat incoming as one byte stream, but read takes from the front chunk only, so chunk
 * boundaries decide what a read returns.
 */
#include "fake_converter_socket.h"

#include "link/error_sink.h"

namespace busaddr::test {

std::string HexText(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

qint64 FakeConverterSocket::bytesWaiting()
{
    qint64 count = 0;
    for (const QByteArray& chunk : incoming)
        count += chunk.size();
    log.push_back("waiting -> " + std::to_string(count));
    return count;
}

QByteArray FakeConverterSocket::receive(qint64 count)
{
    log.push_back("receive " + std::to_string(count));
    QByteArray taken;
    // Reads across chunk boundaries: chunks of 2 and 3 bytes with receive(3) give all of the first
    // chunk and one byte of the second, leaving 2 bytes queued.
    while (count > 0 && !incoming.empty()) {
        QByteArray& chunk = incoming.front();
        const qint64 n = std::min<qint64>(count, chunk.size());
        taken += chunk.left(n);
        chunk.remove(0, n);
        count -= n;
        if (chunk.isEmpty())
            incoming.pop_front();
    }
    return taken;
}

void FakeConverterSocket::send(const QByteArray& bytes)
{
    // The bytes are logged and kept in sent before the reset and drop checks, so a failing send
    // still shows up. If both counters name the same send, the reset wins.
    log.push_back("send " + HexText(bytes));
    sent += bytes;
    ++m_sends;
    if (m_sends == resetAtSend) {
        active = false;
        throw PlatformError(QStringLiteral("connection reset by peer"));
    }
    if (m_sends == dropAtSend) {
        active = false;
        // With the answers cleared, later sends bring nothing in.
        answers.clear();
        return;
    }
    if (answers.empty())
        return;
    for (const QByteArray& chunk : answers.front())
        incoming.push_back(chunk);
    answers.pop_front();
}

bool FakeConverterSocket::waitForData(int timeoutMs)
{
    log.push_back("wait " + std::to_string(timeoutMs));
    return !incoming.empty();
}

QByteArray FakeConverterSocket::read(qint64 maxCount, int timeoutMs)
{
    readTimeouts.push_back(timeoutMs);
    QByteArray taken;
    if (!incoming.empty()) {
        QByteArray& chunk = incoming.front();
        taken = chunk.left(maxCount);
        // An empty chunk removes nothing and is then popped, so a single read consumes it and
        // returns empty.
        chunk.remove(0, taken.size());
        if (chunk.isEmpty())
            incoming.pop_front();
    }
    log.push_back("read " + std::to_string(maxCount) + " -> " + (taken.isEmpty() ? "none" : HexText(taken)));
    return taken;
}

void FakeConverterSocket::reopen()
{
    log.push_back("reopen");
    active = true;
}

} // namespace busaddr::test
