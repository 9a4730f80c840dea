#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <signal.h>

namespace bussim {

using Clock = std::chrono::steady_clock;

// The one poll loop bussim runs on: file descriptors and timers, no threads.
class EventLoop {
public:
    using FdHandler = std::function<void(short revents)>;
    using TimerId = std::uint64_t;

    // Watching an fd again replaces its events and handler.
    void watch(int fd, short events, FdHandler handler);
    void unwatch(int fd);

    TimerId at(Clock::time_point when, std::function<void()> action);
    TimerId after(Clock::duration delay, std::function<void()> action);
    void cancel(TimerId id);
    bool pending(TimerId id) const { return actions_.count(id) != 0; }

    // Signals that should end the wait (SIGINT, SIGTERM) are kept blocked outside of it and let
    // through only while the loop sleeps, so none is missed between a check and the wait.
    void setWaitMask(const sigset_t& mask) { waitMask_ = mask; }

    // Ends the sleep this long before the next timer is due and waits the rest awake: a
    // sleeping CPU, above all a virtual one, wakes tens of microseconds late. Zero: sleeps.
    void setAwakeBefore(Clock::duration lead) { awakeBefore_ = lead; }

    // Runs until stop() is called or *quit turns non-zero.
    void run(const volatile std::sig_atomic_t* quit = nullptr);
    // One round: waits at most maxWait for an fd or the next timer, then dispatches.
    void runOnce(Clock::duration maxWait);
    void stop() { stopped_ = true; }

private:
    struct Watch {
        int fd;
        short events;
        std::uint64_t id;
        FdHandler handler;
    };
    const Watch* findWatch(int fd) const;
    void runDueTimers();

    std::vector<Watch> watches_;
    std::uint64_t nextWatchId_ = 1;
    std::multimap<Clock::time_point, TimerId> timers_;
    std::map<TimerId, std::pair<Clock::time_point, std::function<void()>>> actions_;
    TimerId nextTimerId_ = 1;
    std::optional<sigset_t> waitMask_;
    Clock::duration awakeBefore_ = Clock::duration::zero();
    bool stopped_ = false;
};

}  // namespace bussim
