#include "sim/pty_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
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
    reader_.reset();
    if (handOverFd_ >= 0) {
        loop_.unwatch(handOverFd_);
        ::close(handOverFd_);
    }
    if (master_ >= 0)
        ::close(master_);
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

    handOverFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (handOverFd_ < 0)
        throw std::runtime_error(std::string("cannot start the line's reader: ") + std::strerror(errno));
    loop_.watch(handOverFd_, POLLIN, [this](short) { onHandedOver(); });
    reader_ = std::make_unique<PtyReader>(
        master_, [this](PtyReader::Taken taken) { handOver(std::move(taken)); }, kLineReaderLevel);
    journal_.link("pty " + path_ + (echo_ ? " ready, line echo on" : " ready") + ", read at " +
                  reader_->priority().describe());
}

void PtyLine::handOver(PtyReader::Taken taken)
{
    {
        std::lock_guard<std::mutex> lock(handOverLock_);
        handedOver_.push_back(std::move(taken));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(handOverFd_, &one, sizeof one);
}

void PtyLine::onHandedOver()
{
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t ignored = ::read(handOverFd_, &count, sizeof count);
    std::vector<PtyReader::Taken> taken;
    {
        std::lock_guard<std::mutex> lock(handOverLock_);
        taken.swap(handedOver_);
    }
    for (const PtyReader::Taken& t : taken)
        take(t);
}

void PtyLine::take(const PtyReader::Taken& taken)
{
    // The ninth bit comes from the settings the reader took with the bytes: the tool switches
    // parity after the address byte, however late the loop gets here.
    const LineReading reading = readLine(taken.settings);
    if (reading.problem != lastProblem_) {
        if (!reading.problem.empty())
            journal_.link("pty " + path_ + ": " + reading.problem);
        lastProblem_ = reading.problem;
    }
    for (const std::uint8_t byte : taken.bytes) {
        if (!reading.ninthBit)
            journal_.drop(Bytes{byte}, "lost on a line with wrong settings");
        else
            bus_.transmit(origin_, byte, *reading.ninthBit);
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
