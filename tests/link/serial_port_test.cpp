/*
 * Checks how the port selector and button open a pseudo-terminal's slave as the serial line,
 * through LinkFixture's view, manager and state. The cases cover a normal open and close, a device
 * already held by another SerialPort or by another process, and a process holding this terminal's
 * master, which counts as the other end rather than a competitor. They also cover releasing the
 * device when the selector moves to TCP. PseudoTerminal supplies the master and slave path, and
 * HoldingProcess forks a sleeping child that keeps chosen descriptors open.
 */
#include "link_fixture.h"
#include "test_peers.h"

#include "link/serial_port.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

namespace busaddr {
namespace {

using testing::HoldingProcess;
using testing::PseudoTerminal;

class SerialLink : public ::testing::Test, public testing::LinkFixture {
protected:
    PseudoTerminal line;
    void selectLine() { view.selector = QString::fromStdString(line.slavePath()); manager.selectorChanged(); }
    // A descriptor of the line's device, as another program would hold it.
    int openSlave() const { return ::open(line.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC); }
    // Reads the output speed through the master's termios. It is used to prove that a refused open
    // left the line's settings alone.
    speed_t lineSpeed() const
    {
        termios tio {};
        ::tcgetattr(line.master(), &tio);
        return ::cfgetospeed(&tio);
    }
};

TEST_F(SerialLink, portButton_opensAndClosesDevice)
{
    selectLine();

    manager.portButton();
    EXPECT_EQ(view.message, "Порт открыт");
    EXPECT_TRUE(state.linkOpen());
    EXPECT_TRUE(manager.serialPort().isOpen());

    manager.portButton();
    EXPECT_EQ(view.message, "Порт закрыт");
    EXPECT_FALSE(state.linkOpen());
    EXPECT_FALSE(manager.serialPort().isOpen());
}

TEST_F(SerialLink, deviceHeldElsewhere_isBusy)
{
    SerialPort other;
    ASSERT_TRUE(other.open(QString::fromStdString(line.slavePath())));
    selectLine();

    manager.portButton();

    EXPECT_EQ(view.message, "Порт занят");
    EXPECT_FALSE(state.linkOpen());
}

// Sets 1200 baud from the master side first, so any open by the manager would show up as a changed
// speed.
TEST_F(SerialLink, deviceHeldByAnotherProcess_isBusyAndLeftAlone)
{
    // A speed we would not set: an open of ours would change it.
    termios tio {};
    ::tcgetattr(line.master(), &tio);
    ::cfsetspeed(&tio, B1200);
    ::tcsetattr(line.master(), TCSANOW, &tio);
    const int slave = openSlave();
    ASSERT_GE(slave, 0);
    // The child keeps the slave descriptor, and closing our own copy leaves the child as its only
    // holder in another process.
    auto other = std::make_unique<HoldingProcess>(std::vector<int> { slave });
    ::close(slave);
    selectLine();

    manager.portButton();

    EXPECT_EQ(view.message, "Порт занят");
    EXPECT_FALSE(state.linkOpen());
    EXPECT_FALSE(manager.serialPort().isOpen());
    EXPECT_EQ(lineSpeed(), B1200) << "the line was not touched";

    // Destroying the HoldingProcess kills and reaps the child, which frees the device for the next
    // press.
    other.reset();
    manager.portButton();
    EXPECT_EQ(view.message, "Порт открыт") << "free once the other program has let go";
}

TEST_F(SerialLink, processHoldingTheMaster_isTheOtherEndNotACompetitor)
{
    // A simulator holds the master and keeps a slave descriptor open beside it.
    const int slave = openSlave();
    ASSERT_GE(slave, 0);
    // The simulator holds this terminal's master beside the slave, which makes it the other end of
    // the line, so the open succeeds.
    HoldingProcess simulator({ line.master(), slave });
    ::close(slave);
    selectLine();

    manager.portButton();

    EXPECT_EQ(view.message, "Порт открыт");
    EXPECT_TRUE(state.linkOpen());
}

TEST_F(SerialLink, holderOfAnotherPtysMaster_isStillACompetitor)
{
    PseudoTerminal elsewhere;
    const int slave = openSlave();
    ASSERT_GE(slave, 0);
    // Here the child holds the master of a different terminal, which does not excuse its hold on
    // our slave.
    HoldingProcess terminal({ elsewhere.master(), slave });
    ::close(slave);
    selectLine();

    manager.portButton();

    EXPECT_EQ(view.message, "Порт занят");
    EXPECT_FALSE(state.linkOpen());
}

TEST_F(SerialLink, openDevice_isNotOpenedTwice)
{
    selectLine();
    manager.portButton();
    ASSERT_TRUE(state.linkOpen());

    SerialPort other;
    // While the manager has the device open, a second SerialPort must be refused.
    EXPECT_FALSE(other.open(QString::fromStdString(line.slavePath())));
}

TEST_F(SerialLink, selectorToTcpWhileOpen_closesDeviceAndShowsConverterFields)
{
    selectLine();
    manager.portButton();
    // Cleared first so that seeing it true afterwards proves selectorChanged() set it.
    view.converterFieldsVisible = false;

    view.selector = "TCP";
    manager.selectorChanged();

    EXPECT_EQ(view.message, "Порт закрыт");
    EXPECT_FALSE(state.linkOpen());
    EXPECT_TRUE(view.converterFieldsVisible);
    SerialPort other;
    // Opening succeeds only if the manager closed the device.
    EXPECT_TRUE(other.open(QString::fromStdString(line.slavePath()))) << "the device was released";
}

class SerialLinkNames : public ::testing::TestWithParam<const char*> {};

TEST_P(SerialLinkNames, nothingToOpen_isBusy)
{
    // Not a fixture class, so each case builds its own LinkFixture.
    testing::LinkFixture f;
    f.view.selector = GetParam();
    f.manager.selectorChanged();

    f.manager.portButton();

    EXPECT_EQ(f.view.message, "Порт занят");
    EXPECT_FALSE(f.state.linkOpen());
}

// None of these texts is an openable serial device; they include a regular file, /dev/null and a
// missing path. Each must give the busy message without opening the link.
INSTANTIATE_TEST_SUITE_P(Table, SerialLinkNames,
    ::testing::Values("99", "tcp", "0", "/etc/hostname", "/dev/null", "nonexistent"));

} // namespace
} // namespace busaddr
