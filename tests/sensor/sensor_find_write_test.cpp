/*
 * Tests FindAndWriteSensor on the SensorTest fixture. The function queries the sensor codes in
 * order with 3E frames to the controller shown. It stops at the first reply that names a kind or
 * reports a short, and writes that sensor's address with a 3D frame. The cases cover the write's
 * frame and its replies, the panel fields left behind, the refusals before any query, the loop's
 * pauses and busy mark, a closed link and a socket error.
 */
#include "sensor/sensor_find_write.h"

#include "sensor_fixture.h"

namespace busaddr::test {
namespace {

using SensorFindWrite = SensorTest;
using ::testing::ElementsAre;

// Builds the expected query frames for codes first to last: controller 10, command 3E, then the
// code as a hex byte. For example, code 40 gives "10 3E28".
std::vector<std::string> queries(int first, int last)
{
    std::vector<std::string> frames;
    for (int code = first; code <= last; ++code)
        frames.push_back("10 3E" + HexByte(static_cast<std::uint8_t>(code)));
    return frames;
}

TEST_F(SensorFindWrite, writesTheFirstSensorThatNamesItsKind)
{
    answerAll(0, 39, 0x80);
    kinds[40] = 0x03;
    kinds[41] = 0x01;
    view.newAddress = QStringLiteral("107");
    FindAndWriteSensor(view, errors);

    // Code 40, shown as 108, is found after queries 0-40. The write sends the old code 0x28 and
    // only the new address's position within its line: 7 of 107, sent as 07.
    auto expected = queries(0, 40);
    expected.push_back("10 3D2807");
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(view.message, "O.Key");
    EXPECT_EQ(view.oldAddress, "107");
}

TEST_F(SensorFindWrite, aSensorFoundOnTheOtherLineIsNotWritten)
{
    // Byte 1 carries only the position: new address 0 would put the sensor at 108 at 100.
    answerAll(0, 39, 0x80);
    kinds[40] = 0x03;
    for (const char* address : { "0", "7", "31" }) {
        bus.line.frames.clear();
        view.message = QStringLiteral("O.Key");
        view.newAddress = QString::fromLatin1(address);
        FindAndWriteSensor(view, errors);
        EXPECT_EQ(sent(), queries(0, 40)) << address;
        EXPECT_EQ(view.message, "Др. линия");
        EXPECT_EQ(view.oldAddress, "108") << "the sensor found";
        EXPECT_EQ(view.newAddress, QString::fromLatin1(address));
    }
}

TEST_F(SensorFindWrite, onlyForTheControllerShownWithSensorLines_andAlwaysTheSameOne)
{
    // With no controller in view, it stops before any query and never marks the loop busy.
    view.controllerInView = false;
    FindAndWriteSensor(view, errors);
    EXPECT_EQ(view.message, "Нет АVSid");
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(view.loopActive.empty());

    view.controllerInView = true;
    answerAll(0, 63, 0x80);
    // The controller field changes during the fifth pause. The queries still all go to 10, so the
    // address is read once, at the start.
    view.onProcessMessages = [this] {
        if (view.pauses.size() == 5)
            view.controller = QStringLiteral("11");
    };
    FindAndWriteSensor(view, errors);
    EXPECT_EQ(sent(), queries(0, 63)) << "every query to 10";
}

TEST_F(SensorFindWrite, showsEachAddressBeforeItsQueryAndHandlesWindowEventsThen)
{
    answerAll(0, 39, 0x80);
    kinds[40] = 0x3F; // a kind without a name still counts
    writeReply = 2;
    view.newAddress = QStringLiteral("101");
    FindAndWriteSensor(view, errors);

    // There is one pause per query, taken before its frame. Pause n shows the display address of
    // code n with n frames sent so far, so code 32 shows 100.
    ASSERT_EQ(view.pauses.size(), 41u);
    for (std::size_t code = 0; code < view.pauses.size(); ++code) {
        EXPECT_EQ(view.pauses[code].oldAddress,
            QString::number(code < 32 ? code : code + 68));
        EXPECT_EQ(view.pauses[code].framesSent, code);
    }
    EXPECT_EQ(view.oldAddress, "108"); // the sensor found, since the write gave no 0
    EXPECT_EQ(view.message, "") << "emptied at the start; the reply 2 has no text";
    EXPECT_EQ(view.loopActive, (std::vector<bool> { true, false }));
}

TEST_F(SensorFindWrite, theWriteRepliesOtherThanZeroAndOne)
{
    const struct {
        std::optional<int> reply;
        const char* message;
    } cases[] = {
        { 1, "Ош.АД" }, { 128, "" }, { 64, "" }, { 5, "" }, { std::nullopt, "" },
    };
    kinds[3] = 0x00;
    view.increment = true;
    // Only reply 1 has a text of its own. Any other reply, or no reply at all, leaves the message
    // empty. Neither address field moves, even with the +1 box ticked.
    for (const auto& c : cases) {
        bus.line.frames.clear();
        view.message = QStringLiteral("before");
        view.newAddress = QStringLiteral("9");
        writeReply = c.reply ? std::optional<std::uint8_t>(*c.reply) : std::nullopt;
        FindAndWriteSensor(view, errors);
        EXPECT_EQ(view.message, QString::fromUtf8(c.message)) << c.reply.value_or(-1);
        EXPECT_EQ(view.oldAddress, "3");
        EXPECT_EQ(view.newAddress, "9");
        EXPECT_EQ(sent().back(), "10 3D0309"); // and nothing after it
    }
}

TEST_F(SensorFindWrite, successStepsTheNewAddressWithThePlusOneBox)
{
    // Code 32 is display address 100, so the write sends 0x20 and then 05, the position of 105.
    // Success copies 105 into the old address, and the +1 box steps the new address to 106.
    kinds[100 - 68] = 0x01;
    view.increment = true;
    view.newAddress = QStringLiteral("105");
    FindAndWriteSensor(view, errors);

    EXPECT_EQ(sent().back(), "10 3D2005");
    EXPECT_EQ(view.message, "O.Key");
    EXPECT_EQ(view.oldAddress, "105");
    EXPECT_EQ(view.newAddress, "106");
}

TEST_F(SensorFindWrite, onlyAReplyOfExactlySixtyFourIsAShort)
{
    // A reply of 0x40 at code 0 ends the search at once with the short message.
    kinds = { { 0, 0x40 } };
    FindAndWriteSensor(view, errors);
    EXPECT_THAT(sent(), ElementsAre("10 3E00"));
    EXPECT_EQ(view.message, "КЗ линии");
    EXPECT_EQ(view.oldAddress, "0");

    bus.line.frames.clear();
    view.message = QStringLiteral("before");
    // 0x41, 0xC0, 0x80 and 0xFF are passed over. Only the 0x40 at code 4 stops the search, after
    // five queries.
    kinds = { { 0, 0x41 }, { 1, 0xC0 }, { 2, 0x80 }, { 3, 0xFF }, { 4, 0x40 } };
    FindAndWriteSensor(view, errors);
    EXPECT_EQ(sent(), queries(0, 4));
    EXPECT_EQ(view.message, "КЗ линии");
    EXPECT_EQ(view.oldAddress, "4");
}

TEST_F(SensorFindWrite, nothingFoundEndsAt131WithTheMessageEmpty)
{
    // When no reply names a kind, all 64 codes from queries(0, 63) go out. The old address is left
    // at the last one, 131, and the earlier write's text is cleared.
    answerAll(0, 63, 0x80);
    view.message = QStringLiteral("O.Key"); // an earlier write's
    FindAndWriteSensor(view, errors);
    EXPECT_EQ(sent(), queries(0, 63));
    EXPECT_EQ(view.oldAddress, "131");
    EXPECT_EQ(view.message, "");
}

TEST_F(SensorFindWrite, aClosedLinkSendsNothingAndEndsAt131)
{
    // With the link closed, each of the 64 steps still pauses and leaves one bus message, but no
    // frame goes out.
    answerAll(0, 63, 0x00);
    bus.link.setLinkOpen(false);
    FindAndWriteSensor(view, errors);

    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(bus.messages.size(), 64);
    EXPECT_EQ(view.pauses.size(), 64u);
    EXPECT_EQ(view.oldAddress, "131");
    EXPECT_EQ(view.message, "");
    EXPECT_EQ(view.loopActive, (std::vector<bool> { true, false }));
}

TEST_F(SensorFindWrite, aNewAddressNoLineHasIsRefusedBeforeTheFirstQuery)
{
    answerAll(0, 63, 0x00);
    // 32, 132, -1 and 99 lie off both lines. Each is refused with its message before the loop
    // starts, so the old address keeps its default of 0.
    for (const char* address : { "32", "132", "-1", "99" }) {
        view.newAddress = QString::fromLatin1(address);
        FindAndWriteSensor(view, errors);
        EXPECT_EQ(view.message, "Вне диап.") << address;
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(view.oldAddress, "0");
    EXPECT_TRUE(view.loopActive.empty());

    // Text that is no number shows the conversion error instead of the range message.
    view.newAddress = QStringLiteral("x");
    FindAndWriteSensor(view, errors);
    EXPECT_EQ(errors.shown, QStringList { conversionErrorText("x") });
    EXPECT_TRUE(sent().empty());
}

TEST_F(SensorFindWrite, theOldAddressFieldIsNotRead)
{
    // It is only ever written: a stray text there does not stop the search.
    kinds[2] = 0x00;
    view.oldAddress = QStringLiteral("abc");
    FindAndWriteSensor(view, errors);
    EXPECT_TRUE(errors.shown.isEmpty());
    // The field ends at 1, the view's default new address, as a successful write leaves it.
    EXPECT_EQ(view.oldAddress, "1");
}

TEST_F(SensorFindWrite, aSocketErrorEndsItAndClearsTheBusyMark)
{
    // The platform error is thrown at the query whose first data byte is 2, which is the query of
    // code 2.
    bus.controllers = [](const SentFrame& frame) -> std::optional<std::vector<std::uint8_t>> {
        if (frame.data.at(0) == 2)
            throw PlatformError(QStringLiteral("Сокет закрыт"));
        return std::vector<std::uint8_t> { 0x80 };
    };
    // The error propagates out of the function. Even so, the busy mark is cleared, and the field
    // shows code 2, which was set before its query.
    EXPECT_THROW(FindAndWriteSensor(view, errors), PlatformError);
    EXPECT_EQ(view.loopActive, (std::vector<bool> { true, false }));
    EXPECT_EQ(view.oldAddress, "2");
}

} // namespace
} // namespace busaddr::test
