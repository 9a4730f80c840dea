/*
 * Checks WriteSensor, which sends the old address's code and the new address's position on its
 * line to the shown controller, then reports the reply in the message field. Before anything is
 * sent, both fields must be numbers, must differ, must lie on a line, must share a line, and the
 * controller must be in view. Only a reply of 0 copies the new text into the old field and, with
 * the plus-one box on, steps the new address. Every write that goes out is reported to the
 * window's journal with its outcome.
 */
#include "sensor/sensor_write.h"

#include "sensor_fixture.h"

namespace busaddr::test {
namespace {

using SensorWrite = SensorTest;
using ::testing::ElementsAre;

TEST_F(SensorWrite, sendsTheOldCodeAndThePositionOfTheNewAddress)
{
    // The position is the address within its line: 107 gives 07, 131 gives 1F and 100 gives 00.
    const struct {
        const char* oldAddress;
        const char* newAddress;
        const char* frame;
    } cases[] = {
        { "105", "107", "10 3D2507" }, { "3", "31", "10 3D031F" }, { "100", "131", "10 3D201F" },
        { "131", "100", "10 3D3F00" }, { "0", "5", "10 3D0005" },
    };
    for (const auto& c : cases) {
        bus.line.frames.clear();
        view.oldAddress = QString::fromLatin1(c.oldAddress);
        view.newAddress = QString::fromLatin1(c.newAddress);
        WriteSensor(view, errors);
        EXPECT_THAT(sent(), ElementsAre(c.frame)) << c.oldAddress << " -> " << c.newAddress;
    }
}

TEST_F(SensorWrite, successMovesTheNewAddressTextIntoTheOldField)
{
    view.oldAddress = QStringLiteral("3");
    view.newAddress = QStringLiteral("07");
    WriteSensor(view, errors);

    EXPECT_EQ(view.message, "O.Key");
    EXPECT_EQ(view.oldAddress, "07"); // copied as it stands
    EXPECT_EQ(view.newAddress, "07");
}

TEST_F(SensorWrite, equalNumbersSendNothing)
{
    // Fields are compared as numbers, so leading zeros or spaces still count as equal. 45 lies on
    // no line, so equality is checked before the range.
    for (const auto& [oldAddress, newAddress] : { std::pair { "5", "05" }, { "105", " 105" }, { "45", "45" } }) {
        view.oldAddress = QString::fromLatin1(oldAddress);
        view.newAddress = QString::fromLatin1(newAddress);
        WriteSensor(view, errors);
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(view.message, "before");
    EXPECT_TRUE(errors.shown.isEmpty());
}

TEST_F(SensorWrite, thePlusOneBoxStepsTheNewAddressByPlainAddition)
{
    view.increment = true;
    view.oldAddress = QStringLiteral("0");
    view.newAddress = QStringLiteral("5");
    // Each successful write adds one to the new address, and the old field is reset as for a fresh
    // sensor, giving positions 05, 06 and 07.
    for (int i = 0; i < 3; ++i) {
        WriteSensor(view, errors);
        view.oldAddress = QStringLiteral("0"); // the next sensor, fresh from the factory
    }
    EXPECT_EQ(view.newAddress, "8");
    EXPECT_THAT(sent(), ElementsAre("10 3D0005", "10 3D0006", "10 3D0007"));

    view.newAddress = QStringLiteral("31");
    WriteSensor(view, errors);
    EXPECT_EQ(view.oldAddress, "31");
    EXPECT_EQ(view.newAddress, "32"); // no jump to 100: the next write refuses it

    view.oldAddress = QStringLiteral("0");
    WriteSensor(view, errors);
    EXPECT_EQ(view.message, "Вне диап.");
    EXPECT_EQ(sent().size(), 4u);
}

TEST_F(SensorWrite, eachReplyHasItsTextAndOnlyZeroMovesTheAddresses)
{
    const struct {
        int reply;
        const char* message;
    } cases[] = {
        { 1, "Ош.АД" }, { 64, "КЗ линии" }, { 128, "Нет ответа" }, { 2, "" }, { 0x41, "" },
    };
    // The plus-one box is on, yet a nonzero reply still moves nothing. Replies 2 and 0x41 have no
    // text and clear the message.
    view.increment = true;
    for (const auto& c : cases) {
        view.message = QStringLiteral("before");
        view.oldAddress = QStringLiteral("3");
        view.newAddress = QStringLiteral("4");
        writeReply = static_cast<std::uint8_t>(c.reply);
        WriteSensor(view, errors);
        EXPECT_EQ(view.message, QString::fromUtf8(c.message)) << c.reply;
        EXPECT_EQ(view.oldAddress, "3");
        EXPECT_EQ(view.newAddress, "4");
    }
}

// What the window keeps in its change journal: each write that went out, with what it showed.
TEST_F(SensorWrite, eachWriteSent_isReportedWithItsOutcome)
{
    // An unknown reply clears the message, but the journal line still shows its byte. A controller
    // that never answers is journaled too.
    const struct {
        std::optional<std::uint8_t> reply;
        const char* outcome;
    } cases[] = {
        { 0, "O.Key" }, { 1, "Ош.АД" }, { 64, "КЗ линии" }, { 128, "Нет ответа" }, { 0x41, "ответ 41" },
        { std::nullopt, "Нет ответа контр." },
    };
    for (const auto& c : cases) {
        view.writes.clear();
        view.oldAddress = QStringLiteral("3");
        view.newAddress = QStringLiteral("4");
        writeReply = c.reply;
        WriteSensor(view, errors);
        EXPECT_THAT(view.writes, ElementsAre(std::string("16: 3 -> 4 ") + c.outcome));
    }
    // A write refused before sending leaves no journal line.
    view.writes.clear();
    view.newAddress = QStringLiteral("104"); // refused: the other line
    WriteSensor(view, errors);
    EXPECT_TRUE(view.writes.empty());
}

TEST_F(SensorWrite, aFailedExchangeLeavesNoEarlierOKeyBesideIt)
{
    // With no reply at all the message is cleared rather than left at the earlier O.Key, which
    // would read as a success.
    writeReply.reset();
    view.message = QStringLiteral("O.Key");
    view.oldAddress = QStringLiteral("3");
    view.newAddress = QStringLiteral("4");
    WriteSensor(view, errors);

    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(view.message, "");
    EXPECT_EQ(view.oldAddress, "3");
    EXPECT_FALSE(bus.messages.isEmpty());
}

TEST_F(SensorWrite, addressesNoLineHasAreRefusedUnsent)
{
    // A field on neither line is refused, the old one included, as 32, 150 and -1 show.
    const struct {
        const char* oldAddress;
        const char* newAddress;
    } cases[] = {
        { "3", "32" }, { "3", "132" }, { "3", "-1" }, { "3", "99" }, { "32", "3" }, { "150", "103" },
        { "-1", "0" },
    };
    for (const auto& c : cases) {
        view.message = QStringLiteral("before");
        view.oldAddress = QString::fromLatin1(c.oldAddress);
        view.newAddress = QString::fromLatin1(c.newAddress);
        WriteSensor(view, errors);
        EXPECT_EQ(view.message, "Вне диап.") << c.oldAddress << " -> " << c.newAddress;
        EXPECT_EQ(view.oldAddress, QString::fromLatin1(c.oldAddress));
    }
    EXPECT_TRUE(sent().empty());
}

TEST_F(SensorWrite, aSensorKeepsItsLine)
{
    // Only the position travels: 103 -> 9 would put the sensor at 109 while the field shows 9.
    const struct {
        const char* oldAddress;
        const char* newAddress;
    } cases[] = { { "103", "9" }, { "3", "103" }, { "105", "7" }, { "0", "131" }, { "131", "0" }, { "5", "105" } };
    // The plus-one box is on to show that a line mismatch steps nothing either. 0 to 131 crosses
    // lines even though both addresses are in range.
    view.increment = true;
    for (const auto& c : cases) {
        view.message = QStringLiteral("O.Key");
        view.oldAddress = QString::fromLatin1(c.oldAddress);
        view.newAddress = QString::fromLatin1(c.newAddress);
        WriteSensor(view, errors);
        EXPECT_EQ(view.message, "Др. линия") << c.oldAddress << " -> " << c.newAddress;
        EXPECT_EQ(view.oldAddress, QString::fromLatin1(c.oldAddress));
        EXPECT_EQ(view.newAddress, QString::fromLatin1(c.newAddress));
    }
    EXPECT_TRUE(sent().empty());
}

TEST_F(SensorWrite, onlyToTheControllerShownWithSensorLines)
{
    view.controllerInView = false;
    view.oldAddress = QStringLiteral("3");
    view.newAddress = QStringLiteral("4");
    WriteSensor(view, errors);
    EXPECT_EQ(view.message, "Нет АVSid");
    EXPECT_TRUE(sent().empty());

    view.message = QStringLiteral("before");
    // Equal numbers are checked before the controller-in-view test, so this write leaves even that
    // message untouched.
    view.newAddress = QStringLiteral("3");
    WriteSensor(view, errors);
    EXPECT_EQ(view.message, "before") << "equal numbers: nothing at all, as before";
}

TEST_F(SensorWrite, noNumberInEitherFieldShowsTheConversionErrorAndSendsNothing)
{
    // Each write shows one conversion error, with the old field checked first. With y and z only y
    // is reported, and an empty old field reports empty text.
    const struct {
        const char* oldAddress;
        const char* newAddress;
        const char* reported;
    } cases[] = { { "", "4", "" }, { "3", "4x", "4x" }, { "y", "z", "y" } };
    for (const auto& c : cases) {
        errors.shown.clear();
        view.oldAddress = QString::fromLatin1(c.oldAddress);
        view.newAddress = QString::fromLatin1(c.newAddress);
        WriteSensor(view, errors);
        EXPECT_EQ(errors.shown, QStringList { conversionErrorText(QString::fromLatin1(c.reported)) });
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(view.message, "before");
}

} // namespace
} // namespace busaddr::test
