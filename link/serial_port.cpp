#include "serial_port.h"

#include "link/device_holders.h"
#include "link/device_names.h"

#include <termios.h>
#include <unistd.h>

namespace busaddr {

bool SerialPort::open(const QString& selectorText)
{
    if (m_port.isOpen())
        return false;
    const QString path = serialDevicePath(selectorText);
    // The lock file stops only programs that use lock files, TIOCEXCL only openers after
    // us, and root passes both; a program that holds the device already is found by its
    // descriptors. Found before opening: an open alone would change the line under it.
    if (!otherDeviceHolders(path).empty())
        return false;
    // QSerialPort takes the UUCP lock and TIOCEXCL, so a second opener fails.
    m_port.setPortName(path);
    return m_port.open(QIODevice::ReadWrite);
}

void SerialPort::close()
{
    if (m_port.isOpen())
        m_port.close();
}

void SerialPort::applySettings(const LineSettings& settings)
{
    if (!m_port.isOpen())
        return;
    // Every byte already written leaves the port under the settings it was written with.
    if (m_port.bytesToWrite() > 0)
        m_port.waitForBytesWritten(m_timeouts.writeTotalMultiplierMs + m_timeouts.writeTotalConstantMs);
    ::tcdrain(m_port.handle());
    m_port.setBaudRate(settings.baudRate);
    m_port.setDataBits(static_cast<QSerialPort::DataBits>(settings.dataBits));
    m_port.setStopBits(settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    m_port.setDataTerminalReady(settings.dtr);
    m_port.setRequestToSend(settings.rts);

    // Parity goes through termios directly, so that input parity checking stays off and
    // bytes are delivered whatever their ninth bit (no dropping, no marking).
    const int fd = m_port.handle();
    termios tio {};
    if (::tcgetattr(fd, &tio) != 0)
        return;
    tio.c_cflag |= PARENB | CMSPAR;
    if (settings.parity == Parity::Mark)
        tio.c_cflag |= PARODD;
    else
        tio.c_cflag &= ~PARODD;
    tio.c_iflag &= ~(INPCK | IGNPAR | PARMRK | ISTRIP);
    ::tcsetattr(fd, TCSADRAIN, &tio);
}

void SerialPort::applyTimeouts(const LineTimeouts& timeouts)
{
    m_timeouts = timeouts;
}

void SerialPort::setQueueSizes(int, int)
{
    // Linux serial drivers size their queues themselves; there is nothing to recommend.
}

void SerialPort::purge()
{
    if (m_port.isOpen())
        m_port.clear(QSerialPort::AllDirections);
}

void SerialPort::writeByte(std::uint8_t byte)
{
    if (!m_port.isOpen())
        return;
    const char c = static_cast<char>(byte);
    m_port.write(&c, 1);
    m_port.waitForBytesWritten(m_timeouts.writeTotalMultiplierMs + m_timeouts.writeTotalConstantMs);
}

std::optional<std::uint8_t> SerialPort::readByte()
{
    if (!m_port.isOpen())
        return std::nullopt;
    if (m_port.bytesAvailable() == 0
        && !m_port.waitForReadyRead(m_timeouts.readTotalMultiplierMs + m_timeouts.readTotalConstantMs))
        return std::nullopt;
    char c = 0;
    if (m_port.read(&c, 1) != 1)
        return std::nullopt;
    return static_cast<std::uint8_t>(c);
}

} // namespace busaddr
