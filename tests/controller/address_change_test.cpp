/*
 * Tests the window's controller address change against a fake view and a scripted installation.
 * ShowControllerIdentity reads the controller named in controllerAddress and records it in
 * view.shown. StepNewControllerAddress moves the new address held in identity[0].
 * WriteNewControllerAddress then probes that address with command 01 and, if nothing answers,
 * sends the 05FD write to the shown controller. The outcome lands in view.message(), and on
 * success controllerAddress and shown follow the controller to its new address; most tests clear
 * the frame log after the read so only the probe and write are checked.
 */
#include "controller/address_change.h"

#include "controller/controller_search.h"
#include "controller/identity_read.h"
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

    // The technician reads the controller in meAdrK and steps the new address up.
    void readAndStep(int steps)
    {
        ShowControllerIdentity(view);
        for (int i = 0; i < steps; ++i)
            StepNewControllerAddress(view, +1);
        view.bus.line.frames.clear();
    }
};

TEST_F(AddressChange, formOfTheWriteFollowsTheShownControllersType)
{
    // Types 4, 40, 45 and 47 get the long form 05FD0012, with a 00 before the address; the other
    // types listed, 3, 35, 39 and 48, get 05FD12.
    const std::vector<std::pair<std::uint8_t, std::string>> cases {
        { 4, "10 05FD0012" }, { 40, "10 05FD0012" }, { 45, "10 05FD0012" }, { 47, "10 05FD0012" },
        { 3, "10 05FD12" }, { 35, "10 05FD12" }, { 39, "10 05FD12" }, { 48, "10 05FD12" },
    };
    for (const auto& [type, frame] : cases) {
        test::FakeControllerView v;
        test::Installation one;
        one.add({ 0x0A, 0x1B, 0x10, type, 0x00 });
        one.attach(v.bus);
        // The view is set as if 10 had been read, without a read frame, so the sent list starts
        // with the probe 12 01.
        v.shown = ShownController { 0x10, type };
        v.type = type == 4 ? 0x23 : 4; // a type left from elsewhere does not choose the form
        v.identity = { "12", "", "", "" };

        WriteNewControllerAddress(v);

        // Each write is preceded by the probe of the new address and ends with " O.Key".
        EXPECT_EQ(v.bus.sentText(), (std::vector<std::string> { "12 01", frame })) << int(type);
        EXPECT_EQ(v.message(), " O.Key");
        EXPECT_EQ(v.controllerAddress, "12") << "requests follow the controller to its new address";
        EXPECT_EQ(v.shown, (ShownController { 0x12, type })) << "the moved controller is the one shown";
        EXPECT_EQ(one.controllers.count(0x12), 1u);
    }
}

TEST(AddressWrite, goesOnlyToTheShownController)
{
    using View = test::FakeControllerView;
    // The technician reads 10 and steps the new address to 12, then...
    const auto readAndStep = [](View& v) {
        ShowControllerIdentity(v);
        StepNewControllerAddress(v, +1);
        StepNewControllerAddress(v, +1);
    };
    // Each case leaves the view with no shown controller at the address in the field, so not even
    // the probe goes out and the message is "Нет АVSid".
    const struct {
        const char* what;
        std::function<void(View&)> before;
    } cases[] = {
        { "no read since start", [](View& v) { v.identity[0] = "12"; } },
        { "typed over", [&](View& v) { readAndStep(v); v.controllerAddress = "11"; } },
        { "stepped with spAdrK", [&](View& v) { readAndStep(v); StepControllerAddress(v, +1); } },
        { "one digit left", [&](View& v) { readAndStep(v); v.controllerAddress = "1"; } },
        { "emptied by a search that found nothing", [&](View& v) {
             readAndStep(v);
             v.controllerAddress = "FE";
             // The search from FE finds nothing and wraps the field to 00, and its start forgets
             // the controller read before, so restoring 10 and stepping again still refuses.
             ControllerSearch(v).search();
             v.controllerAddress = "10";
             StepNewControllerAddress(v, +1);
         } },
    };
    for (const auto& c : cases) {
        View v;
        test::Installation installation;
        installation.add({ 0x0A, 0x1B, 0x10, 0x23, 0x00 });
        installation.add({ 0x0A, 0x1B, 0x11, 0x04, 0x00 });
        installation.attach(v.bus);
        c.before(v);
        v.bus.line.frames.clear();

        WriteNewControllerAddress(v);

        EXPECT_TRUE(v.bus.sent().empty()) << c.what;
        EXPECT_EQ(v.message(), "Нет АVSid") << c.what;
        // Both controllers still answer at their own addresses.
        EXPECT_EQ(installation.controllers.count(0x10) + installation.controllers.count(0x11), 2u);
    }
}

TEST_F(AddressChange, sameAddressComesFirst)
{
    // Nothing would be written either way; the field says what is there.
    view.identity = { "10", "", "", "" };
    WriteNewControllerAddress(view);
    EXPECT_TRUE(view.bus.sent().empty());
    EXPECT_EQ(view.message(), " АдрК=10");

    installation.add({ 0x0A, 0x1B, 0x10, 0x23, 0x00 });
    // After a real read of 10 the same address still sends nothing.
    ShowControllerIdentity(view);
    view.bus.line.frames.clear();
    WriteNewControllerAddress(view);
    EXPECT_TRUE(view.bus.sent().empty());
    EXPECT_EQ(view.message(), " АдрК=10");
}

TEST(AddressWrite, notOntoAnAddressWhereAnybodyAnswers)
{
    // Controller 10 is read and is to move to 12; what answers the probe of 12 decides.
    const struct {
        const char* what;
        std::optional<std::vector<std::uint8_t>> probeReply; // as it goes on the line
        bool linkOpen;
        const char* message;
        bool written;
    } cases[] = {
        { "nobody", std::nullopt, true, " O.Key", true },
        { "an answer", std::vector<std::uint8_t> { 0x12, 0x12 }, true, "Адрес занят", false },
        { "an answer of 00", std::vector<std::uint8_t> { 0x00, 0x00 }, true, "Адрес занят", false },
        { "an answer failing its check", std::vector<std::uint8_t> { 0x12, 0x13 }, true, "Адрес занят", false },
        { "an answer cut short", std::vector<std::uint8_t> { 0x12 }, true, "Адрес занят", false },
        { "a closed link", std::nullopt, false, "Порт закрыт", false },
    };
    for (const auto& c : cases) {
        test::FakeControllerView view;
        test::Installation one;
        one.add({ 0x0A, 0x1B, 0x10, 0x23, 0x00 });
        one.attach(view.bus);
        view.bus.rawReplies = [&](const test::SentFrame& frame) -> std::optional<std::vector<std::uint8_t>> {
            if (frame.address == 0x12 && frame.command == 1)
                return c.probeReply;
            return std::nullopt;
        };
        ShowControllerIdentity(view);
        StepNewControllerAddress(view, +1);
        StepNewControllerAddress(view, +1);
        view.bus.line.frames.clear();
        view.bus.link.setLinkOpen(c.linkOpen);

        WriteNewControllerAddress(view);

        EXPECT_EQ(view.message(), QString::fromUtf8(c.message)) << c.what;
        std::vector<std::string> sent;
        // The probe goes out whenever the link is open; the write only when nothing answered it.
        if (c.linkOpen)
            sent.push_back("12 01");
        if (c.written)
            sent.push_back("10 05FD12");
        EXPECT_EQ(view.bus.sentText(), sent) << c.what;
        EXPECT_EQ(view.controllerAddress, c.written ? "12" : "10") << c.what;
        EXPECT_EQ(one.controllers.count(0x10), c.written ? 0u : 1u) << c.what;
    }
}

TEST_F(AddressChange, secondWriteAfterSuccessOnlyShowsTheAddress)
{
    installation.add({ 0x0A, 0x1B, 0x10, 0x23, 0x00 });
    readAndStep(2);

    // The first write moves 10 to 12 and the field with it; the second finds field and new address
    // both 12, sends nothing and shows " АдрК=12".
    WriteNewControllerAddress(view);
    WriteNewControllerAddress(view);

    EXPECT_EQ(view.bus.sentText(), (std::vector<std::string> { "12 01", "10 05FD12" }));
    EXPECT_EQ(view.message(), " АдрК=12");
}

TEST_F(AddressChange, theMovedControllerCanBeMovedOnWithoutAnotherRead)
{
    // Type 04 takes the long write form, hence 05FD0021; shownEvents print decimal, so read 32 is
    // 0x20 and moved 32 33 is 0x20 to 0x21.
    installation.add({ 0x0A, 0x1B, 0x20, 0x04, 0x00 });
    view.controllerAddress = "20";
    readAndStep(1);
    WriteNewControllerAddress(view);
    // After the first move shown is 21, so stepping to 22 and writing again needs no new read.
    StepNewControllerAddress(view, +1);
    WriteNewControllerAddress(view);

    EXPECT_EQ(view.bus.sentText(), (std::vector<std::string> { "21 01", "20 05FD0021", "22 01", "21 05FD0022" }));
    EXPECT_EQ(view.shownEvents, (std::vector<std::string> { "read 32", "moved 32 33", "moved 33 34" }));
    EXPECT_EQ(view.controllerAddress, "22");
    EXPECT_EQ(installation.controllers.count(0x22), 1u);
}

TEST_F(AddressChange, emptyNewAddressIsRefusedBeforeAnythingGoesOut)
{
    installation.add({ 0x0A, 0x1B, 0x10, 0x04, 0x00 });
    // shown is set while identity[0] stays empty, so the empty-address check refuses before the
    // probe.
    view.shown = ShownController { 0x10, 0x04 }; // the grid emptied some other way

    WriteNewControllerAddress(view);

    EXPECT_TRUE(view.bus.sent().empty());
    EXPECT_EQ(view.message(), "Нет нов.адр.");
    EXPECT_EQ(view.controllerAddress, "10");
}

TEST_F(AddressChange, failedWriteKeepsThePresentAddress)
{
    installation.add({ 0x0A, 0x1B, 0x10, 0x23, 0x00 });
    readAndStep(2);
    // The probe of 12 goes unanswered, so the write is sent, and it goes unanswered too.
    installation.controllers.clear(); // it stops answering

    WriteNewControllerAddress(view);

    EXPECT_EQ(view.bus.sentText(), (std::vector<std::string> { "12 01", "10 05FD12" }));
    EXPECT_EQ(view.message(), "Нет ответа контр.");
    // A failed write changes nothing in the view: the field stays 10, the new address stays 12 and
    // shown keeps 10 with its type.
    EXPECT_EQ(view.controllerAddress, "10");
    EXPECT_EQ(view.identity[0], "12");
    EXPECT_EQ(view.shown, (ShownController { 0x10, 0x23 }));
}

// What the window keeps in its change journal: the writes that went out, with what edMessK
// shows of them; a refused write is none.
TEST_F(AddressChange, eachWriteSent_isReportedWithItsOutcome)
{
    installation.add({ 0x0A, 0x1B, 0x10, 0x23, 0x00 });
    installation.add({ 0x0A, 0x1B, 0x11, 0x23, 0x00 });
    // One step from 10 gives 11, which the second controller occupies.
    readAndStep(1); // onto 11, where one answers
    WriteNewControllerAddress(view);
    EXPECT_EQ(view.message(), "Адрес занят");
    // A write refused by the probe is not reported.
    EXPECT_TRUE(view.writes.empty());

    StepNewControllerAddress(view, +1);
    WriteNewControllerAddress(view);
    StepNewControllerAddress(view, +1);
    installation.controllers.clear(); // it stops answering
    WriteNewControllerAddress(view);
    // The reported addresses are decimal: 16 -> 18 is 0x10 to 0x12, which succeeded, and 18 -> 19
    // is 0x12 to 0x13, sent after the installation stopped answering.
    EXPECT_EQ(view.writes, (std::vector<std::string> { "16 -> 18:  O.Key", "18 -> 19: Нет ответа контр." }));
}

TEST_F(AddressChange, spinButtonsWrapAround)
{
    struct Step {
        QString from;
        int step;
        QString to;
    };
    // Both spinners wrap between FF and 00 and carry across hex digits, 1F to 20; an empty new
    // address steps as if it held 00, to 01 or FF.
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
    // Stepping never sends a frame.
    EXPECT_TRUE(view.bus.sent().empty());
}

} // namespace
} // namespace busaddr
