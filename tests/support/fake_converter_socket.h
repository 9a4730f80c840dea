#pragma once

#include "link/converter_socket.h"

#include <QByteArray>

#include <deque>
#include <string>
#include <vector>

namespace busaddr::test {

// A converter connection with a scripted peer. Each send makes the next entry of
// `answers` arrive: a list of chunks, each of which one read takes at most. Every call
// is logged in order ("waiting -> 2", "receive 2", "send FF 02 ...", "wait 1000",
// "read 4 -> 4F 4B 0D 0A", "reopen"); a wait with nothing there answers at once.
// An empty chunk is a peer that closed: the wait wakes, the read gets nothing.
class FakeConverterSocket : public ConverterSocket {
public:
    bool active = true;
    // Chunks that are already there, such as a late reply to an earlier exchange.
    std::deque<QByteArray> incoming;
    std::deque<std::vector<QByteArray>> answers;
    // 1-based: this send drops the connection (it becomes inactive, nothing arrives).
    int dropAtSend = 0;
    // 1-based: this send raises the socket error of a reset connection.
    int resetAtSend = 0;

    std::vector<std::string> log;
    std::vector<int> readTimeouts;
    QByteArray sent; // everything sent, in order

    bool isActive() const override { return active; }
    qint64 bytesWaiting() override;
    QByteArray receive(qint64 count) override;
    void send(const QByteArray& bytes) override;
    bool waitForData(int timeoutMs) override;
    QByteArray read(qint64 maxCount, int timeoutMs) override;
    void reopen() override;

private:
    int m_sends = 0;
};

std::string HexText(const QByteArray& bytes);

} // namespace busaddr::test
