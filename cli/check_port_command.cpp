// check-port: what a technician needs to know about a serial port before blaming the bus.
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/report.h"
#include "cli/texts.h"
#include "link/port_check.h"

#include <QJsonArray>

#include <pwd.h>
#include <unistd.h>

namespace busaddr {

namespace {

// The four marks a report line can carry; markText gives the word printed in front of each line of
// the text report.
enum class Mark { Ok, Problem, Note, Skipped };

QString markText(Mark mark)
{
    switch (mark) {
    case Mark::Ok: return CliText::tr("ok");
    case Mark::Problem: return CliText::tr("PROBLEM");
    case Mark::Note: return CliText::tr("note");
    case Mark::Skipped: return CliText::tr("skipped");
    }
    // Reached only for a value outside the enumeration, since the switch returns for each of the
    // four marks.
    return {};
}

// Looks up the effective user's name for the usermod hint; when the password database has no
// entry, the literal $USER is printed so the technician's shell fills it in.
QString userName()
{
    const passwd* user = ::getpwuid(::geteuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QStringLiteral("$USER");
}

// The keys of the JSON document's ninth_bit field, one for each NinthBit value, kept untranslated
// unlike the report's sentences.
QString ninthBitKey(NinthBit result)
{
    switch (result) {
    case NinthBit::NotTested: return QStringLiteral("not-tested");
    case NinthBit::PseudoTerminal: return QStringLiteral("pseudo-terminal");
    case NinthBit::Leaves: return QStringLiteral("leaves");
    case NinthBit::SpaceLost: return QStringLiteral("space-lost");
    case NinthBit::MarkLost: return QStringLiteral("mark-lost");
    case NinthBit::Garbled: return QStringLiteral("garbled");
    }
    return {};
}

// An unset optional becomes JSON null, so a script can tell a test that never ran from one that
// answered false.
QJsonValue optionalJson(const std::optional<bool>& value) { return value ? QJsonValue(*value) : QJsonValue(); }

// The lines of the report, each a mark and a sentence.
std::vector<std::pair<Mark, QString>> findings(const PortCheck& check)
{
    // The checks build on each other, so each early return ends the report at the first finding
    // that makes the later tests meaningless: no node, no device, a port that did not open, an
    // echo test that could not send.
    std::vector<std::pair<Mark, QString>> lines;
    const auto add = [&](Mark mark, const QString& text) { lines.emplace_back(mark, text); };
    const DeviceNode& node = check.node;
    if (!node.exists) {
        add(Mark::Problem, CliText::tr("%1 does not exist (is the adapter plugged in? ls /dev/serial/by-id/)").arg(check.path));
        return lines;
    }
    if (!node.characterDevice) {
        add(Mark::Problem, CliText::tr("%1 is no device").arg(check.path));
        return lines;
    }
    add(Mark::Ok, node.pseudoTerminal ? CliText::tr("%1 exists (a pseudo-terminal)").arg(check.path)
                                      : CliText::tr("%1 exists").arg(check.path));
    // Three cases: opening is allowed; the group lists the user but this login lacks the group, so
    // a new login or newgrp is enough; otherwise the user must first be added to the group.
    if (node.mayOpen)
        add(Mark::Ok, CliText::tr("you may open it"));
    else if (node.groupListsUser && !node.inGroup)
        add(Mark::Problem, CliText::tr("you may not open it yet: you were added to the group %1 after this login; "
                                       "log out and in again (or run: newgrp %1)").arg(node.group));
    else
        add(Mark::Problem, CliText::tr("you may not open it: join the group %1 (sudo usermod -aG %1 %2), then log "
                                       "out and in again").arg(node.group, userName()));
    if (check.holders.empty()) {
        add(Mark::Ok, CliText::tr("no other process holds it"));
    } else {
        // Each holder gets its own PROBLEM line; a holder with an empty command name is shown as
        // "?".
        for (const DeviceHolder& holder : check.holders)
            add(Mark::Problem, CliText::tr("process %1 (%2) holds it open; stop it first")
                                   .arg(holder.pid)
                                   .arg(holder.command.isEmpty() ? QStringLiteral("?") : holder.command));
    }
    if (!check.opened) {
        // An open error is reported only when one was recorded; the line tests are marked skipped
        // either way.
        if (!check.openError.isEmpty())
            add(Mark::Problem, CliText::tr("it cannot be opened: %1").arg(check.openError));
        add(Mark::Skipped, CliText::tr("the line tests need the port to ourselves"));
        return lines;
    }
    const auto parity = [&](const std::optional<bool>& accepted, const QString& name) {
        // The comparison is on the optional: an unset result falls to the PROBLEM line just as
        // false does, so a parity the test could not establish counts against the adapter.
        if (accepted == true)
            add(Mark::Ok, CliText::tr("the driver keeps %1 parity").arg(name));
        else
            add(Mark::Problem, CliText::tr("the driver does not keep %1 parity: this adapter cannot mark the address "
                                           "byte").arg(name));
    };
    parity(check.markAccepted, CliText::tr("mark"));
    parity(check.spaceAccepted, CliText::tr("space"));
    // echoes is optional: unset means the echo test never got its byte out, false means the line
    // stays quiet, true means it echoes; only the last makes the ninth-bit result below worth
    // reading.
    if (!check.echoes) {
        add(Mark::Skipped, CliText::tr("the echo test could not send its byte"));
        return lines;
    }
    if (!*check.echoes) {
        add(Mark::Ok, CliText::tr("the line does not echo: busaddr needs no echo"));
        add(Mark::Skipped, CliText::tr("without an echo the ninth bit cannot be watched from here"));
        return lines;
    }
    add(Mark::Ok, CliText::tr("the line echoes what is sent: busaddr skips the echo"));
    // Each NinthBit value yields exactly one line; SpaceLost and MarkLost name which parity came
    // back with the wrong ninth bit.
    switch (check.ninthBit) {
    case NinthBit::PseudoTerminal:
        add(Mark::Note, CliText::tr("a pseudo-terminal has no wire: the ninth bit travels as the line's settings"));
        break;
    case NinthBit::Leaves:
        add(Mark::Ok, CliText::tr("the ninth bit leaves the adapter: mark and space bytes came back as sent"));
        break;
    case NinthBit::SpaceLost:
        add(Mark::Problem, CliText::tr("the ninth bit does not leave the adapter: a byte sent with space parity came "
                                       "back with a ninth bit of 1 (the adapter drops parity)"));
        break;
    case NinthBit::MarkLost:
        add(Mark::Problem, CliText::tr("the ninth bit does not leave the adapter: a byte sent with mark parity came "
                                       "back with a ninth bit of 0"));
        break;
    case NinthBit::Garbled:
        add(Mark::Problem, CliText::tr("the echo was not what was sent (traffic on the bus, or a wrong speed?)"));
        break;
    case NinthBit::NotTested:
        add(Mark::Skipped, CliText::tr("the ninth-bit test could not run"));
        break;
    }
    return lines;
}

// The closing sentence depends on fit() alone; RunCheckPort also uses it as the message of the
// JSON error object.
QString verdict(const PortCheck& check)
{
    return check.fit() ? CliText::tr("%1 can carry the bus.").arg(check.path)
                       : CliText::tr("%1 cannot carry the bus as it is.").arg(check.path);
}

} // namespace

int RunCheckPort(const Invocation& invocation, PortSystem& system, Console& console)
{
    const PortCheck check = CheckPort(invocation.portName, system);
    // Not usable gives kExitLink, fit gives kExitOk, usable but unfit gives kExitError; a port
    // that opens but does not keep mark parity, for example, exits with 1.
    const int code = !check.usable() ? kExitLink : check.fit() ? kExitOk : kExitError;
    const auto lines = findings(check);

    if (invocation.json) {
        QJsonArray holders;
        for (const DeviceHolder& holder : check.holders)
            holders.append(QJsonObject { { QStringLiteral("pid"), static_cast<qint64>(holder.pid) },
                { QStringLiteral("command"), holder.command } });
        QJsonArray findingsJson;
        // The JSON findings keep only the sentences; the marks are dropped, since the per-check
        // fields below carry the same verdicts.
        for (const auto& [mark, text] : lines)
            findingsJson.append(text);
        QJsonObject document { { QStringLiteral("command"), invocation.commandName },
                               { QStringLiteral("name"), check.name }, { QStringLiteral("device"), check.path },
                               { QStringLiteral("exists"), check.node.exists },
                               { QStringLiteral("character_device"), check.node.characterDevice },
                               { QStringLiteral("pseudo_terminal"), check.node.pseudoTerminal },
                               { QStringLiteral("group"), check.node.group },
                               { QStringLiteral("may_open"), check.node.mayOpen },
                               { QStringLiteral("holders"), holders }, { QStringLiteral("opened"), check.opened },
                               { QStringLiteral("open_error"), check.openError.isEmpty() ? QJsonValue() : check.openError },
                               { QStringLiteral("mark_parity"), optionalJson(check.markAccepted) },
                               { QStringLiteral("space_parity"), optionalJson(check.spaceAccepted) },
                               { QStringLiteral("echo"), optionalJson(check.echoes) },
                               { QStringLiteral("ninth_bit"), ninthBitKey(check.ninthBit) },
                               { QStringLiteral("fit"), check.fit() }, { QStringLiteral("findings"), findingsJson } };
        // Only a non-zero exit adds the error object, with the verdict as its message.
        if (code != kExitOk)
            document.insert(QStringLiteral("error"), ErrorJson(code, verdict(check)));
        PrintJson(console, document);
        return code;
    }
    QString text;
    for (const auto& [mark, line] : lines)
        text += QStringLiteral("%1  %2\n").arg(markText(mark).leftJustified(7), line);
    text += verdict(check) + QLatin1Char('\n');
    console.out(text);
    return code;
}

} // namespace busaddr
