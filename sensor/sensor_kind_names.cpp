/*
 * Turns a sensor's kind/status byte into display text using a table of fifteen kinds indexed by
 * kind code. Each kind has a long query name and a two-letter survey-cell name. queryText matches
 * the whole byte, while surveyCell tests the status bits before masking down to the kind.
 */
#include "sensor/sensor_kind_names.h"

#include <array>

namespace busaddr {

namespace {

struct KindName {
    const char* query;
    const char* survey;
};

// Indexed by kind code.
constexpr std::array<KindName, 15> kKinds { {
    { " KVx/KWx", "Kx" },
    { " FIRE", "Fi" },
    { " DTR", "Dt" },
    { " TMP", "Tm" },
    { " ADC", "Ad" },
    { " DAC", "Da" },
    { " PRS", "Pr" },
    { " HMD", "Hm" },
    { " APS", "Ap" },
    { " DIF", "Df" },
    { " DIM", "Dm" },
    { " Rtm4", "Rt" },
    { " SoP", "Sp" },
    { " FireD", "Fd" },
    { " Wkn3", "Wk" },
} };

} // namespace

QString SensorKindNames::queryText(std::uint8_t reply)
{
    if (reply < kKinds.size())
        return QString::fromLatin1(kKinds[reply].query);
    if (reply == kShortCircuit)
        return QStringLiteral("КЗ линии");
    if (reply == kNoAnswer)
        return QStringLiteral("Нет ответа");
    return QStringLiteral(" ?");
}

QString SensorKindNames::surveyCell(std::uint8_t reply)
{
    // For example, 0xC0 and 0x41 both show "z", because bit 6 is tested before anything else.
    if (reply & kShortCircuit)
        return QStringLiteral("z");
    if (reply & kNoAnswer)
        return QStringLiteral("-");
    // 0x03 masks to 3 and gives "Tm". 0x20 masks to 32, past the table, and gives "?".
    const std::uint8_t kind = reply & 0x3F;
    if (kind < kKinds.size())
        return QString::fromLatin1(kKinds[kind].survey);
    return QStringLiteral("?");
}

} // namespace busaddr
