/*
 * Checks that bussim::EventLoop runs its timers in due order, each at or after its due time,
 * whether it sleeps until a timer or wakes a lead of 100 us before it. The timers are added out of
 * order. Each one records when it ran, and the fourth stops the loop so that run returns.
 */
#include "sim/event_loop.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using bussim::Clock;
using namespace std::chrono_literals;

class BussimEventLoop : public testing::TestWithParam<Clock::duration> {};

// Awake or asleep before a timer, it runs once, in order, and never before its time.
TEST_P(BussimEventLoop, timersRunInOrderAndNeverEarly)
{
    bussim::EventLoop loop;
    loop.setAwakeBefore(GetParam());
    const Clock::time_point start = Clock::now();
    const std::vector<Clock::duration> delays { 300us, 50us, 2ms, 1ms };
    std::vector<std::pair<Clock::duration, Clock::duration>> ran; // due, then when it ran
    for (const Clock::duration delay : delays)
        loop.at(start + delay, [&ran, &loop, start, delay] {
            ran.emplace_back(delay, Clock::now() - start);
            if (ran.size() == 4)
                loop.stop();
        });
    loop.run();

    ASSERT_EQ(ran.size(), 4u);
    const std::vector<Clock::duration> order { 50us, 300us, 1ms, 2ms };
    for (std::size_t i = 0; i < ran.size(); ++i) {
        EXPECT_EQ(ran[i].first, order[i]);
        EXPECT_GE(ran[i].second, ran[i].first);
    }
}

INSTANTIATE_TEST_SUITE_P(Leads, BussimEventLoop, testing::Values(Clock::duration::zero(), Clock::duration(100us)));

} // namespace
