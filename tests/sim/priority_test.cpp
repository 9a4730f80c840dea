#include "sim/priority.h"

#include <chrono>
#include <csignal>
#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Takes CAP_SYS_NICE from the calling thread alone (capabilities are per thread), so that the
// real-time budget below decides, as for an ordinary user.
void dropNiceCapability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    syscall(SYS_capget, &header, data);
    data[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
    syscall(SYS_capset, &header, data);
}

// Sets a process-wide limit for one test and puts the old one back after it.
class ScopedLimit {
public:
    ScopedLimit(int resource, rlim_t soft) : resource_(resource)
    {
        getrlimit(resource_, &old_);
        rlimit now = old_;
        now.rlim_cur = soft;
        setrlimit(resource_, &now);
    }
    ~ScopedLimit() { setrlimit(resource_, &old_); }

private:
    int resource_;
    rlimit old_{};
};

TEST(BussimPriority, refusedLeavesTheThreadAsItWasAndSaysWhy)
{
    const ScopedLimit noBudget(RLIMIT_RTPRIO, 0);
    bussim::Priority got;
    int policy = -1;
    std::thread([&] {
        dropNiceCapability();
        got = bussim::runAtRealTime(bussim::kLineReaderLevel);
        policy = sched_getscheduler(0);
    }).join();
    EXPECT_FALSE(got.realTime);
    EXPECT_EQ(policy, SCHED_OTHER);
    EXPECT_EQ(got.describe(), "normal priority (real-time refused: Operation not permitted)");
}

TEST(BussimPriority, grantedOnlyToTheCallingThread)
{
    bussim::Priority got;
    int policy = -1;
    sched_param param{};
    std::thread([&] {
        got = bussim::runAtRealTime(bussim::kLineReaderLevel);
        policy = sched_getscheduler(0);
        sched_getparam(0, &param);
    }).join();
    if (!got.realTime)
        GTEST_SKIP() << "this machine grants no real-time scheduling: " << got.refusal;
    EXPECT_EQ(policy & ~SCHED_RESET_ON_FORK, SCHED_FIFO);
    EXPECT_EQ(param.sched_priority, bussim::kLineReaderLevel);
    EXPECT_EQ(got.describe(), "real-time priority");
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER) << "the test's own thread is untouched";
}

// A real-time thread that never waits is stopped from taking a CPU for good: past its budget it
// runs at normal priority again.
TEST(BussimPriority, aRunawayThreadGoesBackToNormal)
{
    struct sigaction old{};
    sigaction(SIGXCPU, nullptr, &old);
    rlimit oldLimit{};
    getrlimit(RLIMIT_RTTIME, &oldLimit);
    bussim::guardRealTime(50ms);

    bool raised = false;
    int policy = -1;
    std::thread([&] {
        raised = bussim::runAtRealTime(1).realTime;
        // The bound only ends a failing test; the guard acts long before it.
        const auto giveUp = std::chrono::steady_clock::now() + 3s;
        while (raised && (sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) == SCHED_FIFO &&
               std::chrono::steady_clock::now() < giveUp) {
        }
        policy = sched_getscheduler(0);
    }).join();

    setrlimit(RLIMIT_RTTIME, &oldLimit);
    sigaction(SIGXCPU, &old, nullptr);
    if (!raised)
        GTEST_SKIP() << "this machine grants no real-time scheduling";
    EXPECT_EQ(policy, SCHED_OTHER);
}

}  // namespace
