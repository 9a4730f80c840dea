#pragma once

#include "link/serial_line.h"

#include <QSerialPort>
#include <QString>

namespace busaddr {

// The COM device of the link: a QSerialPort opened for this program alone and
// driven synchronously by the serial exchange.
class SerialPort : public SerialLine {
public:
    // Opens the device the selector text names. False when it cannot be opened as
    // a serial device for this program alone (absent, held, or no serial device).
    bool open(const QString& selectorText);
    void close();
    bool isOpen() const { return m_port.isOpen(); }
    QString errorText() const { return m_port.errorString(); }

    void applySettings(const LineSettings& settings) override;
    void applyTimeouts(const LineTimeouts& timeouts) override;
    void setQueueSizes(int receiveBytes, int transmitBytes) override;
    void purge() override;
    void writeByte(std::uint8_t byte) override;
    std::optional<std::uint8_t> readByte() override;

private:
    QSerialPort m_port;
    LineTimeouts m_timeouts;
    // Found once per opening: a device without modem lines does not grow them.
    bool m_noModemLines = false;
};

} // namespace busaddr
