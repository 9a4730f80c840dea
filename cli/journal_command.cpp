// journal: every address write either front end recorded.
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/report.h"
#include "cli/table.h"
#include "cli/texts.h"
#include "session/change_journal.h"

#include <QJsonArray>

namespace busaddr {

namespace {

// Gives the journal's two known "what" keys translated wording for the table. Any other key is
// shown as recorded, so a record with an unfamiliar key still prints.
QString whatText(const QString& what)
{
    if (what == kControllerAddress)
        return CliText::tr("controller address");
    if (what == kSensorAddress)
        return CliText::tr("sensor address");
    return what;
}

} // namespace

// Reads the whole journal at ChangeJournalPath and prints it as one JSON document or as a table. A
// failed read ends with kExitError. With --json that failure still emits the file path and an
// empty changes array, so a script finds both keys in either case.
int RunJournal(const Invocation& invocation, Console& console)
{
    const QString path = ChangeJournalPath();
    std::vector<ChangeRecord> records;
    QString error;
    if (!ReadChanges(path, records, error))
        return Fail(console, invocation, { { QStringLiteral("file"), path }, { QStringLiteral("changes"), QJsonArray() } },
            kExitError, CliText::tr("cannot read the journal: %1").arg(error));

    // JSON keeps the raw "what" key and the ISO 8601 time, so it bypasses whatText. An empty
    // journal gives an empty array and exit 0.
    if (invocation.json) {
        QJsonArray changes;
        for (const ChangeRecord& r : records)
            changes.append(QJsonObject { { QStringLiteral("time"), r.time.toString(Qt::ISODate) },
                { QStringLiteral("program"), r.program }, { QStringLiteral("link"), r.link },
                { QStringLiteral("controller"), r.controller }, { QStringLiteral("what"), r.what },
                { QStringLiteral("old"), r.oldAddress }, { QStringLiteral("new"), r.newAddress },
                { QStringLiteral("outcome"), r.outcome } });
        PrintJson(console, { { QStringLiteral("command"), invocation.commandName }, { QStringLiteral("file"), path },
                               { QStringLiteral("changes"), changes } });
        return kExitOk;
    }
    if (records.empty()) {
        // The empty-journal note goes to standard error, so standard output stays empty for a
        // script reading the table.
        console.err(CliText::tr("No address write recorded yet (%1).\n").arg(path));
        return kExitOk;
    }
    Table table({ CliText::tr("TIME"), CliText::tr("PROGRAM"), CliText::tr("LINK"), CliText::tr("CONTROLLER"),
        CliText::tr("WRITTEN"), CliText::tr("OLD"), CliText::tr("NEW"), CliText::tr("OUTCOME") });
    for (const ChangeRecord& r : records)
        table.add({ r.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), r.program, r.link, r.controller, whatText(r.what),
            r.oldAddress, r.newAddress, r.outcome });
    console.out(table.text());
    return kExitOk;
}

} // namespace busaddr
