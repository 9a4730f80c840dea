#pragma once

#include "link/rfc2217_line.h"
#include "link/serial_port.h"
#include "link/tcp_connection.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace busaddr {

class ErrorSink;
class LinkState;

// The window controls the link management reads and writes.
class LinkView {
public:
    virtual ~LinkView() = default;
    virtual QString selectorText() const = 0;   // cbNcomm
    virtual QString ipText() const = 0;         // edIP
    virtual QString portText() const = 0;       // edPort
    virtual void setControllerMessage(const QString& text) = 0; // edMessK
    virtual void setConverterFieldsVisible(bool visible) = 0;   // lbIP, edIP, lbPort, edPort
};

// Opens and closes the COM device, the device server's line or the converter connection
// and keeps LinkOpen.
class LinkManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kConnectWaitMs = 100;

    LinkManager(LinkState& state, LinkView& view, ErrorSink& errors, QObject* parent = nullptr);
    ~LinkManager() override;

    // The Port button (F1). May raise PlatformError from the blocking second open, which
    // leaves the link closed.
    void portButton();
    // The selector's text has changed.
    void selectorChanged();

    SerialPort& serialPort() { return m_serial; }
    Rfc2217Line& deviceServer() { return m_deviceServer; }
    // The line the serial exchange drives: the device server's while it is open, else the COM device.
    SerialLine& serialLine();
    TcpConnection& tcp() { return m_tcp; }
    bool connectWaitRunning() const { return m_waiting; }

private:
    void toggleTcp();
    void toggleSerial();
    void openDeviceServer(const QString& selectorText);
    void closeSerialLines();
    void onDeviceServerFailed();
    void connectTcp();
    void closeTcpQuietly();
    void markConnectionLost();
    void onDisconnected();

    LinkState& m_state;
    LinkView& m_view;
    ErrorSink& m_errors;
    SerialPort m_serial;
    Rfc2217Line m_deviceServer;
    TcpConnection m_tcp;
    QTimer m_connectTimer; // tiTcp
    bool m_waiting = false;
    bool m_closingOnPurpose = false;
};

} // namespace busaddr
