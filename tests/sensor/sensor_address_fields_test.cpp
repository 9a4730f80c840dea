/*
 * Checks the handlers behind the sensor panel's two address spin buttons and the old address
 * field's key release, driving them on a RecordingSensorView. Spinning follows the two lines and
 * wraps at their ends. Text that is no number shows the conversion error and leaves the field as
 * it was. Typing caps the old address, and none of these handlers sends a frame.
 */
#include "sensor/sensor_address_fields.h"

#include "sensor_fixture.h"

namespace busaddr::test {
namespace {

using SensorAddressFields = SensorTest;

TEST_F(SensorAddressFields, bothSpinButtonsStepTheirOwnFieldWithTheWraps)
{
    // From 31 a step up jumps to the second line's 100, and from 131 back to 0. " 7 " shows that
    // surrounding spaces are accepted. "-3" shows that numbers off both lines just step by one.
    const struct {
        const char* from;
        SpinStep step;
        const char* to;
    } cases[] = {
        { "31", SpinStep::Up, "100" }, { "131", SpinStep::Up, "0" }, { " 7 ", SpinStep::Up, "8" },
        { "0", SpinStep::Down, "131" }, { "100", SpinStep::Down, "31" }, { "-3", SpinStep::Down, "-4" },
    };
    for (const auto& c : cases) {
        view.oldAddress = QStringLiteral("50");
        view.newAddress = QString::fromLatin1(c.from);
        StepNewAddress(view, errors, c.step);
        EXPECT_EQ(view.newAddress, QString::fromLatin1(c.to)) << c.from;
        EXPECT_EQ(view.oldAddress, "50");

        view.oldAddress = QString::fromLatin1(c.from);
        StepOldAddress(view, errors, c.step);
        EXPECT_EQ(view.oldAddress, QString::fromLatin1(c.to)) << c.from;
    }
    EXPECT_TRUE(errors.shown.isEmpty());
    EXPECT_TRUE(sent().empty());
}

TEST_F(SensorAddressFields, spinOnNoNumberShowsTheConversionErrorAndLeavesTheField)
{
    // The empty text and "1.5" count as no number, just as letters do.
    for (const char* text : { "", "1a", "x", "1.5" }) {
        errors.shown.clear();
        view.oldAddress = QString::fromLatin1(text);
        StepOldAddress(view, errors, SpinStep::Up);
        EXPECT_EQ(view.oldAddress, QString::fromLatin1(text));
        EXPECT_EQ(errors.shown, QStringList { conversionErrorText(QString::fromLatin1(text)) }) << text;
    }
}

TEST_F(SensorAddressFields, typingInTheOldAddressEndsOnLineOne)
{
    // The field after each key release as the technician types.
    const struct {
        std::vector<const char*> typed;
        const char* shown;
    } cases[] = {
        { { "4", "45" }, "31" },
        { { "1", "10", "105" }, "31" },
        { { "3", "31" }, "31" },
        { { "2", "27" }, "27" },
        { { "-", "-2" }, "-2" },
    };
    // 45 and 105 both end at 31, so typing alone never reaches the second line, while 27 and the
    // negative -2 stay as typed.
    for (const auto& c : cases) {
        for (const char* text : c.typed) {
            view.oldAddress = QString::fromLatin1(text);
            LimitOldAddressAfterKey(view, errors);
        }
        EXPECT_EQ(view.oldAddress, QString::fromLatin1(c.shown)) << c.typed.back();
    }
    // "-" alone is no number: the key release says so.
    EXPECT_EQ(errors.shown, QStringList { conversionErrorText("-") });
}

} // namespace
} // namespace busaddr::test
