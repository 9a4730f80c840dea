/*
 * Single-threaded dispatcher: each runOnce round polls a snapshot of the watched fds, calls the
 * handlers of those that fired, then runs every timer due by then. A timer lives in two maps, by
 * due time for dispatch and by id for cancel and pending. Handlers and actions are copied or moved
 * out before they run, so they may change watches and timers freely.
 */
#include "sim/event_loop.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace bussim {

void EventLoop::watch(int fd, short events, FdHandler handler)
{
    for (Watch& w : watches_) {
        if (w.fd == fd) {
            w.events = events;
            w.handler = std::move(handler);
            return;
        }
    }
    // Each new watch gets a fresh id; replacing one above keeps its id, so runOnce still
    // dispatches to the new handler.
    watches_.push_back({fd, events, nextWatchId_++, std::move(handler)});
}

void EventLoop::unwatch(int fd)
{
    watches_.erase(std::remove_if(watches_.begin(), watches_.end(), [fd](const Watch& w) { return w.fd == fd; }),
                   watches_.end());
}

const EventLoop::Watch* EventLoop::findWatch(int fd) const
{
    for (const Watch& w : watches_)
        if (w.fd == fd)
            return &w;
    return nullptr;
}

EventLoop::TimerId EventLoop::at(Clock::time_point when, std::function<void()> action)
{
    TimerId id = nextTimerId_++;
    timers_.emplace(when, id);
    actions_.emplace(id, std::make_pair(when, std::move(action)));
    return id;
}

EventLoop::TimerId EventLoop::after(Clock::duration delay, std::function<void()> action)
{
    return at(Clock::now() + delay, std::move(action));
}

void EventLoop::cancel(TimerId id)
{
    auto it = actions_.find(id);
    if (it == actions_.end())
        return;
    auto range = timers_.equal_range(it->second.first);
    for (auto t = range.first; t != range.second; ++t) {
        if (t->second == id) {
            timers_.erase(t);
            break;
        }
    }
    actions_.erase(it);
}

void EventLoop::runDueTimers()
{
    const Clock::time_point now = Clock::now();
    while (!timers_.empty() && timers_.begin()->first <= now) {
        TimerId id = timers_.begin()->second;
        timers_.erase(timers_.begin());
        auto it = actions_.find(id);
        if (it == actions_.end())
            continue;
        // The action is taken out and erased before it runs, so it can reschedule, cancel or check
        // pending on its own id; now is read once, so a timer it adds for later waits for the next
        // round.
        std::function<void()> action = std::move(it->second.second);
        actions_.erase(it);
        action();
    }
}

void EventLoop::runOnce(Clock::duration maxWait)
{
    Clock::duration wait = maxWait;
    bool stayAwake = false;
    if (!timers_.empty()) {
        const Clock::duration untilDue = std::max(Clock::duration::zero(), timers_.begin()->first - Clock::now());
        stayAwake = untilDue > Clock::duration::zero() && untilDue <= awakeBefore_;
        // Example with a 100 us lead: a timer 3 ms off sleeps 2.9 ms; one 80 us off waits zero and
        // spins below. With no lead, a timer in the future is slept up to and never spun for.
        wait = std::min(wait, untilDue <= awakeBefore_ ? Clock::duration::zero() : untilDue - awakeBefore_);
    }

    std::vector<pollfd> fds;
    std::vector<std::uint64_t> ids;
    for (const Watch& w : watches_) {
        fds.push_back({w.fd, w.events, 0});
        ids.push_back(w.id);
    }
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    timespec timeout{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    int n = ppoll(fds.data(), fds.size(), &timeout, waitMask_ ? &*waitMask_ : nullptr);
    if (n > 0) {
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            // A handler may have closed or replaced a watch earlier in this round.
            const Watch* w = findWatch(fds[i].fd);
            if (w == nullptr || w->id != ids[i])
                continue;
            // Copied first, since the handler may unwatch its own fd and erase the Watch it lives
            // in.
            FdHandler handler = w->handler;
            handler(fds[i].revents);
        }
    } else if (stayAwake) {
        const Clock::time_point due = timers_.begin()->first;
        while (Clock::now() < due) {
        }
    }
    runDueTimers();
}

void EventLoop::run(const volatile std::sig_atomic_t* quit)
{
    stopped_ = false;
    while (!stopped_ && !(quit != nullptr && *quit != 0))
        runOnce(std::chrono::seconds(1));
}

}  // namespace bussim
