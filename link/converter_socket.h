#pragma once

#include <QByteArray>

namespace busaddr {

// The blocking TCP connection to the converter as the converter exchange drives it.
// Socket errors (a reset connection) are raised as PlatformError.
class ConverterSocket {
public:
    virtual ~ConverterSocket() = default;

    // The connection reports itself established and not yet closed.
    virtual bool isActive() const = 0;
    // Bytes waiting to be read, those still held by the operating system included.
    virtual qint64 bytesWaiting() = 0;
    // Takes up to count waiting bytes without waiting for more.
    virtual QByteArray receive(qint64 count) = 0;
    // One send call.
    virtual void send(const QByteArray& bytes) = 0;
    // True as soon as at least one byte waits; false when none came within the time
    // or the peer has closed the connection.
    virtual bool waitForData(int timeoutMs) = 0;
    // A read of the read stream: waits up to timeoutMs for the first byte, then returns
    // what has arrived, at most maxCount bytes; empty when nothing came.
    virtual QByteArray read(qint64 maxCount, int timeoutMs) = 0;
    // Opens the connection again with the same address and port, blocking.
    // A failure is raised as PlatformError and leaves the connection closed.
    virtual void reopen() = 0;
};

} // namespace busaddr
