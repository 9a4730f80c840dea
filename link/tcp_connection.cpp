#include "tcp_connection.h"

#include "link/error_sink.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace busaddr {

namespace {

QString socketErrorText(const QString& why) { return QStringLiteral("Ошибка сокета: %1").arg(why); }

struct BlockingCall {
    explicit BlockingCall(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~BlockingCall() { m_flag = m_old; }
    bool& m_flag;
    bool m_old;
};

} // namespace

TcpConnection::TcpConnection(ErrorSink& errors, QObject* parent)
    : QObject(parent), m_errors(errors)
{
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        // Request and reply are a few bytes each way: none may wait for an acknowledgement.
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        emit connected();
    });
    connect(&m_socket, &QTcpSocket::disconnected, this, &TcpConnection::disconnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &TcpConnection::onSocketError);
}

void TcpConnection::onSocketError(QAbstractSocket::SocketError error)
{
    // Errors of blocking calls are raised by the call itself; a closing peer is the
    // disconnect report, not an error.
    if (m_inBlockingCall || m_blocking || error == QAbstractSocket::RemoteHostClosedError)
        return;
    m_lastError = m_socket.errorString();
    m_errors.showError(socketErrorText(m_lastError));
}

void TcpConnection::open()
{
    if (m_address.protocol() != QAbstractSocket::IPv4Protocol)
        raise(QStringLiteral("неверный адрес «%1»").arg(m_address.toString()));
    if (m_port == 0)
        raise(QStringLiteral("неверный порт 0"));
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        return;
    ++m_openAttempts;
    m_failureRaised = false;
    m_lastError.clear();
    m_received.clear();
    if (!m_blocking) {
        m_socket.connectToHost(m_address, m_port);
        return;
    }
    BlockingCall call(m_inBlockingCall);
    m_socket.connectToHost(m_address, m_port);
    if (!m_socket.waitForConnected(kBlockingWaitMs)) {
        const QString why = m_socket.errorString();
        m_socket.abort();
        raise(why);
    }
}

void TcpConnection::raiseFailure(const QString& why)
{
    m_failureRaised = true;
    raise(why);
}

void TcpConnection::raise(const QString& why)
{
    m_lastError = why;
    throw PlatformError(socketErrorText(why), why);
}

void TcpConnection::close()
{
    m_socket.abort();
    m_received.clear();
}

bool TcpConnection::isActive() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

qint64 TcpConnection::bytesWaiting()
{
    qint64 held = 0;
    const auto fd = m_socket.socketDescriptor();
    int count = 0;
    if (fd >= 0 && ::ioctl(static_cast<int>(fd), FIONREAD, &count) == 0)
        held = count;
    return buffered() + held;
}

qint64 TcpConnection::buffered() const
{
    return m_received.size() + m_socket.bytesAvailable();
}

void TcpConnection::pullWaiting()
{
    BlockingCall call(m_inBlockingCall);
    m_socket.waitForReadyRead(0);
}

QByteArray TcpConnection::take(qint64 count)
{
    // What was taken straight from the descriptor is older than anything in the socket's
    // buffer: it is taken only while that buffer is empty.
    QByteArray bytes = m_received.left(count);
    m_received.remove(0, bytes.size());
    if (bytes.size() < count)
        bytes += m_socket.read(count - bytes.size());
    return bytes;
}

QByteArray TcpConnection::receive(qint64 count)
{
    if (buffered() < count)
        pullWaiting();
    return take(count);
}

void TcpConnection::send(const QByteArray& bytes)
{
    BlockingCall call(m_inBlockingCall);
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        raiseFailure(QStringLiteral("соединение закрыто"));
    // A command or a frame fits the socket's send buffer: one send call, straight to the
    // descriptor. What it did not take (a full buffer, an error) goes the socket's own way,
    // which waits, or sees the error and closes.
    qint64 sent = 0;
    const auto fd = m_socket.socketDescriptor();
    if (fd >= 0 && m_socket.bytesToWrite() == 0) {
        const ssize_t n = ::send(static_cast<int>(fd), bytes.constData(), static_cast<std::size_t>(bytes.size()),
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n == bytes.size())
            return;
        sent = std::max<ssize_t>(n, 0);
    }
    m_socket.write(bytes.mid(sent));
    m_socket.waitForBytesWritten(kBlockingWaitMs);
    if (m_socket.bytesToWrite() > 0 || m_socket.state() != QAbstractSocket::ConnectedState)
        raiseFailure(m_socket.errorString());
}

bool TcpConnection::waitForData(int timeoutMs)
{
    if (buffered() > 0)
        return true;
    const auto fd = m_socket.socketDescriptor();
    if (fd < 0 || m_socket.state() != QAbstractSocket::ConnectedState)
        return false;
    pollfd p { static_cast<int>(fd), POLLIN, 0 };
    QDeadlineTimer deadline(timeoutMs);
    int ready = 0;
    do {
        ready = ::poll(&p, 1, static_cast<int>(deadline.remainingTime()));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return false;
    // One read straight from the descriptor takes what came; it also tells a closing
    // peer (nothing to read) from a reset one (an error to raise).
    char chunk[4096];
    const ssize_t n = ::recv(static_cast<int>(fd), chunk, sizeof chunk, MSG_DONTWAIT);
    if (n == 0) {
        // Let the socket see the close, so it stops reporting itself active.
        pullWaiting();
        return false;
    }
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return false;
        raiseFailure(QString::fromLocal8Bit(std::strerror(errno)));
    }
    m_received.append(chunk, n);
    return true;
}

QByteArray TcpConnection::read(qint64 maxCount, int timeoutMs)
{
    if (buffered() == 0 && !waitForData(timeoutMs))
        return {};
    return take(maxCount);
}

void TcpConnection::reopen()
{
    open();
}

} // namespace busaddr
