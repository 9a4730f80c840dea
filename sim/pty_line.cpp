#include "sim/pty_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace bussim {

LineReading readLine(const termios& settings)
{
    if (cfgetospeed(&settings) != B9600)
        return {std::nullopt, "the line is not set to 9600 baud: bytes are lost"};
    if (!(settings.c_cflag & CMSPAR))
        return {false, "the line has no mark/space parity: bytes go out with a ninth bit of 0"};
    return {(settings.c_cflag & PARODD) != 0, {}};
}

PtyLine::PtyLine(EventLoop& loop, Bus& bus, Journal& journal, bool echo)
    : loop_(loop), bus_(bus), journal_(journal), echo_(echo), origin_(bus.attach(*this))
{
}

PtyLine::~PtyLine()
{
    if (master_ >= 0) {
        loop_.unwatch(master_);
        ::close(master_);
    }
    if (slave_ >= 0)
        ::close(slave_);
}

void PtyLine::open()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0)
        throw std::runtime_error(std::string("cannot create a pseudo-terminal: ") + std::strerror(errno));
    if (grantpt(master_) < 0 || unlockpt(master_) < 0)
        throw std::runtime_error(std::string("cannot unlock the pseudo-terminal: ") + std::strerror(errno));
    char name[128] = {};
    if (ptsname_r(master_, name, sizeof name) != 0)
        throw std::runtime_error(std::string("cannot name the pseudo-terminal: ") + std::strerror(errno));
    path_ = name;

    // Raw, so no byte is changed or echoed by the terminal layer; settings made on the master
    // land on the line the slave sees.
    termios t{};
    tcgetattr(master_, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    t.c_cflag |= CLOCAL | CREAD | CMSPAR;
    t.c_cflag &= ~PARODD;
    tcsetattr(master_, TCSANOW, &t);

    // Holding the slave open keeps the master from reporting a hang-up whenever the tool closes it.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0)
        throw std::runtime_error("cannot open " + path_ + ": " + std::strerror(errno));

    loop_.watch(master_, POLLIN, [this](short) { onReadable(); });
    journal_.link("pty " + path_ + (echo_ ? " ready, line echo on" : " ready"));
}

void PtyLine::onReadable()
{
    std::uint8_t buffer[256];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0)
        return;
    // The ninth bit comes from the settings now: the tool switches parity after the address byte,
    // so the byte must be judged as soon as it is here.
    termios settings{};
    tcgetattr(master_, &settings);
    const LineReading reading = readLine(settings);
    if (reading.problem != lastProblem_) {
        if (!reading.problem.empty())
            journal_.link("pty " + path_ + ": " + reading.problem);
        lastProblem_ = reading.problem;
    }
    for (ssize_t i = 0; i < n; ++i) {
        if (!reading.ninthBit)
            journal_.drop(Bytes{buffer[i]}, "lost on a line with wrong settings");
        else
            bus_.transmit(origin_, buffer[i], *reading.ninthBit);
    }
}

void PtyLine::onBusByte(std::uint8_t byte, int origin)
{
    if (origin == origin_ && !echo_)
        return;
    const ssize_t n = ::write(master_, &byte, 1);
    if (n == 1) {
        overflowReported_ = false;
        return;
    }
    // Nobody reads the line and its buffer is full: the byte is gone, as on a real wire.
    if (!overflowReported_) {
        journal_.link("pty " + path_ + ": nobody reads the line, bytes are lost");
        overflowReported_ = true;
    }
}

}  // namespace bussim
