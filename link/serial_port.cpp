#include "serial_port.h"

#include "link/device_holders.h"
#include "link/device_names.h"

// The kernel's own termios2: glibc's tcgetattr/tcsetattr wrap every change in two more
// reads of the line, and the switch of parity after the address byte waits on them.
#include <asm/termbits.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    m_noModemLines = false;
    return m_port.open(QIODevice::ReadWrite);
}

void SerialPort::close()
{
    if (m_port.isOpen())
        m_port.close();
}

namespace {

struct Speed {
    unsigned code; // Bnnnn in c_cflag
    unsigned rate; // the same in bits a second, for c_ispeed and c_ospeed
};

Speed LineSpeed(int baudRate)
{
    switch (baudRate) {
    case 1200: return { B1200, 1200 };
    case 2400: return { B2400, 2400 };
    case 4800: return { B4800, 4800 };
    case 19200: return { B19200, 19200 };
    case 38400: return { B38400, 38400 };
    case 57600: return { B57600, 57600 };
    case 115200: return { B115200, 115200 };
    default: return { B9600, 9600 };
    }
}

unsigned CharacterSize(int dataBits)
{
    switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

} // namespace

void SerialPort::applySettings(const LineSettings& settings)
{
    if (!m_port.isOpen())
        return;
    // One read and at most one write of the line: the parity switch sits between the
    // address byte and the rest of the frame, where every call holds up the wire.
    const int fd = m_port.handle();
    termios2 now {};
    if (::ioctl(fd, TCGETS2, &now) != 0)
        return;
    termios2 tio = now;
    const Speed speed = LineSpeed(settings.baudRate);
    // The input speed follows the output speed (no CIBAUD).
    tio.c_cflag = (tio.c_cflag & ~(CBAUD | CIBAUD | CSIZE)) | speed.code | CharacterSize(settings.dataBits);
    tio.c_ispeed = tio.c_ospeed = speed.rate;
    if (settings.stopBits == 2)
        tio.c_cflag |= CSTOPB;
    else
        tio.c_cflag &= ~CSTOPB;
    // Parity checking stays off, so bytes are delivered whatever their ninth bit
    // (no dropping, no marking).
    tio.c_cflag |= PARENB | CMSPAR;
    if (settings.parity == Parity::Mark)
        tio.c_cflag |= PARODD;
    else
        tio.c_cflag &= ~PARODD;
    tio.c_iflag &= ~(INPCK | IGNPAR | PARMRK | ISTRIP);
    // TCSETSW2 first lets every byte already written leave under the settings it was written with.
    if (std::memcmp(&tio, &now, sizeof tio) != 0)
        ::ioctl(fd, TCSETSW2, &tio);

    if (m_noModemLines)
        return;
    int lines = 0;
    if (::ioctl(fd, TIOCMGET, &lines) != 0) {
        // A pty has none, and will have none for as long as it is open.
        if (errno == ENOTTY || errno == EINVAL)
            m_noModemLines = true;
        return;
    }
    const int wanted = (lines & ~(TIOCM_DTR | TIOCM_RTS)) | (settings.dtr ? TIOCM_DTR : 0)
        | (settings.rts ? TIOCM_RTS : 0);
    if (wanted != lines)
        ::ioctl(fd, TIOCMSET, &wanted);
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
    // Straight to the line: the driver's queue takes a byte at once, so QSerialPort's wait for
    // the line to be writable would only put a system call before every byte.
    const int fd = m_port.handle();
    ssize_t written = 0;
    do
        written = ::write(fd, &byte, 1);
    while (written < 0 && errno == EINTR);
    if (written == 1)
        return;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        return; // a vanished device: the reads that follow find nothing
    pollfd writable { fd, POLLOUT, 0 };
    if (::poll(&writable, 1, m_timeouts.writeTotalMultiplierMs + m_timeouts.writeTotalConstantMs) == 1
        && (writable.revents & POLLOUT))
        (void)::write(fd, &byte, 1);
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
