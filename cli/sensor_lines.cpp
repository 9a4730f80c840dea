/*
 * Sends the sensor queries and turns their reply bytes into text. SurveyLines queries each sensor
 * code from 0 up to kSensorCodeCount, pairing each with its display address. It asks `stop` before
 * each query and ends at the first link error, keeping the readings already taken. QuerySensorAt
 * does the same for one address. Query replies are read as whole values, survey replies as flag
 * bits plus a kind in the low six bits. Both fall back to an "unknown kind" text with the byte in
 * hex.
 */
#include "cli/sensor_lines.h"

#include "bus/hex_field.h"
#include "cli/texts.h"
#include "link/error_sink.h"
#include "sensor/sensor_address.h"
#include "sensor/sensor_kind_names.h"
#include "sensor/sensor_steps.h"

namespace busaddr {

namespace {

// Kinds 0 through 14 have names; anything above is reported as unknown.
constexpr std::uint8_t kLastNamedKind = 14;

QString kindName(std::uint8_t kind) { return SensorKindNames::queryText(kind).trimmed(); }

QString unknownKind(std::uint8_t reply)
{
    return CliText::tr("unknown kind %1").arg(HexFieldText(reply));
}

} // namespace

SurveyResult SurveyLines(ExchangeContext& context, std::uint8_t controller, const std::function<bool()>& stop)
{
    SurveyResult result;
    try {
        for (int code = 0; code < kSensorCodeCount; ++code) {
            if (stop && stop()) {
                result.interrupted = true;
                break;
            }
            const auto sensorCode = static_cast<std::uint8_t>(code);
            result.readings.push_back(
                { DisplayAddressOf(sensorCode), sensorCode, SendSensorQuery(context, controller, sensorCode) });
        }
    } catch (const PlatformError& error) {
        // The error ends the loop; readings holds every query made before it.
        result.linkError = error.reason();
    }
    return result;
}

SensorReading QuerySensorAt(ExchangeContext& context, std::uint8_t controller, int address)
{
    const std::uint8_t code = SensorCodeOf(address);
    return { address, code, SendSensorQuery(context, controller, code) };
}

QString QueryKindText(std::optional<std::uint8_t> reply)
{
    if (!reply)
        return CliText::tr("no reply from the controller");
    if (*reply == SensorKindNames::kShortCircuit)
        return CliText::tr("short circuit on the line");
    if (*reply == SensorKindNames::kNoAnswer)
        return CliText::tr("no sensor answers");
    // A reply that is neither marker and above 14, such as 0x41, is an unknown kind.
    if (*reply <= kLastNamedKind)
        return kindName(*reply);
    return unknownKind(*reply);
}

QString SurveyKindText(std::optional<std::uint8_t> reply)
{
    if (!reply)
        return CliText::tr("no reply from the controller");
    // Short circuit is tested first, so a reply carrying both flags reads as a short circuit.
    if (*reply & SensorKindNames::kShortCircuit)
        return CliText::tr("short circuit on the line");
    if (*reply & SensorKindNames::kNoAnswer)
        return CliText::tr("no sensor answers");
    // The kind is the low six bits: 0x05 gives kind 5, and a reply whose low bits exceed 14 is
    // unknown.
    const std::uint8_t kind = *reply & 0x3F;
    if (kind <= kLastNamedKind)
        return kindName(kind);
    return unknownKind(kind);
}

} // namespace busaddr
