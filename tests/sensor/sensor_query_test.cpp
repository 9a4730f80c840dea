/*
 * Checks that QuerySensor turns the old-address field into a sensor code, sends it as one query to
 * the shown controller and writes the named reply into the kind field. Addresses on neither line
 * are refused with a range message before anything is sent. Text that is not a number shows the
 * conversion error instead.
 */
#include "sensor/sensor_query.h"

#include "sensor_fixture.h"

namespace busaddr::test {
namespace {

using SensorQuery = SensorTest;
using ::testing::ElementsAre;

TEST_F(SensorQuery, sendsTheCodeOfTheOldAddressToTheControllerInMeAdrK)
{
    // Line one, 0 to 31, maps straight to codes 0 to 31, and line two, 100 to 131, maps to codes
    // 32 to 63. So 105 gives 5 + 32 = 37, sent as 25. Controller 3 goes out as 03 even though the
    // fixture never answers it.
    const struct {
        const char* controller;
        const char* address;
        const char* frame;
    } cases[] = {
        { "10", "105", "10 3E25" }, { "10", "100", "10 3E20" }, { "10", "31", "10 3E1F" },
        { "10", "0", "10 3E00" }, { "10", "131", "10 3E3F" }, { "3", " 7", "03 3E07" },
    };
    for (const auto& c : cases) {
        bus.line.frames.clear();
        view.controller = QString::fromLatin1(c.controller);
        view.oldAddress = QString::fromLatin1(c.address);
        QuerySensor(view, errors);
        EXPECT_THAT(sent(), ElementsAre(c.frame)) << c.address;
    }
}

TEST_F(SensorQuery, namesTheReplyByWholeValue)
{
    const struct {
        int reply;
        const char* text;
    } cases[] = {
        { 0x0B, " Rtm4" }, { 0x41, " ?" }, { 0x0F, " ?" }, { 0x40, "КЗ линии" }, { 0x80, "Нет ответа" },
    };
    view.oldAddress = QStringLiteral("105");
    for (const auto& c : cases) {
        kinds[0x25] = static_cast<std::uint8_t>(c.reply);
        QuerySensor(view, errors);
        EXPECT_EQ(view.kind, QString::fromUtf8(c.text)) << c.reply;
    }
}

TEST_F(SensorQuery, aFailedExchangeKeepsThePreviousResult)
{
    kinds[5] = 1;
    view.oldAddress = QStringLiteral("5");
    QuerySensor(view, errors);
    ASSERT_EQ(view.kind, " FIRE");

    // With no answer the exchange reports through the bus messages, the kind keeps FIRE, and the
    // second frame is still sent.
    kinds.clear(); // silence
    QuerySensor(view, errors);
    EXPECT_EQ(view.kind, " FIRE");
    EXPECT_EQ(sent().size(), 2u);
    EXPECT_FALSE(bus.messages.isEmpty());
}

TEST_F(SensorQuery, anAddressNoLineHasIsRefusedUnsent)
{
    for (const char* address : { "32", "99", "132", "-1", "255" }) {
        view.kind = QStringLiteral("before");
        view.oldAddress = QString::fromLatin1(address);
        QuerySensor(view, errors);
        EXPECT_EQ(view.kind, "Вне диап.") << address;
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(errors.shown.isEmpty());
}

TEST_F(SensorQuery, noNumberShowsTheConversionErrorAndSendsNothing)
{
    view.oldAddress = QStringLiteral("1o");
    QuerySensor(view, errors);
    EXPECT_EQ(errors.shown, QStringList { conversionErrorText("1o") });
    EXPECT_EQ(view.kind, "before");
    EXPECT_TRUE(sent().empty());
}

} // namespace
} // namespace busaddr::test
