#include "sim/pty_reader.h"

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <stdlib.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "sim/pty_line.h"
#include "wire_clients.h"

namespace {

using namespace std::chrono_literals;
using Taken = std::pair<std::uint8_t, std::optional<bool>>;  // a byte and its ninth bit

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class BussimPtyReader : public testing::Test {
protected:
    void SetUp() override
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        char name[128] = {};
        ASSERT_EQ(ptsname_r(master, name, sizeof name), 0);
        path = name;
    }

    void TearDown() override { ::close(master); }

    // Stands in for the bus loop: keeps what the reader hands over and looks at it only when
    // the test says so.
    void handOver(bussim::PtyReader::Taken t)
    {
        std::lock_guard<std::mutex> hold(lock);
        for (const std::uint8_t byte : t.bytes)
            taken.emplace_back(byte, bussim::readLine(t.settings).ninthBit);
        arrived.notify_all();
    }

    // Until the reader has taken `count` bytes in all. The bound only keeps a broken reader from
    // hanging the run; it is no measure of speed.
    bool waitForBytes(std::size_t count)
    {
        std::unique_lock<std::mutex> hold(lock);
        return arrived.wait_for(hold, 10s, [&] { return taken.size() >= count; });
    }

    int master = -1;
    std::string path;
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<Taken> taken;
};

// The tool switches parity as soon as the reader has its bytes, while no bus loop runs at all:
// however late the loop comes round, each byte goes with the settings it was written under.
TEST_F(BussimPtyReader, eachByteKeepsTheSettingsItWasWrittenUnderWithoutTheLoop)
{
    PtyClient tool(path);
    ASSERT_TRUE(tool.opened());
    bussim::PtyReader reader(master, [this](bussim::PtyReader::Taken t) { handOver(std::move(t)); },
                             bussim::kLineReaderLevel);

    const std::vector<std::pair<bool, Wire>> sent{
        {true, {0x10}}, {false, {0x02, 0x01, 0x13}}, {true, {0xFC}}, {false, {0x02, 0x01, 0xFF}}};
    std::vector<Taken> expected;
    for (const auto& [mark, bytes] : sent) {
        tool.setMark(mark);
        tool.write(bytes);
        for (const std::uint8_t byte : bytes)
            expected.emplace_back(byte, mark);
        ASSERT_TRUE(waitForBytes(expected.size())) << "the reader took " << taken.size() << " bytes";
    }
    EXPECT_EQ(taken, expected);
}

// A line whose tool has closed it and none other holds: the reader waits for the next byte
// rather than spinning on the hang-up, and takes it once the line is opened again.
TEST_F(BussimPtyReader, takesUpALineThatComesBack)
{
    bussim::PtyReader reader(master, [this](bussim::PtyReader::Taken t) { handOver(std::move(t)); },
                             bussim::kLineReaderLevel);
    {
        PtyClient first(path);
        ASSERT_TRUE(first.opened());
        first.setMark(true);
        first.write({0x10});
        ASSERT_TRUE(waitForBytes(1));
    }
    // The master reports a hang-up while no one holds the slave: the reader must not spin on it,
    // least of all at real-time priority. A spinning thread would use the whole while.
    const double before = cpuSeconds();
    std::this_thread::sleep_for(200ms);
    EXPECT_LT(cpuSeconds() - before, 0.1);
    PtyClient again(path);
    ASSERT_TRUE(again.opened());
    again.setMark(false);
    again.write({0x02});
    ASSERT_TRUE(waitForBytes(2));
    EXPECT_EQ(taken, (std::vector<Taken>{{0x10, true}, {0x02, false}}));
}

}  // namespace
