#pragma once

#include "link/converter_socket.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>

namespace busaddr {

class ErrorSink;

// The TCP connection to the converter. Non-blocking, it connects in the background and
// shows its errors through the ErrorSink; blocking, an open holds the thread until the
// peer accepts or refuses, and errors are raised as PlatformError.
class TcpConnection : public QObject, public ConverterSocket {
    Q_OBJECT
public:
    // How long a blocking open or send may hold the thread before it counts as failed.
    static constexpr int kBlockingWaitMs = 20000;

    explicit TcpConnection(ErrorSink& errors, QObject* parent = nullptr);

    void setAddress(const QHostAddress& address) { m_address = address; }
    void setPort(quint16 port) { m_port = port; }
    void setBlocking(bool blocking) { m_blocking = blocking; }
    bool blocking() const { return m_blocking; }
    const QHostAddress& address() const { return m_address; }
    quint16 port() const { return m_port; }

    // Raises PlatformError when the address is no IPv4 address, and, blocking,
    // when the connection cannot be made.
    void open();
    void close();

    // Open attempts so far, failed ones included: a reopen asked for at a drop is
    // dropped once another open has been tried since.
    quint64 openAttempts() const { return m_openAttempts; }
    // Since the last open, a socket error of this connection has been raised to the
    // caller: the technician has been told it is gone.
    bool failureRaised() const { return m_failureRaised; }
    // The system's reason for the last socket error, shown or raised ("Connection refused"):
    // the window's message without its framing. Empty until one happens after the last open.
    const QString& lastError() const { return m_lastError; }

    bool isActive() const override;
    qint64 bytesWaiting() override;
    QByteArray receive(qint64 count) override;
    void send(const QByteArray& bytes) override;
    bool waitForData(int timeoutMs) override;
    QByteArray read(qint64 maxCount, int timeoutMs) override;
    void reopen() override;

signals:
    void connected();
    void disconnected();

private:
    void onSocketError(QAbstractSocket::SocketError error);
    // Moves what the operating system holds into the socket's buffer.
    void pullWaiting();
    // Bytes read and not yet taken: those read straight from the descriptor, then the socket's.
    qint64 buffered() const;
    QByteArray take(qint64 count);
    [[noreturn]] void raiseFailure(const QString& why);
    // Raises the socket error "Ошибка сокета: why", with `why` as its reason.
    [[noreturn]] void raise(const QString& why);

    ErrorSink& m_errors;
    QTcpSocket m_socket;
    // Read straight from the descriptor by waitForData, which spares the socket's extra
    // polls and size queries between a converter's answer and the next send.
    QByteArray m_received;
    QHostAddress m_address;
    quint16 m_port = 0;
    bool m_blocking = false;
    bool m_inBlockingCall = false;
    quint64 m_openAttempts = 0;
    bool m_failureRaised = false;
    QString m_lastError;
};

} // namespace busaddr
