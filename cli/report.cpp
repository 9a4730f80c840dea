/*
 * Shapes command results for both output forms: a controller as a JSON object or as table cells, a
 * document as one compact JSON line, and errors and warnings as program-prefixed lines on standard
 * error. Fail and Finish are the two ways a command ends. Both attach an ErrorJson member built
 * from the same exit code and message that goes to standard error. Fail prints the error before
 * any document, while Finish prints the rows first. RecordChange appends to the change journal
 * that the journal command reads, stamping each record with this program's name.
 */
#include "cli/report.h"

#include "bus/hex_field.h"
#include "cli/arguments.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/texts.h"
#include "controller/controller_type_names.h"
#include "session/change_journal.h"

#include <QJsonDocument>

namespace busaddr {

namespace {
const QString kProgram = QStringLiteral("busaddr-cli");
} // namespace

QJsonObject ControllerJson(std::uint8_t address, const std::optional<Identity>& identity)
{
    QJsonObject object { { QStringLiteral("address"), HexFieldText(address) } };
    if (!identity) {
        // Without an identity every identity key is still present as null, so a JSON reader sees
        // the same keys whether or not the controller answered.
        for (const char* key : { "type", "value", "program", "name", "sensor_lines" })
            object.insert(QLatin1String(key), QJsonValue::Null);
        return object;
    }
    object.insert(QStringLiteral("type"), HexFieldText(identity->type));
    object.insert(QStringLiteral("value"), HexFieldText(identity->value));
    // The two program bytes are joined high then low, with no separator.
    object.insert(QStringLiteral("program"), HexFieldText(identity->programHigh) + HexFieldText(identity->programLow));
    object.insert(QStringLiteral("name"),
        HasControllerTypeName(identity->type) ? QJsonValue(ControllerTypeName(identity->type)) : QJsonValue());
    object.insert(QStringLiteral("sensor_lines"), HasSensorLines(identity->type));
    return object;
}

QStringList ControllerHeaders()
{
    return { CliText::tr("ADDRESS"), CliText::tr("TYPE"), CliText::tr("VALUE"), CliText::tr("PROGRAM"),
        CliText::tr("NAME") };
}

QStringList ControllerCells(std::uint8_t address, const std::optional<Identity>& identity)
{
    if (!identity)
        return { HexFieldText(address), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
            CliText::tr("(identity not read)") };
    return { HexFieldText(address), HexFieldText(identity->type), HexFieldText(identity->value),
        HexFieldText(identity->programHigh) + HexFieldText(identity->programLow),
        HasControllerTypeName(identity->type) ? ControllerTypeName(identity->type) : QStringLiteral("?") };
}

void PrintJson(Console& console, const QJsonObject& document)
{
    // The compact form keeps a whole document on one line, followed by a newline.
    console.out(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
}

void PrintError(Console& console, const QString& message)
{
    console.err(QStringLiteral("%1: %2\n").arg(kProgram, message));
}

void PrintWarning(Console& console, const QString& message)
{
    console.err(CliText::tr("%1: warning: %2\n").arg(kProgram, message));
}

QJsonObject ErrorJson(int exitCode, const QString& message)
{
    return { { QStringLiteral("code"), exitCode }, { QStringLiteral("message"), message } };
}

int Fail(Console& console, const Invocation& invocation, QJsonObject document, int exitCode, const QString& message)
{
    PrintError(console, message);
    if (invocation.json) {
        // Fail adds "command" itself; Finish does not, so its callers put it in the document up
        // front.
        document.insert(QStringLiteral("command"), invocation.commandName);
        document.insert(QStringLiteral("error"), ErrorJson(exitCode, message));
        PrintJson(console, document);
    }
    return exitCode;
}

int Finish(Console& console, const Invocation& invocation, QJsonObject document, int exitCode, const QString& message,
    const QString& text)
{
    // The error member goes into the document whatever the output form, but it is printed only
    // with --json.
    if (exitCode != kExitOk)
        document.insert(QStringLiteral("error"), ErrorJson(exitCode, message));
    if (invocation.json)
        PrintJson(console, document);
    else
        console.out(text);
    // The error comes after the output, so a failed command still shows its rows. For example, an
    // interrupted survey still prints the addresses it reached.
    if (exitCode != kExitOk)
        PrintError(console, message);
    return exitCode;
}

void RecordChange(Console& console, const Invocation& invocation, const QString& what, const QString& oldAddress,
    const QString& newAddress, const QString& outcome)
{
    // Local current time, the link as the invocation describes it and the controller address as a
    // hex field.
    const ChangeRecord record { QDateTime::currentDateTime(), kProgram, invocation.link.describe(),
        HexFieldText(invocation.controller), what, oldAddress, newAddress, outcome };
    QString error;
    // A journal that cannot be appended leaves the exit code alone; the bus write has already
    // happened.
    if (!AppendChange(ChangeJournalPath(), record, error))
        PrintWarning(console, CliText::tr("the change was not recorded in the journal: %1").arg(error));
}

} // namespace busaddr
