#include "sim/priority.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace bussim {

namespace {

// The kernel sends SIGXCPU to the thread that used up its budget; only it is moved.
void onRealTimeRunaway(int)
{
    sched_param normal{};
    sched_setscheduler(0, SCHED_OTHER, &normal);
    static const char message[] =
        "bussim: a thread ran at real-time priority without waiting; it runs at normal priority now\n";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
}

}  // namespace

std::string Priority::describe() const
{
    if (realTime)
        return "real-time priority";
    return refusal.empty() ? "normal priority" : "normal priority (real-time refused: " + refusal + ")";
}

Priority runAtRealTime(int level)
{
    sched_param param{};
    param.sched_priority = level;
    // Only this thread: pid 0 names the caller. Nothing started from it inherits the priority.
    if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) != 0)
        return {false, std::strerror(errno)};
    return {true, {}};
}

void guardRealTime(std::chrono::milliseconds budget)
{
    struct sigaction action{};
    action.sa_handler = onRealTimeRunaway;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXCPU, &action, nullptr);
    rlimit limit{};
    getrlimit(RLIMIT_RTTIME, &limit);
    const rlim_t microseconds = static_cast<rlim_t>(budget.count()) * 1000;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? microseconds : std::min(microseconds, limit.rlim_max);
    setrlimit(RLIMIT_RTTIME, &limit);
}

}  // namespace bussim
