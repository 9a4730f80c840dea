#include "sim/pty_reader.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <future>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace bussim {

namespace {

// How long a line that reports an error is left alone before it is read again: long enough
// not to spin at real-time priority, short enough to take up a line that comes back.
constexpr int kLineDownRetryMs = 100;

}  // namespace

PtyReader::PtyReader(int master, Sink sink, int level) : master_(master), sink_(std::move(sink))
{
    stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop_ < 0)
        throw std::runtime_error(std::string("cannot start the line's reader: ") + std::strerror(errno));
    std::promise<Priority> got;
    std::future<Priority> priority = got.get_future();
    thread_ = std::thread([this, level, got = std::move(got)]() mutable {
        got.set_value(runAtRealTime(level));
        run();
    });
    priority_ = priority.get();
}

PtyReader::~PtyReader()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(stop_, &one, sizeof one);
    thread_.join();
    ::close(stop_);
}

void PtyReader::run()
{
    pollfd fds[2] = {{stop_, POLLIN, 0}, {master_, POLLIN, 0}};
    for (;;) {
        const int ready = poll(fds, 2, -1);
        if (fds[0].revents != 0)
            return;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            std::uint8_t buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) {
                // The settings after the read, never before it: a byte written after a switch
                // must not be taken with the settings from before it.
                Taken taken{Bytes(buffer, buffer + n), {}};
                tcgetattr(master_, &taken.settings);
                sink_(std::move(taken));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
        }
        // An error or a hang-up with nothing to read: wait, or the thread would spin.
        if (poll(fds, 1, kLineDownRetryMs) > 0)
            return;
    }
}

}  // namespace bussim
