// survey, sensor, sensor-set and sensor-find-set. Each first reads the controller's identity,
// as the window's sensor panel needs one below type 64.
#include "cli/arguments.h"
#include "bus/hex_field.h"
#include "cli/bus_access.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "cli/sensor_lines.h"
#include "cli/sensor_move.h"
#include "cli/table.h"
#include "cli/texts.h"
#include "controller/controller_steps.h"
#include "link/error_sink.h"
#include "sensor/sensor_address.h"
#include "sensor/sensor_kind_names.h"
#include "session/change_journal.h"

#include <QJsonArray>

#include <algorithm>

namespace busaddr {

namespace {

// An unset byte, meaning the exchange failed, becomes JSON null rather than a hex string.
QJsonValue byteJson(std::optional<std::uint8_t> byte) { return byte ? QJsonValue(HexFieldText(*byte)) : QJsonValue(); }

// A survey reply and a single query's reply read the same byte differently (flag bits versus a
// whole value), so `survey` picks which text describes the kind. "cell" and "reply" are null when
// no reply came.
QJsonObject readingJson(const SensorReading& reading, bool survey)
{
    return { { QStringLiteral("address"), reading.address }, { QStringLiteral("line"), LineOf(reading.address) },
        { QStringLiteral("sensor_code"), reading.code }, { QStringLiteral("reply"), byteJson(reading.reply) },
        { QStringLiteral("cell"), reading.reply ? QJsonValue(SensorKindNames::surveyCell(*reading.reply)) : QJsonValue() },
        { QStringLiteral("kind"), survey ? SurveyKindText(reading.reply) : QueryKindText(reading.reply) } };
}

// The identity the sensor commands need: a controller with sensor lines at the address.
// Returns the exit status when there is none.
std::optional<int> readSensorController(
    const Invocation& invocation, BusAccess& link, Console& console, QJsonObject& document)
{
    const std::uint8_t address = invocation.controller;
    std::optional<Identity> identity;
    // A link error while reading the identity ends the command with kExitLink before the document
    // gets a controller member.
    try {
        ExchangeContext context = link.context();
        identity = ReadIdentity(context, address);
    } catch (const PlatformError& error) {
        return Fail(console, invocation, document, kExitLink, LinkLostText(error.reason()));
    }
    // The controller member is inserted before the checks, so both failure documents below carry
    // it. It is null when the identity read got no answer.
    document.insert(QStringLiteral("controller"), identity ? QJsonValue(ControllerJson(address, identity)) : QJsonValue());
    // link.failure supplies the reason the address did not answer.
    if (!identity)
        return Fail(console, invocation, document, kExitNoAnswer, link.failure(address));
    // A controller that answered but whose type has no sensor lines ends with kExitError, so no
    // sensor frame is sent to it.
    if (!HasSensorLines(identity->type))
        return Fail(console, invocation, document, kExitError,
            CliText::tr("controller %1 is of type %2, which has no sensor lines (only types below 40 hex have)")
                .arg(HexFieldText(address), HexFieldText(identity->type)));
    // No value means the caller goes on; the document now holds the controller.
    return std::nullopt;
}

// The stable key for the JSON "outcome", independent of the translated text. The empty string
// after the switch is reached only by a value outside the enumeration.
QString sensorOutcomeKey(SensorMoveOutcome outcome)
{
    switch (outcome) {
    case SensorMoveOutcome::Written: return QStringLiteral("written");
    case SensorMoveOutcome::Unconfirmed: return QStringLiteral("unconfirmed");
    case SensorMoveOutcome::Failed: return QStringLiteral("failed");
    case SensorMoveOutcome::Refused: return QStringLiteral("refused");
    case SensorMoveOutcome::NotFound: return QStringLiteral("not-found");
    case SensorMoveOutcome::ShortCircuit: return QStringLiteral("short-circuit");
    case SensorMoveOutcome::Interrupted: return QStringLiteral("interrupted");
    }
    return {};
}

// Failed, Refused and ShortCircuit share kExitWriteFailed, so a script tells them apart by the
// "outcome" key. NotFound uses kExitNoAnswer like an unanswered query.
int sensorExitCode(SensorMoveOutcome outcome)
{
    switch (outcome) {
    case SensorMoveOutcome::Written: return kExitOk;
    case SensorMoveOutcome::Unconfirmed: return kExitUnconfirmed;
    case SensorMoveOutcome::Failed:
    case SensorMoveOutcome::Refused:
    case SensorMoveOutcome::ShortCircuit: return kExitWriteFailed;
    case SensorMoveOutcome::NotFound: return kExitNoAnswer;
    case SensorMoveOutcome::Interrupted: return kExitInterrupted;
    }
    return kExitError;
}

// Reads the write's acknowledgement byte: 0 is success and 1 a sensor-reported error. The two
// SensorKindNames markers mean a line fault or an empty address, and any other byte is shown in
// hex.
QString writeReplyText(std::optional<std::uint8_t> reply)
{
    if (!reply)
        return CliText::tr("no acknowledgement");
    switch (*reply) {
    case 0: return CliText::tr("written");
    case 1: return CliText::tr("the sensor reported an error");
    case SensorKindNames::kShortCircuit: return CliText::tr("short circuit on the line");
    case SensorKindNames::kNoAnswer: return CliText::tr("no sensor answers there");
    default: return CliText::tr("reply %1").arg(HexFieldText(*reply));
    }
}

// One sentence serves the console, the JSON error message and the journal's outcome. `from` shows
// "?" when no sensor was found.
QString sensorOutcomeText(const SensorMoveResult& result)
{
    const QString from = result.from ? QString::number(*result.from) : QStringLiteral("?");
    const QString to = QString::number(result.to);
    switch (result.outcome) {
    case SensorMoveOutcome::Written:
        return CliText::tr("written: the sensor at %1 now answers at %2 (%3)").arg(from, to, QueryKindText(result.verification));
    case SensorMoveOutcome::Unconfirmed:
        return CliText::tr("cannot confirm the move of the sensor at %1 to %2: %3; the query of %2: %4")
            .arg(from, to, writeReplyText(result.reply), QueryKindText(result.verification));
    case SensorMoveOutcome::Failed:
        // The query clause is added only when a verification query was sent. A write rejected by
        // its acknowledgement stops before querying, so verification stays unset.
        return CliText::tr("not written: the sensor at %1 was not moved to %2: %3%4")
            .arg(from, to, writeReplyText(result.reply),
                result.verification ? CliText::tr("; the query of %1: %2").arg(to, QueryKindText(result.verification))
                                    : QString());
    case SensorMoveOutcome::Refused:
        // Refused is set only after a sensor was found, so `from` holds a value here.
        return CliText::tr("not written: the first sensor found, at %1, is on line %2, NEW %3 on line %4: a sensor "
                           "keeps its line").arg(from).arg(LineOf(*result.from)).arg(to).arg(LineOf(result.to));
    case SensorMoveOutcome::NotFound:
        return CliText::tr("no sensor answers on either line; nothing was written");
    case SensorMoveOutcome::ShortCircuit:
        // ShortCircuit is set only together with shortAt, so shortAt holds a value here.
        return CliText::tr("short circuit on line %1 (reported at %2); nothing was written")
            .arg(LineOf(*result.shortAt))
            .arg(*result.shortAt);
    case SensorMoveOutcome::Interrupted:
        return CliText::tr("interrupted; nothing was written");
    }
    return {};
}

} // namespace

int RunSurvey(const Invocation& invocation, BusAccess& link, Console& console)
{
    // "command" is in the document from the start, because Finish does not add it.
    QJsonObject document { { QStringLiteral("command"), invocation.commandName } };
    if (const auto failed = readSensorController(invocation, link, console, document))
        return *failed;

    SurveyResult result;
    {
        // The block destroys the Progress before anything is printed, so the progress line is
        // erased first.
        Progress progress(console);
        ExchangeContext context = link.context();
        int queried = 0;
        // The callback runs before each query: the first call shows "1 of 64". Its return value is
        // the interrupt flag, and true stops the survey.
        result = SurveyLines(context, invocation.controller, [&] {
            progress.show(CliText::tr("querying sensor %1 of 64").arg(++queried));
            return InterruptRequested();
        });
    }
    QJsonArray sensors;
    Table table({ CliText::tr("SENSOR"), CliText::tr("LINE"), CliText::tr("CODE"), CliText::tr("KIND") });
    // Rows come from whatever readings were gathered, so an interrupted or broken survey still
    // reports its partial rows.
    for (const SensorReading& reading : result.readings) {
        sensors.append(readingJson(reading, true));
        table.add({ QString::number(reading.address), QString::number(LineOf(reading.address)),
            reading.reply ? SensorKindNames::surveyCell(*reading.reply) : QString(), SurveyKindText(reading.reply) });
    }
    document.insert(QStringLiteral("sensors"), sensors);
    document.insert(QStringLiteral("interrupted"), result.interrupted);

    // Counts only exchanges with no reply at all; a "no sensor answers" reply is an answer.
    const auto unanswered = std::count_if(result.readings.begin(), result.readings.end(),
        [](const SensorReading& reading) { return !reading.reply; });
    int code = kExitOk;
    QString message;
    // Only one code is reported: a link error beats an interruption, which beats unanswered
    // queries.
    if (!result.linkError.isEmpty()) {
        code = kExitLink;
        message = LinkLostText(result.linkError);
    } else if (result.interrupted) {
        code = kExitInterrupted;
        // The size counts queries sent before the stop. A stop asked before the 21st query gives
        // 20.
        message = CliText::tr("interrupted after %1 of 64 sensor addresses").arg(result.readings.size());
    } else if (unanswered > 0) {
        // A gap in the survey is no empty place on the line.
        code = kExitNoAnswer;
        message = CliText::tr("controller %1 did not answer %2 of the 64 queries")
                      .arg(HexFieldText(invocation.controller))
                      .arg(unanswered);
    }
    return Finish(console, invocation, document, code, message, table.text());
}

int RunSensor(const Invocation& invocation, BusAccess& link, Console& console)
{
    QJsonObject document { { QStringLiteral("command"), invocation.commandName } };
    if (const auto failed = readSensorController(invocation, link, console, document))
        return *failed;
    SensorReading reading;
    try {
        ExchangeContext context = link.context();
        // QuerySensorAt turns the display address into the wire code.
        reading = QuerySensorAt(context, invocation.controller, invocation.sensor);
    } catch (const PlatformError& error) {
        return Fail(console, invocation, document, kExitLink, LinkLostText(error.reason()));
    }
    document.insert(QStringLiteral("sensor"), readingJson(reading, false));
    // No reply from the controller ends as kExitNoAnswer, with the reading still in the document.
    if (!reading.reply)
        return Fail(console, invocation, document, kExitNoAnswer, link.failure(invocation.controller));
    // The controller answered for its line: nobody sits at this address.
    const bool nobody = *reading.reply == SensorKindNames::kNoAnswer;
    const QString message = CliText::tr("no sensor answers at %1").arg(invocation.sensor);
    // An empty address still prints the reading as a normal result, then the error on standard
    // error, and exits with kExitNoAnswer.
    if (nobody)
        document.insert(QStringLiteral("error"), ErrorJson(kExitNoAnswer, message));
    if (invocation.json) {
        PrintJson(console, document);
    } else {
        Table table({ CliText::tr("SENSOR"), CliText::tr("LINE"), CliText::tr("REPLY"), CliText::tr("KIND") });
        // The table shows the raw reply in hex next to its whole-value meaning.
        table.add({ QString::number(reading.address), QString::number(LineOf(reading.address)), HexFieldText(*reading.reply),
            QueryKindText(reading.reply) });
        console.out(table.text());
    }
    if (!nobody)
        return kExitOk;
    PrintError(console, message);
    return kExitNoAnswer;
}

int RunSensorSet(const Invocation& invocation, BusAccess& link, Console& console)
{
    // sensor-find-set looks for the first sensor answering on either line instead of using the
    // given sensor address.
    const bool find = invocation.command == Command::SensorFindSet;
    QJsonObject document { { QStringLiteral("command"), invocation.commandName } };
    if (const auto failed = readSensorController(invocation, link, console, document))
        return *failed;

    SensorMoveResult result;
    {
        // MoveSensor takes no callback, so in that mode the Progress never draws. Closing the
        // block erases any progress line before output.
        Progress progress(console);
        ExchangeContext context = link.context();
        int queried = 0;
        result = find ? FindAndMoveSensor(context, invocation.controller, invocation.newSensor,
                            [&] {
                                progress.show(CliText::tr("looking for a sensor, %1 of 64").arg(++queried));
                                return InterruptRequested();
                            })
                      : MoveSensor(context, invocation.controller, invocation.sensor, invocation.newSensor);
    }
    const QString text = sensorOutcomeText(result);
    // The journal entry is written whenever a write frame went out, even one that failed or went
    // unconfirmed; the text says which. `from` is always set when `written` is true.
    if (result.written)
        RecordChange(console, invocation, kSensorAddress, QString::number(*result.from), QString::number(result.to), text);

    // `from` is null when no sensor was found.
    document.insert(QStringLiteral("from"), result.from ? QJsonValue(*result.from) : QJsonValue());
    document.insert(QStringLiteral("to"), result.to);
    document.insert(QStringLiteral("written"), result.written);
    document.insert(QStringLiteral("reply"), byteJson(result.reply));
    document.insert(QStringLiteral("verification"), byteJson(result.verification));
    document.insert(QStringLiteral("outcome"), sensorOutcomeKey(result.outcome));

    int code = sensorExitCode(result.outcome);
    // After a lost link, a write that had gone out has an unknown effect, so the code is
    // kExitUnconfirmed; otherwise it is kExitLink. The link message prints right away.
    if (!result.linkError.isEmpty()) {
        PrintError(console, LinkLostText(result.linkError));
        code = result.written ? kExitUnconfirmed : kExitLink;
    }
    if (code != kExitOk)
        document.insert(QStringLiteral("error"), ErrorJson(code, text));
    // After a write, the text goes to standard output even when the write failed or is
    // unconfirmed, and it is not repeated on standard error. Without a write, the text goes only
    // to standard error as the error.
    if (invocation.json)
        PrintJson(console, document);
    else if (result.written)
        console.out(text + QLatin1Char('\n'));
    if (code != kExitOk && !result.written)
        PrintError(console, text);
    return code;
}

} // namespace busaddr
