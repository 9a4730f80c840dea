/*
 * Tests ShowControllerIdentity and ControllerSearch with a fake window over a fake bus whose
 * answers come from a scripted installation. A successful read fills the four identity cells from
 * the five-byte block, sets the type, the shown controller and the sensor panel, and leaves the
 * exchange's outcome as the message. A read with no answer changes only the message. The probe and
 * block tests show that neither the probe's reply byte nor the address byte inside the block is
 * compared with the address asked.
 */
#include "controller/controller_search.h"
#include "controller/identity_read.h"

#include "fake_controller_view.h"
#include "installation.h"

#include <gtest/gtest.h>

namespace busaddr {
namespace {

class IdentityRead : public ::testing::Test {
protected:
    test::FakeControllerView view;
    test::Installation installation;

    // Attaching routes the bus's answers to installation, so later add calls change what the bus
    // replies.
    void SetUp() override { installation.attach(view.bus); }
};

TEST_F(IdentityRead, fillsTheGridAndSetsTheType)
{
    installation.add({ 0x0A, 0x1B, 0x10, 0x23, 0x00 });

    ShowControllerIdentity(view);

    EXPECT_EQ(view.bus.sentText(), std::vector<std::string> { "10 0405FB" });
    // Cells in order: the block's address byte, type byte and fifth byte, then its first two bytes
    // joined, 0A and 1B giving 0A1B.
    EXPECT_EQ(view.identity, (std::array<QString, 4> { "10", "23", "00", "0A1B" }));
    EXPECT_EQ(view.type, 0x23);
    EXPECT_TRUE(view.sensorPanel);
    EXPECT_EQ(view.message(), "O.Key") << "the exchange's own outcome, no text of the read's";
    EXPECT_EQ(view.shown, (ShownController { 0x10, 0x23 }));
    EXPECT_EQ(view.shownEvents, std::vector<std::string> { "read 16" });
}

TEST_F(IdentityRead, sensorPanelOnlyBelowType64)
{
    for (const auto& [type, panel] : std::vector<std::pair<std::uint8_t, bool>> {
             { 0x3F, true }, { 0x40, false }, { 0x4A, false }, { 0x00, true } }) {
        installation.add({ 0x31, 0x07, 0x10, type, 0xFF });
        // Starting from the opposite value proves each pass set the panel itself.
        view.sensorPanel = !panel;
        ShowControllerIdentity(view);
        EXPECT_EQ(view.sensorPanel, panel) << int(type);
        EXPECT_EQ(view.type, type);
    }
}

TEST_F(IdentityRead, failedReadChangesNothing)
{
    view.identity = { "12", "41", "00", "0A1B" };
    view.type = 0x41;
    view.sensorPanel = false;
    view.shown = ShownController { 0x12, 0x41 };
    // No controller was added, so the installation has nothing at 11 and the read gets no answer.
    view.controllerAddress = "11"; // nobody there

    ShowControllerIdentity(view);
    EXPECT_EQ(view.shown, (ShownController { 0x12, 0x41 }));
    EXPECT_TRUE(view.shownEvents.empty());

    EXPECT_EQ(view.identity, (std::array<QString, 4> { "12", "41", "00", "0A1B" }));
    EXPECT_EQ(view.type, 0x41);
    EXPECT_FALSE(view.sensorPanel);
    EXPECT_EQ(view.message(), "Нет ответа контр.");
}

} // namespace
} // namespace busaddr

namespace busaddr {
namespace {

// A probe's byte means nothing the tool may rely on, and the identity block is shown as it
// reads: whatever a controller answers with, the search, the list and the read find it.
TEST(ProbeAnswer, isNotExamined)
{
    for (const std::uint8_t byte : { 0x7D, 0x00, 0x80, 0x10, 0xFF }) {
        test::FakeControllerView view;
        test::Installation installation;
        installation.attach(view.bus);
        installation.add({ 0x0A, 0x1B, 0x7D, 0x23, 0x00 }, true, byte);
        ControllerSearch search { view };

        view.controllerAddress = "7B";
        search.search();
        EXPECT_EQ(view.controllerAddress, "7D") << int(byte);
        EXPECT_EQ(view.identity, (std::array<QString, 4> { "7D", "23", "00", "0A1B" })) << int(byte);
        EXPECT_EQ(view.message(), " O.Key");

        // 7D is the only address answering in 7C-7E, and its type 0x23 is 35, named M4x, ОПС32 in
        // the table.
        view.listStart = "7C";
        view.listEnd = "7E";
        search.list();
        EXPECT_EQ(view.rows, (std::vector<std::pair<QString, QString>> { { "7D 23 00 0A1B", "M4x, ОПС32" } }))
            << int(byte);
    }
}

TEST(IdentityBlock, fillsTheCellsAsItReads)
{
    // A block whose address byte is not the one asked: shown as it stands, not refused.
    test::FakeControllerView view;
    // Every frame gets the same block, whose address byte 0x10 differs from the 7D asked.
    view.bus.controllers = [](const test::SentFrame&) -> std::optional<std::vector<std::uint8_t>> {
        return std::vector<std::uint8_t> { 0x0A, 0x1B, 0x10, 0x23, 0x00 };
    };
    view.controllerAddress = "7D";

    ShowControllerIdentity(view);

    EXPECT_EQ(view.identity, (std::array<QString, 4> { "10", "23", "00", "0A1B" }));
    EXPECT_EQ(view.type, 0x23);
    EXPECT_EQ(view.message(), "O.Key");
}

} // namespace
} // namespace busaddr
