#include "server_address.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace busaddr {

// The reasons' translation context: English here, translated by a front end that loads one.
class ServerAddressText {
    // Gives the class a static tr() whose context is "ServerAddress", so every reason below is
    // looked up under that name.
    Q_DECLARE_TR_FUNCTIONS(ServerAddress)
};

namespace {

const QString kScheme = QStringLiteral("rfc2217://");

// Writes the reason only when the caller gave a place for it, and always yields nullopt, so each
// parse step can return its result directly.
std::optional<ServerAddress> fail(QString* problem, const QString& why)
{
    if (problem)
        *problem = why;
    return std::nullopt;
}

} // namespace

QString ServerAddress::text() const
{
    return kScheme + host + QLatin1Char(':') + QString::number(port);
}

bool namesDeviceServer(const QString& selectorText)
{
    return selectorText.startsWith(kScheme, Qt::CaseInsensitive);
}

std::optional<ServerAddress> parseServerAddress(const QString& selectorText, QString* problem)
{
    if (!namesDeviceServer(selectorText))
        return fail(problem, ServerAddressText::tr("a device server is written rfc2217://HOST:PORT"));
    const QString rest = selectorText.mid(kScheme.size());
    // A colon inside the host, as in "a:b:7000", leaves host "a:b", which the host checks below
    // reject.
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return fail(problem, ServerAddressText::tr("\"%1\" has no port: write rfc2217://HOST:PORT").arg(selectorText));
    const QString host = rest.left(colon);
    const QString portText = rest.mid(colon + 1);

    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    // At most five digits, so a sign or an overlong number ("+80", "123456") becomes 0 and fails
    // the range check, while "00080" passes as 80.
    const int port = digits.match(portText).hasMatch() ? portText.toInt() : 0;
    if (port < 1 || port > 65535)
        return fail(problem, ServerAddressText::tr("\"%1\": the port must be a number 1-65535").arg(selectorText));

    ServerAddress address;
    address.port = static_cast<quint16>(port);
    // Digits and dots only: an IPv4 address, and nothing else. Written back in plain decimal,
    // so a leading zero is never read as octal by the resolver.
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    if (numeric.match(host).hasMatch()) {
        const QStringList octets = host.split(QLatin1Char('.'));
        QStringList plain;
        for (const QString& octet : octets) {
            // An octet longer than three characters is forced to 256 and so is rejected, e.g.
            // "0001". An empty octet, as in "1..2.3", also stops the loop.
            const int value = octet.size() <= 3 ? octet.toInt() : 256;
            if (octet.isEmpty() || value > 255)
                break;
            plain << QString::number(value);
        }
        if (octets.size() != 4 || plain.size() != 4)
            return fail(problem, ServerAddressText::tr("\"%1\": \"%2\" is no IPv4 address").arg(selectorText, host));
        address.host = plain.join(QLatin1Char('.'));
        return address;
    }
    // A host name: dot-separated labels of letters, digits and inner hyphens.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    const QStringList labels = host.split(QLatin1Char('.'));
    bool named = !host.isEmpty() && host.size() <= 253;
    for (const QString& l : labels)
        named = named && label.match(l).hasMatch();
    if (!named)
        return fail(problem,
            ServerAddressText::tr("\"%1\": the host must be an IPv4 address or a host name").arg(selectorText));
    address.host = host;
    return address;
}

} // namespace busaddr
