// set-address: the window's F4 frame between a read that decides its form and a read that
// shows where the controller went.
#include "cli/arguments.h"
#include "bus/hex_field.h"
#include "cli/bus_access.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/controller_move.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/report.h"
#include "cli/texts.h"
#include "session/change_journal.h"

namespace busaddr {

namespace {

// Key for the JSON "outcome" field; an enum value outside the four cases gives an empty text.
QString outcomeKey(MoveOutcome outcome)
{
    switch (outcome) {
    case MoveOutcome::Moved: return QStringLiteral("moved");
    case MoveOutcome::NotMoved: return QStringLiteral("not-moved");
    case MoveOutcome::MovedAckLost: return QStringLiteral("moved-ack-lost");
    case MoveOutcome::CannotTell: return QStringLiteral("cannot-tell");
    }
    return {};
}

// None gives an empty text, but the document stores null for it itself, so this text is only seen
// for the refusals.
QString refusalKey(MoveRefusal refusal)
{
    switch (refusal) {
    case MoveRefusal::None: return {};
    case MoveRefusal::NoAnswer: return QStringLiteral("no-answer");
    case MoveRefusal::Occupied: return QStringLiteral("occupied");
    case MoveRefusal::Unknown: return QStringLiteral("unknown");
    case MoveRefusal::Interrupted: return QStringLiteral("interrupted");
    }
    return {};
}

// A value outside the enum falls through to kExitError rather than any of the move codes.
int exitCode(MoveOutcome outcome)
{
    switch (outcome) {
    case MoveOutcome::Moved: return kExitOk;
    case MoveOutcome::NotMoved: return kExitWriteFailed;
    case MoveOutcome::MovedAckLost: return kExitAckLost;
    case MoveOutcome::CannotTell: return kExitUnconfirmed;
    }
    return kExitError;
}

// What the verification found, in words: the outcome shown and written to the journal.
QString outcomeText(const MoveResult& result, const QString& from, const QString& to)
{
    switch (result.outcome) {
    case MoveOutcome::Moved:
        return CliText::tr("moved: the controller answers at %1 and no longer at %2").arg(to, from);
    case MoveOutcome::MovedAckLost:
        return CliText::tr("moved although the acknowledgement was lost: the controller answers at %1 and no longer "
                           "at %2").arg(to, from);
    case MoveOutcome::NotMoved:
        return CliText::tr("not moved: the controller still answers at %1, nothing at %2").arg(from, to);
    case MoveOutcome::CannotTell:
        break;
    }
    // Three cases: silence at the new address; the same controller as before the move (compared by
    // SameController on the before and after reads); or a different one, shown by type and its
    // program identifier as high byte then low byte.
    const QString atNew = !result.atNew ? CliText::tr("nothing answers at %1").arg(to)
        : SameController(*result.before, *result.atNew)
        ? CliText::tr("the controller answers at %1").arg(to)
        : CliText::tr("another controller (type %1, program %2) answers at %3")
              .arg(HexFieldText(result.atNew->type), HexFieldText(result.atNew->programHigh) + HexFieldText(result.atNew->programLow), to);
    // oldAnswers is a plain flag here, so the text says only that something answers, not which
    // controller.
    const QString atOld = result.oldAnswers ? CliText::tr("something still answers at %1").arg(from)
                                            : CliText::tr("nothing answers at %1").arg(from);
    return CliText::tr("cannot tell where the controller is: %1, %2").arg(atNew, atOld);
}

} // namespace

// Runs the move, builds the JSON record of every step, and reports it: before any write, a link
// error or a refusal ends the run with its own exit code; otherwise the outcome is journalled and
// mapped to an exit code.
int RunSetAddress(const Invocation& invocation, BusAccess& link, Console& console)
{
    const QString from = HexFieldText(invocation.controller);
    const QString to = HexFieldText(invocation.to);
    MoveResult result;
    {
        ExchangeContext context = link.context();
        result = MoveController(context, invocation.controller, invocation.to, invocation.force,
            [] { return InterruptRequested(); });
    }

    // The document is built whatever happened: fields with no value become null, and old_answers
    // is null unless the write went out.
    QJsonObject document { { QStringLiteral("command"), invocation.commandName },
        { QStringLiteral("from"), from }, { QStringLiteral("to"), to }, { QStringLiteral("force"), invocation.force },
        { QStringLiteral("controller"),
            result.before ? QJsonValue(ControllerJson(invocation.controller, result.before)) : QJsonValue() },
        { QStringLiteral("occupied"), result.occupied ? QJsonValue(*result.occupied) : QJsonValue() },
        { QStringLiteral("refused"), result.refusal == MoveRefusal::None ? QJsonValue() : refusalKey(result.refusal) },
        { QStringLiteral("written"), result.written }, { QStringLiteral("acknowledged"), result.acknowledged },
        { QStringLiteral("at_new"), result.atNew ? QJsonValue(ControllerJson(invocation.to, result.atNew)) : QJsonValue() },
        { QStringLiteral("old_answers"), result.written ? QJsonValue(result.oldAnswers) : QJsonValue() },
        { QStringLiteral("outcome"), outcomeKey(result.outcome) } };

    // A link error takes precedence over the refusal reason when nothing was written, and exits
    // with kExitLink.
    if (!result.written) {
        if (!result.linkError.isEmpty())
            return Fail(console, invocation, document, kExitLink, LinkLostText(result.linkError));
        switch (result.refusal) {
        case MoveRefusal::NoAnswer:
            return Fail(console, invocation, document, kExitNoAnswer,
                CliText::tr("%1; nothing was written").arg(link.failure(invocation.controller)));
        case MoveRefusal::Occupied:
            return Fail(console, invocation, document, kExitWriteFailed,
                CliText::tr("not moved: something already answers at %1 (two controllers on one address can only "
                            "be parted on site); --force writes anyway").arg(to));
        case MoveRefusal::Unknown:
            return Fail(console, invocation, document, kExitLink,
                CliText::tr("cannot tell whether %1 is free (%2); nothing was written").arg(to, link.failure(invocation.to)));
        case MoveRefusal::Interrupted:
            return Fail(console, invocation, document, kExitInterrupted, CliText::tr("interrupted; nothing was written"));
        // Nothing written and no refusal falls through to the outcome report below, so it is
        // journalled like a write.
        case MoveRefusal::None:
            break;
        }
    }

    const QString text = outcomeText(result, from, to);
    // Every run that reaches here is journalled, a not-moved or cannot-tell outcome included.
    RecordChange(console, invocation, kControllerAddress, from, to, text);
    int code = exitCode(result.outcome);
    // A link lost after the write overrides even a Moved outcome: the error is printed and the
    // exit code becomes kExitUnconfirmed.
    if (!result.linkError.isEmpty()) {
        PrintError(console, LinkLostText(result.linkError));
        code = kExitUnconfirmed;
    }
    // The error object is added only for a non-zero exit code, with the outcome text as its
    // message.
    if (code != kExitOk)
        document.insert(QStringLiteral("error"), ErrorJson(code, text));
    if (invocation.json)
        PrintJson(console, document);
    else
        console.out(text + QLatin1Char('\n'));
    return code;
}

} // namespace busaddr
