#include "tcp_connection.h"

#include "link/error_sink.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace busaddr {

namespace {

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
    m_errors.showError(QStringLiteral("Ошибка сокета: %1").arg(m_socket.errorString()));
}

void TcpConnection::open()
{
    if (m_address.protocol() != QAbstractSocket::IPv4Protocol)
        throw PlatformError(QStringLiteral("Ошибка сокета: неверный адрес «%1»").arg(m_address.toString()));
    if (m_port == 0)
        throw PlatformError(QStringLiteral("Ошибка сокета: неверный порт 0"));
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        return;
    ++m_openAttempts;
    m_failureRaised = false;
    if (!m_blocking) {
        m_socket.connectToHost(m_address, m_port);
        return;
    }
    BlockingCall call(m_inBlockingCall);
    m_socket.connectToHost(m_address, m_port);
    if (!m_socket.waitForConnected(kBlockingWaitMs)) {
        const QString why = m_socket.errorString();
        m_socket.abort();
        throw PlatformError(QStringLiteral("Ошибка сокета: %1").arg(why));
    }
}

void TcpConnection::raiseFailure(const QString& why)
{
    m_failureRaised = true;
    throw PlatformError(QStringLiteral("Ошибка сокета: %1").arg(why));
}

void TcpConnection::close()
{
    m_socket.abort();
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
    return m_socket.bytesAvailable() + held;
}

void TcpConnection::pullWaiting()
{
    BlockingCall call(m_inBlockingCall);
    m_socket.waitForReadyRead(0);
}

QByteArray TcpConnection::receive(qint64 count)
{
    if (m_socket.bytesAvailable() < count)
        pullWaiting();
    return m_socket.read(count);
}

void TcpConnection::send(const QByteArray& bytes)
{
    BlockingCall call(m_inBlockingCall);
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        raiseFailure(QStringLiteral("соединение закрыто"));
    m_socket.write(bytes);
    m_socket.waitForBytesWritten(kBlockingWaitMs);
    if (m_socket.bytesToWrite() > 0 || m_socket.state() != QAbstractSocket::ConnectedState)
        raiseFailure(m_socket.errorString());
}

bool TcpConnection::waitForData(int timeoutMs)
{
    if (m_socket.bytesAvailable() > 0)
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
    // Tell a closing peer (nothing to read) from a reset one (an error to raise).
    char probe = 0;
    const ssize_t n = ::recv(static_cast<int>(fd), &probe, 1, MSG_PEEK | MSG_DONTWAIT);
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
    pullWaiting();
    return m_socket.bytesAvailable() > 0;
}

QByteArray TcpConnection::read(qint64 maxCount, int timeoutMs)
{
    if (m_socket.bytesAvailable() == 0 && !waitForData(timeoutMs))
        return {};
    return m_socket.read(maxCount);
}

void TcpConnection::reopen()
{
    open();
}

} // namespace busaddr
