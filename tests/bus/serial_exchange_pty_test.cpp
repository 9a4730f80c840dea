#include "bus/serial_exchange.h"

#include "fake_converter_socket.h"
#include "link/link_state.h"
#include "link/serial_port.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace busaddr {
namespace {

struct LineByte {
    std::uint8_t value;
    tcflag_t cflag; // the line settings in force when the byte was read
};

// The controller's end of a pseudo-terminal. On Linux the master reports the slave's
// termios, so the parity each byte went out with can be read next to the byte.
class PtyController {
public:
    PtyController()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)) {
            ::close(m_master);
            m_master = -1;
        }
    }
    ~PtyController()
    {
        if (m_master >= 0)
            ::close(m_master);
    }

    bool ok() const { return m_master >= 0; }
    QString slavePath() const { return QString::fromLocal8Bit(::ptsname(m_master)); }

    std::optional<LineByte> read()
    {
        pollfd p { m_master, POLLIN, 0 };
        std::uint8_t byte = 0;
        if (::poll(&p, 1, 10000) <= 0 || ::read(m_master, &byte, 1) != 1)
            return std::nullopt;
        termios settings {};
        ::tcgetattr(m_master, &settings);
        return LineByte { byte, settings.c_cflag };
    }

    void write(std::uint8_t byte) { (void)::write(m_master, &byte, 1); }

private:
    int m_master = -1;
};

// A controller on a two-wire line that returns every byte: it answers the identity
// read with five bytes and their check byte, after echoing the whole frame.
TEST(SerialExchangePtyTest, identityReadOverARealLine)
{
    PtyController controller;
    ASSERT_TRUE(controller.ok());
    SerialPort port;
    ASSERT_TRUE(port.open(controller.slavePath())) << port.errorText().toStdString();

    std::vector<LineByte> frame;
    std::thread bus([&] {
        // The echo of the address is what lets the tool switch parity, so it goes back
        // only after the byte's settings have been noted.
        auto take = [&] {
            auto byte = controller.read();
            if (byte) {
                frame.push_back(*byte);
                controller.write(byte->value);
            }
            return byte;
        };
        if (!take())
            return;
        const auto length = take();
        if (!length)
            return;
        for (int i = 0; i < length->value; ++i)
            if (!take())
                return;
        for (std::uint8_t b : { 0x10, 0x2A, 0x00, 0x51, 0x07, 0x10 ^ 0x2A ^ 0x00 ^ 0x51 ^ 0x07 })
            controller.write(b);
    });

    RequestState request;
    request.TargetAddress = 0x10;
    request.CommandCode = CmdReadMemory;
    request.RequestData = "05FB";
    LinkState link;
    link.setPortChoice(controller.slavePath());
    link.setLinkOpen(true);
    test::FakeConverterSocket unusedConverter;
    QStringList messages;
    ExchangeContext context { request, link, port, unusedConverter,
                              [&messages](const QString& text) { messages << text; } };

    const bool accepted = SerialExchange(context);
    bus.join();
    port.close();

    EXPECT_TRUE(accepted);
    EXPECT_EQ(messages, QStringList { QStringLiteral("O.Key") });
    EXPECT_EQ(std::vector<std::uint8_t>(request.ReplyBuffer.begin(), request.ReplyBuffer.begin() + 5),
              (std::vector<std::uint8_t> { 0x10, 0x2A, 0x00, 0x51, 0x07 }));

    // The pty keeps CMSPAR and PARODD as set; PARENB it clears itself.
    const std::vector<std::uint8_t> expected { 0x10, 0x04, 0x04, 0x05, 0xFB, 0xEE };
    ASSERT_EQ(frame.size(), expected.size());
    for (std::size_t i = 0; i < frame.size(); ++i) {
        EXPECT_EQ(frame[i].value, expected[i]) << "byte " << i;
        const tcflag_t parity = frame[i].cflag & (CMSPAR | PARODD);
        EXPECT_EQ(parity, i == 0 ? (CMSPAR | PARODD) : CMSPAR) << "byte " << i;
    }
}

} // namespace
} // namespace busaddr
