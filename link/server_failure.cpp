/*
 * Turns a ServerFailure into a sentence for two front ends: fixed Russian text for the window, and
 * English text that can be translated under the context "ServerFailure". Two parallel switches map
 * each Kind, and for SettingRefused each Setting, to a predicate phrase. That phrase is filled
 * from the failure's detail, asked, answered or command. The public functions add the server's
 * HOST:PORT in front and, for a failure during reconnection, first say that the connection
 * dropped. A Kind of None gives empty text, and a Kind with no case in a switch gives an empty
 * phrase.
 */
#include "link/server_failure.h"

#include <QCoreApplication>

namespace busaddr {

namespace {

class ServerFailureText {
    // The context is "ServerFailure", the one the header names for translations, not this class's
    // own name.
    Q_DECLARE_TR_FUNCTIONS(ServerFailure)
};

using Kind = ServerFailure::Kind;
using Setting = ServerFailure::Setting;

// What the server failed to do, after "Сервер HOST:PORT ".
QString windowReason(const ServerFailure& f)
{
    // Returns only the predicate that follows "Сервер HOST:PORT". Kind::None, and a Setting value
    // not listed, fall through to the empty result at the end.
    switch (f.kind) {
    case Kind::None: break;
    case Kind::Unreachable: return QStringLiteral("недоступен: %1").arg(f.detail);
    case Kind::OptionRefused: return QStringLiteral("не поддерживает управление портом (RFC 2217)");
    case Kind::BinaryRefused: return QStringLiteral("не включает двоичный режим");
    case Kind::NoNegotiation: return QStringLiteral("не отвечает на согласование RFC 2217");
    // The answered value comes first, e.g. asked "MARK" and answered "SPACE" give "сменил
    // чётность: SPACE вместо MARK".
    case Kind::ParityChanged: return QStringLiteral("сменил чётность: %1 вместо %2").arg(f.answered, f.asked);
    case Kind::Silent: return QStringLiteral("не отвечает");
    case Kind::NotAccepting: return QStringLiteral("не принимает данные");
    case Kind::Closed: return QStringLiteral("закрыт");
    case Kind::Dropped:
        return f.detail.isEmpty() ? QStringLiteral("разорвал соединение")
                                  : QStringLiteral("разорвал соединение: %1").arg(f.detail);
    case Kind::SettingRefused:
        switch (f.setting) {
        // Here the asked value comes first and the answer goes in the parentheses, the reverse of
        // the ParityChanged order above.
        case Setting::BaudRate: return QStringLiteral("не установил скорость %1 (ответ: %2)").arg(f.asked, f.answered);
        case Setting::DataSize: return QStringLiteral("не установил %1 бит данных (ответ: %2)").arg(f.asked, f.answered);
        case Setting::StopSize: return QStringLiteral("не установил стоп-биты %1 (ответ: %2)").arg(f.asked, f.answered);
        case Setting::Parity: return QStringLiteral("не установил чётность %1 (ответ: %2)").arg(f.asked, f.answered);
        // A purge carries no asked value, so only the answer is shown.
        case Setting::Purge: return QStringLiteral("не установил очистку буферов (ответ: %1)").arg(f.answered);
        // command is an int, so it is printed as a decimal number.
        case Setting::Other: return QStringLiteral("не установил команду %1").arg(f.command);
        }
        break;
    }
    return {};
}

// The English counterpart of windowReason, with the same case structure and the same argument
// order, so both front ends report the same facts.
QString reason(const ServerFailure& f)
{
    switch (f.kind) {
    case Kind::None: break;
    case Kind::Unreachable: return ServerFailureText::tr("cannot be reached: %1").arg(f.detail);
    case Kind::OptionRefused: return ServerFailureText::tr("refuses the COM-PORT-OPTION (RFC 2217)");
    case Kind::BinaryRefused: return ServerFailureText::tr("refuses Telnet's binary mode");
    case Kind::NoNegotiation: return ServerFailureText::tr("does not answer the RFC 2217 negotiation");
    case Kind::ParityChanged:
        // As in the window text, the answer comes before what was asked.
        return ServerFailureText::tr("changed the parity: %1 instead of %2").arg(f.answered, f.asked);
    case Kind::Silent: return ServerFailureText::tr("does not answer");
    case Kind::NotAccepting: return ServerFailureText::tr("takes no data");
    case Kind::Closed: return ServerFailureText::tr("is not connected");
    case Kind::Dropped:
        return f.detail.isEmpty() ? ServerFailureText::tr("dropped the connection")
                                  : ServerFailureText::tr("dropped the connection: %1").arg(f.detail);
    case Kind::SettingRefused:
        switch (f.setting) {
        case Setting::BaudRate:
            return ServerFailureText::tr("did not set %1 baud (it answered %2)").arg(f.asked, f.answered);
        case Setting::DataSize:
            return ServerFailureText::tr("did not set %1 data bits (it answered %2)").arg(f.asked, f.answered);
        case Setting::StopSize:
            return ServerFailureText::tr("did not set %1 stop bits (it answered %2)").arg(f.asked, f.answered);
        case Setting::Parity:
            return ServerFailureText::tr("did not set %1 parity (it answered %2)").arg(f.asked, f.answered);
        case Setting::Purge: return ServerFailureText::tr("did not purge its buffers (it answered %1)").arg(f.answered);
        case Setting::Other: return ServerFailureText::tr("did not carry out command %1").arg(f.command);
        }
        break;
    }
    return {};
}

} // namespace

QString ServerFailureWindowText(const ServerFailure& failure)
{
    // The early return keeps Kind::None from producing a bare "Сервер HOST:PORT".
    if (!failure.failed())
        return {};
    const QString why = windowReason(failure);
    if (failure.reconnecting)
        return QStringLiteral("Сервер %1 разорвал соединение; при повторном подключении сервер %2").arg(failure.server, why);
    return QStringLiteral("Сервер %1 %2").arg(failure.server, why);
}

QString ServerFailureReason(const ServerFailure& failure)
{
    if (!failure.failed())
        return {};
    if (failure.reconnecting)
        return ServerFailureText::tr("the device server at %1 dropped the connection, and when connected again it %2")
            .arg(failure.server, reason(failure));
    return ServerFailureText::tr("the device server at %1 %2").arg(failure.server, reason(failure));
}

} // namespace busaddr
