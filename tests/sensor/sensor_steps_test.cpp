/*
 * Checks the two single exchanges under the window-level operations. SendSensorQuery and
 * SendSensorAddress return the controller's reply byte, or nothing when no reply is accepted, and
 * the reason is left in the bus messages.
 */
#include "sensor/sensor_steps.h"

#include "sensor_fixture.h"

namespace busaddr::test {
namespace {

using SensorSteps = SensorTest;
using ::testing::ElementsAre;

TEST_F(SensorSteps, queryFillsTheWholeRequestWhateverWasThereBefore)
{
    kinds[0x25] = 0x0B;
    // Stale command, data and target are set first, so the expected frame shows each of them
    // overwritten.
    bus.request.CommandCode = CmdSensorSetAddress;
    bus.request.RequestData = "FFFF";
    bus.request.TargetAddress = 0x77;
    ExchangeContext context = bus.context();

    EXPECT_EQ(SendSensorQuery(context, 0x10, 0x25), 0x0B);
    EXPECT_THAT(sent(), ElementsAre("10 3E25"));
}

TEST_F(SensorSteps, writeSendsCodeThenPosition)
{
    writeReply = 1;
    ExchangeContext context = bus.context();

    EXPECT_EQ(SendSensorAddress(context, 0x10, 0x25, 7), 1);
    EXPECT_THAT(sent(), ElementsAre("10 3D2507"));
}

TEST_F(SensorSteps, noAcceptedReplyGivesNothingAndTheExchangeSaysWhy)
{
    ExchangeContext context = bus.context();
    EXPECT_EQ(SendSensorQuery(context, 0x10, 3), std::nullopt); // silence
    writeReply.reset();
    EXPECT_EQ(SendSensorAddress(context, 0x10, 3, 4), std::nullopt);
    EXPECT_EQ(bus.messages.size(), 2);

    // A closed link sends no frame yet still leaves one message, so sent stays at two.
    bus.link.setLinkOpen(false);
    bus.messages.clear();
    EXPECT_EQ(SendSensorQuery(context, 0x10, 3), std::nullopt);
    EXPECT_EQ(bus.messages.size(), 1);
    EXPECT_EQ(sent().size(), 2u);
}

} // namespace
} // namespace busaddr::test
