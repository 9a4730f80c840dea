/*
 * Checks the two ways a sensor's reply byte becomes text: the full name shown after a single
 * query, and the two-letter cell of a survey grid. A query names only exact values, while a survey
 * cell tests the 0x40 bit, then the 0x80 bit, then the kind.
 */
#include "sensor/sensor_kind_names.h"

#include "sensor_fixture.h"

namespace busaddr {
namespace {

TEST(SensorKindNames, queryMatchesWholeValues)
{
    const struct {
        int reply;
        const char* text;
    } cases[] = {
        { 0, " KVx/KWx" }, { 1, " FIRE" }, { 2, " DTR" }, { 3, " TMP" }, { 4, " ADC" },
        { 5, " DAC" }, { 6, " PRS" }, { 7, " HMD" }, { 8, " APS" }, { 9, " DIF" },
        { 10, " DIM" }, { 11, " Rtm4" }, { 12, " SoP" }, { 13, " FireD" }, { 14, " Wkn3" },
        { 64, "КЗ линии" }, { 128, "Нет ответа" },
        { 15, " ?" }, { 63, " ?" }, { 0x41, " ?" }, { 0x4B, " ?" }, { 127, " ?" },
        { 0x81, " ?" }, { 0xC0, " ?" }, { 255, " ?" },
    };
    // 0x41 and 0xC0 carry bits the survey reads, yet here they get the unknown text, because only
    // whole values have names.
    for (const auto& c : cases)
        EXPECT_EQ(SensorKindNames::queryText(static_cast<std::uint8_t>(c.reply)), QString::fromUtf8(c.text))
            << c.reply;
}

// 0x4B and 0xC0 show the 0x40 bit wins over both the kind and the 0x80 bit.
TEST(SensorKindNames, surveyTestsShortThenSilenceThenKind)
{
    const struct {
        int reply;
        const char* cell;
    } cases[] = {
        { 0, "Kx" }, { 1, "Fi" }, { 2, "Dt" }, { 3, "Tm" }, { 4, "Ad" }, { 5, "Da" },
        { 6, "Pr" }, { 7, "Hm" }, { 8, "Ap" }, { 9, "Df" }, { 10, "Dm" }, { 11, "Rt" },
        { 12, "Sp" }, { 13, "Fd" }, { 14, "Wk" },
        { 0x0F, "?" }, { 0x3F, "?" },
        { 0x40, "z" }, { 0x4B, "z" }, { 0xC0, "z" }, { 0xFF, "z" },
        { 0x80, "-" }, { 0x8B, "-" }, { 0xBF, "-" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SensorKindNames::surveyCell(static_cast<std::uint8_t>(c.reply)), QString::fromUtf8(c.cell))
            << c.reply;
}

} // namespace
} // namespace busaddr
