/*
 * Moves a sensor to a new address on its controller and reports how sure the move is. MoveSensor
 * writes at a given address. FindAndMoveSensor queries codes in order and acts on the first that
 * answers with a kind, stops at a short circuit and refuses a move that would change lines. Both
 * use writeAndVerify, which sets `written` before the frame goes out, checks the acknowledgement,
 * then queries the new address to choose among Written, Unconfirmed and Failed. Link errors are
 * caught into `linkError`; the outcome then depends on whether a write was sent.
 */
#include "cli/sensor_move.h"

#include "cli/sensor_lines.h"
#include "link/error_sink.h"
#include "sensor/sensor_address.h"
#include "sensor/sensor_kind_names.h"
#include "sensor/sensor_steps.h"
#include "sensor/sensor_write.h"

namespace busaddr {

namespace {

// Only a reply below the short-circuit marker counts as a sensor answering with a kind; a missing
// reply does not.
bool answersWithKind(std::optional<std::uint8_t> reply) { return reply && *reply < SensorKindNames::kShortCircuit; }

// Writes, then queries the new address whenever the write may have been carried out.
void writeAndVerify(ExchangeContext& context, std::uint8_t controller, std::uint8_t code, SensorMoveResult& result)
{
    // `written` is set before the frame, so a link error thrown by the write itself still counts
    // as a possibly completed write.
    result.written = true;
    result.reply = SendSensorAddress(context, controller, code, LinePosition(result.to));
    // Any acknowledgement other than kWriteDone means the write was rejected, so no verification
    // query is sent.
    if (result.reply && *result.reply != kWriteDone) {
        result.outcome = SensorMoveOutcome::Failed;
        return;
    }
    result.verification = SendSensorQuery(context, controller, SensorCodeOf(result.to));
    const bool there = answersWithKind(result.verification);
    // Acknowledged and found is Written. Acknowledged but not found is Unconfirmed, and so is
    // unacknowledged but found. Neither is Failed.
    if (result.reply)
        result.outcome = there ? SensorMoveOutcome::Written : SensorMoveOutcome::Unconfirmed;
    else
        result.outcome = there ? SensorMoveOutcome::Unconfirmed : SensorMoveOutcome::Failed;
}

} // namespace

SensorMoveResult MoveSensor(ExchangeContext& context, std::uint8_t controller, int from, int to)
{
    SensorMoveResult result;
    result.from = from;
    result.to = to;
    try {
        writeAndVerify(context, controller, SensorCodeOf(from), result);
    } catch (const PlatformError& error) {
        result.linkError = error.reason();
        // Here every link error is Unconfirmed, because `written` is set before the first frame.
        result.outcome = SensorMoveOutcome::Unconfirmed;
    }
    return result;
}

SensorMoveResult FindAndMoveSensor(
    ExchangeContext& context, std::uint8_t controller, int to, const std::function<bool()>& stop)
{
    SensorMoveResult result;
    result.to = to;
    // NotFound stays only when every code was queried with no answer and no short circuit.
    result.outcome = SensorMoveOutcome::NotFound;
    try {
        for (int code = 0; code < kSensorCodeCount; ++code) {
            if (stop && stop()) {
                result.outcome = SensorMoveOutcome::Interrupted;
                return result;
            }
            const auto sensorCode = static_cast<std::uint8_t>(code);
            const auto kind = SendSensorQuery(context, controller, sensorCode);
            if (answersWithKind(kind)) {
                result.from = DisplayAddressOf(sensorCode);
                // The write carries only the place on the line.
                if (!OnSameLine(*result.from, to)) {
                    result.outcome = SensorMoveOutcome::Refused;
                    return result;
                }
                writeAndVerify(context, controller, sensorCode, result);
                return result;
            }
            // A short circuit at any code ends the search before later codes are queried, with
            // nothing written.
            if (kind == SensorKindNames::kShortCircuit) {
                result.shortAt = DisplayAddressOf(sensorCode);
                result.outcome = SensorMoveOutcome::ShortCircuit;
                return result;
            }
        }
    } catch (const PlatformError& error) {
        result.linkError = error.reason();
        // A link error during the search gives Failed; one during the write gives Unconfirmed.
        result.outcome = result.written ? SensorMoveOutcome::Unconfirmed : SensorMoveOutcome::Failed;
    }
    return result;
}

} // namespace busaddr
