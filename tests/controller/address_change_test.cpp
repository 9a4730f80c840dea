#include "controller/address_change.h"

#include "fake_controller_view.h"
#include "installation.h"

#include <gtest/gtest.h>

namespace busaddr {
namespace {

class AddressChange : public ::testing::Test {
protected:
    test::FakeControllerView view;
    test::Installation installation;

    void SetUp() override { installation.attach(view.bus); }
};

TEST_F(AddressChange, formOfTheWriteFollowsTheType)
{
    const std::vector<std::pair<std::uint8_t, std::string>> cases {
        { 4, "10 05FD0012" }, { 40, "10 05FD0012" }, { 45, "10 05FD0012" }, { 47, "10 05FD0012" },
        { 3, "10 05FD12" }, { 35, "10 05FD12" }, { 39, "10 05FD12" }, { 48, "10 05FD12" },
    };
    for (const auto& [type, frame] : cases) {
        test::FakeControllerView v;
        test::Installation one;
        one.add({ 0x0A, 0x1B, 0x10, type, 0x00 });
        one.attach(v.bus);
        v.type = type;
        v.identity = { "12", "", "", "" };

        WriteNewControllerAddress(v);

        EXPECT_EQ(v.bus.sentText(), std::vector<std::string> { frame }) << int(type);
        EXPECT_EQ(v.message(), " O.Key");
        EXPECT_EQ(v.controllerAddress, "12") << "requests follow the controller to its new address";
        EXPECT_EQ(one.controllers.count(0x12), 1u);
    }
}

TEST_F(AddressChange, sameAddressSendsNothing)
{
    installation.add({ 0x0A, 0x1B, 0x10, 0x23, 0x00 });
    view.identity = { "10", "23", "00", "0A1B" };

    WriteNewControllerAddress(view);

    EXPECT_TRUE(view.bus.sent().empty());
    EXPECT_EQ(view.message(), " АдрК=10");
}

TEST_F(AddressChange, secondWriteAfterSuccessOnlyShowsTheAddress)
{
    installation.add({ 0x0A, 0x1B, 0x10, 0x23, 0x00 });
    view.type = 0x23;
    view.identity = { "10", "23", "00", "0A1B" };
    StepNewControllerAddress(view, +1);
    StepNewControllerAddress(view, +1);

    WriteNewControllerAddress(view);
    WriteNewControllerAddress(view);

    EXPECT_EQ(view.bus.sentText(), std::vector<std::string> { "10 05FD12" });
    EXPECT_EQ(view.message(), " АдрК=12");
}

TEST_F(AddressChange, emptyNewAddressIsRefusedBeforeAnythingGoesOut)
{
    installation.add({ 0x0A, 0x1B, 0x10, 0x04, 0x00 });
    view.type = 4;

    WriteNewControllerAddress(view);

    EXPECT_TRUE(view.bus.sent().empty());
    EXPECT_EQ(view.message(), "Нет нов.адр.");
    EXPECT_EQ(view.controllerAddress, "10");
}

TEST_F(AddressChange, failedWriteKeepsThePresentAddress)
{
    view.identity = { "12", "", "", "" }; // nobody answers at 10

    WriteNewControllerAddress(view);

    EXPECT_EQ(view.bus.sent().size(), 1u);
    EXPECT_EQ(view.message(), "Нет ответа контр.");
    EXPECT_EQ(view.controllerAddress, "10");
    EXPECT_EQ(view.identity[0], "12");
}

TEST_F(AddressChange, spinButtonsWrapAround)
{
    struct Step {
        QString from;
        int step;
        QString to;
    };
    for (const Step& s : std::vector<Step> { { "FF", +1, "00" }, { "00", -1, "FF" }, { "", +1, "01" },
             { "", -1, "FF" }, { "1F", +1, "20" } }) {
        view.identity[0] = s.from;
        StepNewControllerAddress(view, s.step);
        EXPECT_EQ(view.identity[0], s.to) << s.from.toStdString() << " " << s.step;
        if (s.from.isEmpty())
            continue; // the address field of the window always holds two digits
        view.controllerAddress = s.from;
        StepControllerAddress(view, s.step);
        EXPECT_EQ(view.controllerAddress, s.to);
    }
    EXPECT_TRUE(view.bus.sent().empty());
}

} // namespace
} // namespace busaddr
