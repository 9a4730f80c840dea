// The window's exchanges against the simulated installation, over the converter and
// over a serial line with and without echo: the same requests, the same answers.
#include "window_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

namespace busaddr {
namespace {

// The three ways the window reaches the simulated installation; every test in the suite runs once
// for each of them.
enum class Transport { Converter, SerialLine, EchoingSerialLine };

// Turns the parameter into the suffix of each instantiated test's name; the final return only
// covers a value outside the three enumerators.
std::string transportName(const ::testing::TestParamInfo<Transport>& info)
{
    switch (info.param) {
    case Transport::Converter: return "converter";
    case Transport::SerialLine: return "serialLine";
    case Transport::EchoingSerialLine: return "echoingSerialLine";
    }
    return "unknown";
}

// Each test gets its own temporary directory and simulator process, started in SetUp and stopped
// in TearDown, with the window's link already open to it.
class SimulatedInstallation : public testing::WindowTest, public ::testing::WithParamInterface<Transport> {
protected:
    QTemporaryDir dir;
    QProcess sim;

    QString journalPath() const { return dir.filePath("journal.txt"); }

    void SetUp() override
    {
        testing::WindowTest::SetUp();
        // The journal lives in the per-test temporary directory, so each test reads only its own
        // frames.
        QStringList args { "--no-wire-timing", "--journal", journalPath() };
        // With port 0 the simulator picks its own free local port; the serial transports pass
        // --pty instead and add --echo for the echoing variant.
        if (GetParam() == Transport::Converter)
            args << "--listen" << "127.0.0.1:0";
        else
            args << "--pty";
        if (GetParam() == Transport::EchoingSerialLine)
            args << "--echo";
        sim.start(QStringLiteral(BUSSIM_PATH), args);
        ASSERT_TRUE(sim.waitForStarted());
        // The simulator's first output line says where to reach it, with up to five seconds
        // allowed. Its last field is taken: after the last ':' for the converter's port, after the
        // last space for the serial device name.
        ASSERT_TRUE(sim.waitForReadyRead(5000));
        const QString where = QString::fromUtf8(sim.readLine()).trimmed();

        if (GetParam() == Transport::Converter) {
            window.edIP->setText("127.0.0.1");
            window.edPort->setText(where.section(':', -1));
        } else {
            window.cbNcomm->setEditText(where.section(' ', -1));
        }
        // Opens the link with the settings just typed; a failure prints the announced location and
        // the window's message.
        window.sdOnOfRsClick();
        ASSERT_TRUE(window.link.linkOpen()) << where.toStdString() << " " << window.edMessK->text().toStdString();
    }

    void TearDown() override
    {
        // Asks the simulator to stop, then waits at most three seconds for it.
        sim.terminate();
        sim.waitForFinished(3000);
    }

    // The status text after a good exchange: empty over the converter, "O.Key" over either serial
    // transport.
    QString success() const { return GetParam() == Transport::Converter ? QString() : QStringLiteral("O.Key"); }

    // Fills the window's request fields and returns exchange()'s result; the answer is left in
    // ReplyBuffer.
    bool request(std::uint8_t address, std::uint8_t code, const char* data)
    {
        window.request.TargetAddress = address;
        window.request.CommandCode = code;
        window.request.RequestData = data;
        return window.exchange();
    }

    // The first count bytes of ReplyBuffer; count must not exceed its size.
    std::vector<std::uint8_t> reply(std::size_t count) const
    {
        return { window.request.ReplyBuffer.begin(), window.request.ReplyBuffer.begin() + count };
    }
};

struct Exchange {
    std::uint8_t address;
    std::uint8_t code;
    const char* data;
    std::vector<std::uint8_t> answer;
};

TEST_P(SimulatedInstallation, requestsGetTheInstallationsAnswers)
{
    // Each row gives the address, command code, request data text and the leading reply bytes
    // expected; "05 fb" shows lowercase hex with a space is accepted like "05FB".
    const std::vector<Exchange> exchanges {
        { 0x10, 1, "", { 0x10 } },
        { 0x10, 4, "05FB", { 0x0A, 0x1B, 0x10, 0x23, 0x00 } },
        { 0xFC, 1, "", { 0xFC } },                                  // checksum FF
        { 0xFC, 4, "05 fb", { 0x31, 0x07, 0xFC, 0x41, 0xFF } },     // an FF in the reply
        { 0x10, 62, "00", { 1 } },                                  // kind of sensor 0
        { 0x10, 62, "25", { 128 } },                                // nobody at 105
        { 0x30, 62, "20", { 64 } },                                 // line 2 short-circuited
    };
    for (const Exchange& e : exchanges) {
        SCOPED_TRACE(::testing::Message() << "address " << int(e.address) << " code " << int(e.code));
        ASSERT_TRUE(request(e.address, e.code, e.data)) << window.edMessK->text().toStdString();
        EXPECT_EQ(reply(e.answer.size()), e.answer);
        EXPECT_EQ(window.edMessK->text(), success());
    }
    // After the loop, RequestData still holds the last row's text.
    EXPECT_EQ(window.request.RequestData, "20");
}

TEST_P(SimulatedInstallation, absentControllerDoesNotAnswer)
{
    // Nothing answers at 0x11; the window reports no answer, and a following request to 0x10 must
    // still succeed.
    EXPECT_FALSE(request(0x11, 1, ""));
    EXPECT_EQ(window.edMessK->text(), "Нет ответа контр.");
    EXPECT_TRUE(request(0x10, 1, "")) << "the next exchange is not disturbed";
}

TEST_P(SimulatedInstallation, addressWriteMovesTheController)
{
    // Type 04 takes the form with the 00 byte; the acknowledgement is the request's checksum.
    ASSERT_TRUE(request(0x20, 5, "FD0021"));
    EXPECT_FALSE(request(0x20, 1, ""));
    EXPECT_TRUE(request(0x21, 1, ""));
}

TEST_P(SimulatedInstallation, framesCrossTheBusExactly)
{
    ASSERT_TRUE(request(0x10, 1, ""));
    ASSERT_TRUE(request(0xFC, 1, ""));
    ASSERT_TRUE(request(0x10, 4, "05FB"));
    ASSERT_TRUE(request(0x10, 5, "FD10")); // the controller's own address: nothing changes

    QFile journal(journalPath());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(journal.readAll());
    // After the four exchanges the whole journal is read, and each frame's text must appear
    // somewhere in it.
    for (const char* frame : { "frame 10 02 01 13", "frame FC 02 01 FF", "frame 10 04 04 05 FB EE", "frame 10 04 05 FD 10 FC" })
        EXPECT_TRUE(text.contains(frame)) << frame << "\n" << text.toStdString();
}

// Instantiates every test for all three transports, named through transportName.
INSTANTIATE_TEST_SUITE_P(Transports, SimulatedInstallation,
    ::testing::Values(Transport::Converter, Transport::SerialLine, Transport::EchoingSerialLine), transportName);

} // namespace
} // namespace busaddr
