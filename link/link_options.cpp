/*
 * Checks the command-line link options before anything is opened. A converter ADDRESS:PORT is
 * matched by a pattern, then range-checked and normalised. A serial name goes through ordered
 * refusals, and the first rule that fails gives the answer. Option counts are checked separately.
 * Refusal messages are English and are marked for translation under the LinkOptions context.
 */
#include "link/link_options.h"

#include "link/link_state.h"
#include "link/server_address.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace busaddr {

// The messages' translation context.
class LinkOptions {
    Q_DECLARE_TR_FUNCTIONS(LinkOptions)
};

std::optional<ConverterAddress> ParseConverterAddress(const QString& text)
{
    // The pattern only limits digit counts: 999 as an octet or 99999 as a port passes it and is
    // refused below.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3}):(\\d{1,5})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QStringList octets;
    for (int i = 1; i <= 4; ++i) {
        const int octet = match.captured(i).toInt();
        if (octet > 255)
            return std::nullopt;
        // Rebuilding each octet from its integer drops leading zeros, so "010" gives "10".
        octets << QString::number(octet);
    }
    const int port = match.captured(5).toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    // The port is reprinted the same way, so "00080" becomes "80".
    return ConverterAddress { octets.join(QLatin1Char('.')), QString::number(port) };
}

QString ConverterAddressProblem(const QString& text)
{
    return LinkOptions::tr(
        "--converter expects ADDRESS:PORT, a dotted IPv4 address and a port 1-65535 (e.g. 127.0.0.1:10001), "
        "got \"%1\"").arg(text);
}

SerialNameCheck CheckSerialName(const QString& name, const QString& what)
{
    const auto refused = [](SerialNameProblem problem, const QString& message) {
        return SerialNameCheck { problem, message };
    };
    if (name.isEmpty())
        return refused(SerialNameProblem::Empty,
            LinkOptions::tr("%1 needs a port: a number from 1, a device name such as ttyUSB0, a path, or rfc2217://HOST:PORT")
                .arg(what));
    // A device server is read by the port selector's own rules, so what passes here opens there.
    if (namesDeviceServer(name)) {
        QString problem;
        // The parser's own problem text follows the option name, so the wording matches what the
        // port selector would refuse.
        if (!parseServerAddress(name, &problem))
            return refused(SerialNameProblem::DeviceServer, QStringLiteral("%1: %2").arg(what, problem));
        return {};
    }
    // The rules run in this order and the first refusal wins, so a name with a blank is reported
    // as such before any other rule looks at it.
    for (const QChar c : name) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return refused(SerialNameProblem::BlankOrControl,
                LinkOptions::tr("%1: a port name has no blanks or control characters, got \"%2\"").arg(what, name));
    }
    if (name == LinkState::kTcpChoice)
        return refused(SerialNameProblem::ConverterChoice,
            LinkOptions::tr("%1 TCP: the converter is chosen with --converter ADDRESS:PORT").arg(what));
    bool number = false;
    const int n = name.toInt(&number, 10);
    // Requiring a leading digit keeps "+0" or "-1" out of this rule; they go on as names. "0"
    // parses to 0 and is refused here.
    if (number && name.front().isDigit() && n < 1)
        return refused(SerialNameProblem::PortZero, LinkOptions::tr("%1: port numbers start at 1 (ttyS0), got \"%2\"").arg(what, name));
    // Only a whole ".." segment counts: "a/../b" is refused, "..x" is not.
    if (name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return refused(SerialNameProblem::LeavesDev,
            LinkOptions::tr("%1: \"%2\" leaves /dev; give the device's absolute path instead").arg(what, name));
    return {};
}

std::optional<QString> LinkOptionCountProblem(int converters, int serials)
{
    // Repeats are reported before the both-given case, so 2 converters and 1 serial gives the
    // once-each message.
    if (converters > 1 || serials > 1)
        return LinkOptions::tr("--converter and --serial may each be given once");
    if (converters && serials)
        return LinkOptions::tr("give either --converter or --serial, not both");
    return std::nullopt;
}

} // namespace busaddr
