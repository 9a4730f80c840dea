/*
 * Moves a controller to a new bus address and judges from fresh reads whether it moved.
 * MoveController reads the identity at the old address, probes the new one unless forced, asks the
 * stop hook, writes, then reads the identity at the new address and probes the old. JudgeMove
 * turns the acknowledgement and those two observations into an outcome, with SameController
 * deciding whether the device at the new address is the one that left.
 */
#include "cli/controller_move.h"

#include "controller/controller_steps.h"
#include "link/error_sink.h"

namespace busaddr {

bool SameController(const Identity& before, const Identity& after)
{
    // The type and both halves of the program identifier must match; nothing else in Identity is
    // compared.
    return before.type == after.type && before.programHigh == after.programHigh
        && before.programLow == after.programLow;
}

MoveOutcome JudgeMove(bool acknowledged, bool sameAtNew, bool oldAnswers)
{
    // Only two clear pictures decide: the same identity at NEW with ADDR silent is a move, and
    // ADDR still answering without a match at NEW is no move; both answering, or both silent,
    // gives CannotTell.
    if (sameAtNew && !oldAnswers)
        return acknowledged ? MoveOutcome::Moved : MoveOutcome::MovedAckLost;
    if (!sameAtNew && oldAnswers)
        return MoveOutcome::NotMoved;
    return MoveOutcome::CannotTell;
}

MoveResult MoveController(
    ExchangeContext& context, std::uint8_t from, std::uint8_t to, bool force, const std::function<bool()>& stop)
{
    MoveResult result;
    try {
        result.before = ReadIdentity(context, from);
        if (!result.before) {
            result.refusal = MoveRefusal::NoAnswer;
            return result;
        }
        // Two controllers on one address answer on top of each other: only a visit on site
        // separates them again.
        if (!force) {
            switch (ProbeAddressUse(context, to)) {
            case AddressUse::Free:
                result.occupied = false;
                break;
            case AddressUse::Taken:
                result.occupied = true;
                result.refusal = MoveRefusal::Occupied;
                return result;
            case AddressUse::Unknown:
                result.refusal = MoveRefusal::Unknown;
                return result;
            }
        }
        if (stop && stop()) {
            result.refusal = MoveRefusal::Interrupted;
            return result;
        }
        // Set before the write goes out, so a link failure from here on yields CannotTell rather
        // than NotMoved.
        result.written = true;
        result.acknowledged = WriteControllerAddress(context, from, to, result.before->type);
        result.atNew = ReadIdentity(context, to);
        result.oldAnswers = ProbeController(context, from);
        result.outcome = JudgeMove(
            result.acknowledged, result.atNew && SameController(*result.before, *result.atNew), result.oldAnswers);
    } catch (const PlatformError& error) {
        result.linkError = error.reason();
        result.outcome = result.written ? MoveOutcome::CannotTell : MoveOutcome::NotMoved;
    }
    return result;
}

} // namespace busaddr
