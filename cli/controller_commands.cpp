// list, search and identity.
#include "cli/arguments.h"
#include "bus/hex_field.h"
#include "cli/bus_access.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/controller_scan.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "cli/table.h"
#include "cli/texts.h"
#include "controller/controller_steps.h"
#include "link/error_sink.h"

#include <QElapsedTimer>
#include <QJsonArray>

namespace busaddr {

namespace {

// One JSON object per found controller, in probe order; an identity whose read went unanswered
// reaches ControllerJson unset.
QJsonArray foundJson(const ScanResult& result)
{
    QJsonArray controllers;
    for (const FoundController& found : result.found)
        controllers.append(ControllerJson(found.address, found.identity));
    return controllers;
}

QString foundTable(const ScanResult& result)
{
    Table table(ControllerHeaders());
    for (const FoundController& found : result.found)
        table.add(ControllerCells(found.address, found.identity));
    // An empty string when nothing was found, so no table of headers alone is printed.
    return table.empty() ? QString() : table.text();
}

// Probing 3A, 2 found, 6 s left.
ScanHooks progressHooks(Progress& progress, std::uint8_t from, int last)
{
    // The clock is shared so the progress lambda, copied into the returned hooks, keeps it alive
    // after this function returns.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return { [] { return InterruptRequested(); },
        [&progress, from, last, clock](std::uint8_t address, const ScanResult& sofar) {
            const int done = address - from;
            const int left = last - address + 1;
            QString line = CliText::tr("probing %1, found %2").arg(HexFieldText(address)).arg(sofar.found.size());
            if (done > 0) {
                // Elapsed time scaled by addresses left over addresses done, rounded up to whole
                // seconds: from 10, probing 20 (16 done), last 3F (32 left), 8000 ms elapsed gives
                // 16000 ms, "16 s left". The first probe, with nothing done, shows no estimate.
                const qint64 leftMs = clock->elapsed() * left / done;
                line += CliText::tr(", %1 s left").arg((leftMs + 999) / 1000);
            }
            progress.show(line);
        } };
}

// The rows found so far stand whatever ended the scan; the exit status says what did.
int finishScan(const Invocation& invocation, Console& console, const ScanResult& result, QJsonObject document,
    const QString& nothingFound)
{
    document.insert(QStringLiteral("command"), invocation.commandName);
    document.insert(QStringLiteral("controllers"), foundJson(result));
    document.insert(QStringLiteral("last_probed"), result.lastProbed ? QJsonValue(HexFieldText(*result.lastProbed)) : QJsonValue());
    document.insert(QStringLiteral("interrupted"), result.interrupted);

    int code = kExitOk;
    QString message;
    // A lost link outranks an interruption, which outranks an empty result; in each case the rows
    // found are still printed.
    if (!result.linkError.isEmpty()) {
        code = kExitLink;
        message = LinkLostText(result.linkError);
    } else if (result.interrupted) {
        code = kExitInterrupted;
        message = CliText::tr("interrupted after %1").arg(result.lastProbed ? HexFieldText(*result.lastProbed) : QStringLiteral("-"));
    } else if (result.found.empty()) {
        code = kExitNoAnswer;
        message = nothingFound;
    }
    return Finish(console, invocation, document, code, message, foundTable(result));
}

} // namespace

int RunList(const Invocation& invocation, BusAccess& link, Console& console)
{
    ScanResult result;
    {
        // The block confines Progress and the exchange context to the scan; both end before the
        // report is printed.
        Progress progress(console);
        ExchangeContext context = link.context();
        result = ListControllers(context, invocation.from, invocation.to,
            progressHooks(progress, invocation.from, invocation.to));
    }
    QJsonObject document { { QStringLiteral("from"), HexFieldText(invocation.from) }, { QStringLiteral("to"), HexFieldText(invocation.to) } };
    return finishScan(invocation, console, result, document,
        CliText::tr("no controller answers in %1-%2").arg(HexFieldText(invocation.from), HexFieldText(invocation.to)));
}

int RunSearch(const Invocation& invocation, BusAccess& link, Console& console)
{
    ScanResult result;
    {
        Progress progress(console);
        ExchangeContext context = link.context();
        // The search always runs up to FF, so the progress estimate counts down to FF.
        result = SearchController(context, invocation.from, progressHooks(progress, invocation.from, 0xFF));
    }
    QJsonObject document { { QStringLiteral("from"), HexFieldText(invocation.from) } };
    return finishScan(invocation, console, result, document,
        CliText::tr("no controller answers from %1 to FF").arg(HexFieldText(invocation.from)));
}

int RunIdentity(const Invocation& invocation, BusAccess& link, Console& console)
{
    const std::uint8_t address = invocation.controller;
    std::optional<Identity> identity;
    // A PlatformError during the read means the link failed, reported as kExitLink with a null
    // controller.
    try {
        ExchangeContext context = link.context();
        identity = ReadIdentity(context, address);
    } catch (const PlatformError& error) {
        return Fail(console, invocation, { { QStringLiteral("controller"), QJsonValue() } }, kExitLink,
            LinkLostText(error.reason()));
    }
    // An unanswered read is kExitNoAnswer, with the link's own account of why that address stayed
    // quiet.
    if (!identity)
        return Fail(console, invocation, { { QStringLiteral("controller"), QJsonValue() } }, kExitNoAnswer,
            link.failure(address));
    if (invocation.json) {
        PrintJson(console, { { QStringLiteral("command"), invocation.commandName },
                               { QStringLiteral("controller"), ControllerJson(address, identity) } });
    } else {
        Table table(ControllerHeaders());
        table.add(ControllerCells(address, identity));
        console.out(table.text());
    }
    return kExitOk;
}

} // namespace busaddr
