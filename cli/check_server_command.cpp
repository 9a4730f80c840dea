// check-port rfc2217://HOST:PORT: what a device server shows of its fitness for the bus,
// without a byte on the bus.
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/report.h"
#include "cli/texts.h"
#include "link/server_check.h"

#include <QJsonArray>

namespace busaddr {

namespace {

// An unset step becomes JSON null, so a script can tell a step never tried from one the server
// refused.
QJsonValue optionalJson(const std::optional<bool>& value) { return value ? QJsonValue(*value) : QJsonValue(); }

// The report's lines: "ok", "PROBLEM" or "note", and a sentence.
std::vector<std::pair<QString, QString>> findings(const ServerCheck& check)
{
    std::vector<std::pair<QString, QString>> lines;
    const QString ok = CliText::tr("ok");
    const QString problem = CliText::tr("PROBLEM");
    const QString note = CliText::tr("note");
    // host:port for the "answers" line; a host box on port 4001 gives "box:4001".
    const QString where = QStringLiteral("%1:%2").arg(check.server.host).arg(check.server.port);
    // An unreachable server yields a single PROBLEM line with the failure reason and none of the
    // steps.
    if (!check.reachable) {
        lines.emplace_back(problem, ServerFailureReason(check.failure));
        return lines;
    }
    lines.emplace_back(ok, CliText::tr("the device server at %1 answers").arg(where));
    // Each step, until the first that failed; its failure says what the server did instead.
    const auto step = [&](const std::optional<bool>& passed, const QString& text) {
        // An unset step adds no line at all, so only the first step that failed reports the
        // server's failure; the chain below stops at the first step not passed, whether false or
        // unset.
        if (passed == true)
            lines.emplace_back(ok, text);
        else if (passed == false)
            lines.emplace_back(problem, ServerFailureReason(check.failure));
        return passed == true;
    };
    // Mark parity is set twice: with the line's set-up, and again after space.
    const bool markAtSetUp = check.markParity == true || check.spaceParity.has_value();
    if (!step(check.portControl, CliText::tr("it takes the COM-PORT-OPTION (RFC 2217) and binary mode"))
        || !step(check.lineSettings, CliText::tr("it acknowledges 9600 baud, 8 data bits, 1 stop bit"))
        || !step(markAtSetUp ? std::optional<bool>(true) : check.markParity, CliText::tr("it acknowledges mark parity"))
        || !step(check.spaceParity, CliText::tr("it acknowledges space parity"))
        || !step(check.markParity, CliText::tr("it switches back to mark parity")))
        return lines;
    // The round trip's count divided by 1000, shown with one decimal: a count of 12345 prints 12.3
    // ms.
    lines.emplace_back(note, CliText::tr("round trip %1 ms: each wait for a reply grows by about that much")
                                 .arg(QString::number(check.roundTrip.count() / 1000.0, 'f', 1)));
    lines.emplace_back(note, CliText::tr("whether the ninth bit leaves the box's adapter cannot be seen from here "
                                         "(check-port on the box checks its serial port)"));
    return lines;
}

} // namespace

int RunCheckServer(const Invocation& invocation, Console& console)
{
    QString problem;
    const auto server = parseServerAddress(invocation.portName, &problem);
    // A malformed address ends the command with kExitUsage before anything is sent.
    if (!server)
        return Fail(console, invocation, {}, kExitUsage, problem);
    const ServerCheck check = CheckServer(*server);
    // Unreachable gives kExitLink, fit gives kExitOk, a server that answers but fails a step gives
    // kExitError.
    const int code = !check.reachable ? kExitLink : check.fit() ? kExitOk : kExitError;
    const auto lines = findings(check);
    const QString verdict = check.fit() ? CliText::tr("%1 can carry the bus.").arg(server->text())
                                        : CliText::tr("%1 cannot carry the bus as it is.").arg(server->text());

    if (invocation.json) {
        QJsonArray findingsJson;
        for (const auto& [mark, text] : lines)
            findingsJson.append(text);
        // round_trip_ms is filled only when the check is fit and is null otherwise.
        QJsonObject document { { QStringLiteral("command"), invocation.commandName },
            { QStringLiteral("name"), invocation.portName }, { QStringLiteral("server"), server->text() },
            { QStringLiteral("reachable"), check.reachable },
            { QStringLiteral("port_control"), optionalJson(check.portControl) },
            { QStringLiteral("line_settings"), optionalJson(check.lineSettings) },
            { QStringLiteral("mark_parity"), optionalJson(check.markParity) },
            { QStringLiteral("space_parity"), optionalJson(check.spaceParity) },
            { QStringLiteral("round_trip_ms"),
                check.fit() ? QJsonValue(check.roundTrip.count() / 1000.0) : QJsonValue() },
            { QStringLiteral("fit"), check.fit() }, { QStringLiteral("findings"), findingsJson } };
        if (code != kExitOk)
            document.insert(QStringLiteral("error"), ErrorJson(code, verdict));
        PrintJson(console, document);
        return code;
    }
    QString text;
    for (const auto& [mark, line] : lines)
        text += QStringLiteral("%1  %2\n").arg(mark.leftJustified(7), line);
    console.out(text + verdict + QLatin1Char('\n'));
    return code;
}

} // namespace busaddr
