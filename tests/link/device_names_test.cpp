/*
 * Table test of serialDevicePath: a number N names /dev/ttyS(N-1), so 1 is ttyS0 and 20 is ttyS19,
 * a text starting with / is kept as it is, and anything else, tcp and +3 included, goes under
 * /dev.
 */
#include "link/device_names.h"

#include <gtest/gtest.h>

namespace busaddr {
namespace {

struct NameCase {
    const char* selector;
    const char* device;
};

class DeviceNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(DeviceNames, selectorTextNamesDevice)
{
    EXPECT_EQ(serialDevicePath(QString::fromUtf8(GetParam().selector)), QString::fromUtf8(GetParam().device));
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceNames,
    ::testing::Values(NameCase { "1", "/dev/ttyS0" }, NameCase { "3", "/dev/ttyS2" },
        NameCase { "20", "/dev/ttyS19" }, NameCase { "ttyUSB0", "/dev/ttyUSB0" },
        NameCase { "/dev/pts/7", "/dev/pts/7" }, NameCase { "tcp", "/dev/tcp" }, NameCase { "+3", "/dev/+3" }));

} // namespace
} // namespace busaddr
