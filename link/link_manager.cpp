#include "link_manager.h"

#include "link/error_sink.h"
#include "link/link_state.h"
#include "link/server_address.h"

#include <QEventLoop>

#include <sys/prctl.h>

namespace busaddr {

namespace {
const QString kConnected = QStringLiteral("Соед. установлено");
const QString kDisconnected = QStringLiteral("Соед. разорвано");
const QString kNoConnection = QStringLiteral("Нет соединения");
const QString kPortOpened = QStringLiteral("Порт открыт");
const QString kPortClosed = QStringLiteral("Порт закрыт");
const QString kPortBusy = QStringLiteral("Порт занят");
} // namespace

LinkManager::LinkManager(LinkState& state, LinkView& view, ErrorSink& errors, QObject* parent)
    : QObject(parent), m_state(state), m_view(view), m_errors(errors), m_tcp(errors)
{
    // The exchanges run in this thread and their reply waits and pauses are counted
    // against the wire: wake when a wait ends, not up to the default 50 us later.
    ::prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
    m_connectTimer.setInterval(kConnectWaitMs);
    connect(&m_connectTimer, &QTimer::timeout, &m_connectTimer, &QTimer::stop);
    connect(&m_tcp, &TcpConnection::disconnected, this, &LinkManager::onDisconnected);
    m_deviceServer.setFailureHandler([this] { onDeviceServerFailed(); });
}

LinkManager::~LinkManager()
{
    // The connection's own close on the way out is no drop to recover from.
    disconnect(&m_tcp, nullptr, this, nullptr);
}

void LinkManager::portButton()
{
    // A second press while the connect wait runs would start a connect inside a connect.
    if (m_waiting)
        return;
    if (m_view.selectorText() == LinkState::kTcpChoice)
        toggleTcp();
    else
        toggleSerial();
}

void LinkManager::toggleTcp()
{
    if (m_tcp.isActive()) {
        m_state.setLinkOpen(false);
        m_tcp.close();
        m_view.setControllerMessage(kDisconnected);
        return;
    }
    connectTcp();
}

void LinkManager::connectTcp()
{
    const QString portText = m_view.portText();
    const auto port = parseDecimal(portText);
    if (!port) {
        m_errors.showError(conversionErrorText(portText));
        return;
    }
    if (*port < 1 || *port > 65535) {
        m_errors.showError(QStringLiteral("Ошибка сокета: неверный порт %1").arg(*port));
        return;
    }
    // A dotted IPv4 address only: the text is never looked up as a host name.
    QHostAddress address;
    if (!address.setAddress(m_view.ipText().trimmed()) || address.protocol() != QAbstractSocket::IPv4Protocol) {
        m_errors.showError(QStringLiteral("Ошибка сокета: неверный адрес «%1»").arg(m_view.ipText()));
        return;
    }
    m_tcp.setAddress(address);
    m_tcp.setPort(static_cast<quint16>(*port));
    m_tcp.setBlocking(false);
    m_tcp.open();

    // Window messages go on being processed while the wait lasts, but the thread sleeps
    // in the operating system between them: the timer's first tick or the connection's
    // report that it is established ends the wait, whichever comes first.
    m_waiting = true;
    QEventLoop wait;
    connect(&m_connectTimer, &QTimer::timeout, &wait, &QEventLoop::quit);
    connect(&m_tcp, &TcpConnection::connected, &wait, &QEventLoop::quit);
    m_connectTimer.start();
    if (!m_tcp.isActive())
        wait.exec();
    m_connectTimer.stop();
    m_waiting = false;

    if (!m_tcp.isActive()) {
        closeTcpQuietly();
        m_view.setControllerMessage(kNoConnection);
        return;
    }
    closeTcpQuietly();
    m_state.setLinkOpen(true);
    m_tcp.setBlocking(true);
    m_view.setControllerMessage(kConnected);
    try {
        m_tcp.open();
    } catch (const PlatformError&) {
        // The converter took the wait's connection and refused this one: nothing is connected.
        markConnectionLost();
        throw;
    }
}

void LinkManager::markConnectionLost()
{
    // The indicator must not stay lime over a connection that could not be opened again.
    m_state.setLinkOpen(false);
    m_view.setControllerMessage(kNoConnection);
}

void LinkManager::closeTcpQuietly()
{
    m_closingOnPurpose = true;
    m_tcp.close();
    m_closingOnPurpose = false;
}

void LinkManager::toggleSerial()
{
    if (!m_state.linkOpen()) {
        const QString text = m_view.selectorText();
        if (namesDeviceServer(text)) {
            openDeviceServer(text);
            return;
        }
        if (!m_serial.open(text)) {
            m_view.setControllerMessage(kPortBusy);
            return;
        }
        m_view.setControllerMessage(kPortOpened);
        m_state.setLinkOpen(true);
        return;
    }
    closeSerialLines();
    m_view.setControllerMessage(kPortClosed);
    m_state.setLinkOpen(false);
}

void LinkManager::openDeviceServer(const QString& selectorText)
{
    // A malformed address opens nothing and sends nothing, like a device that is not there.
    const std::optional<ServerAddress> server = parseServerAddress(selectorText);
    if (!server) {
        m_view.setControllerMessage(kPortBusy);
        return;
    }
    const QString why = m_deviceServer.open(*server);
    if (!why.isEmpty()) {
        m_errors.showError(why);
        m_view.setControllerMessage(kPortBusy);
        return;
    }
    m_view.setControllerMessage(kPortOpened);
    m_state.setLinkOpen(true);
}

void LinkManager::closeSerialLines()
{
    m_serial.close();
    m_deviceServer.close();
}

void LinkManager::onDeviceServerFailed()
{
    // The line has closed itself; the error that follows says why.
    m_state.setLinkOpen(false);
    m_view.setControllerMessage(kPortClosed);
}

SerialLine& LinkManager::serialLine()
{
    if (m_deviceServer.isOpen())
        return m_deviceServer;
    return m_serial;
}

void LinkManager::selectorChanged()
{
    const QString text = m_view.selectorText();
    if (m_state.linkOpen() && text != m_state.portChoice()) {
        m_state.setLinkOpen(false);
        if (m_state.tcpChosen()) {
            m_tcp.close();
            m_view.setControllerMessage(kDisconnected);
        } else {
            closeSerialLines();
            m_view.setControllerMessage(kPortClosed);
        }
    }
    m_state.setPortChoice(text);
    m_view.setConverterFieldsVisible(m_state.tcpChosen());
}

void LinkManager::onDisconnected()
{
    if (!m_state.linkOpen() || m_closingOnPurpose)
        return;
    // Reopen once the old connection is fully closed, not from inside its report. One drop,
    // one reopen and one error box at most: none when an exchange has opened again since
    // (it does so at once when it finds the connection gone), and a silent failure when
    // the drop has already reached the technician as a socket error.
    const quint64 attemptsAtDrop = m_tcp.openAttempts();
    QMetaObject::invokeMethod(this, [this, attemptsAtDrop] {
        if (!m_state.linkOpen() || m_tcp.isActive() || !m_state.tcpChosen()
            || m_tcp.openAttempts() != attemptsAtDrop)
            return;
        const bool dropShown = m_tcp.failureRaised();
        try {
            m_tcp.open();
        } catch (const PlatformError& e) {
            markConnectionLost();
            if (!dropShown)
                m_errors.showError(e.message());
        }
    }, Qt::QueuedConnection);
}

} // namespace busaddr
