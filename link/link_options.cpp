#include "link/link_options.h"

#include "link/link_state.h"

#include <QRegularExpression>
#include <QStringList>

namespace busaddr {

std::optional<ConverterAddress> ParseConverterAddress(const QString& text)
{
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
        octets << QString::number(octet);
    }
    const int port = match.captured(5).toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return ConverterAddress { octets.join(QLatin1Char('.')), QString::number(port) };
}

SerialNameProblem CheckSerialName(const QString& name)
{
    if (name.isEmpty())
        return SerialNameProblem::Empty;
    for (const QChar c : name) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return SerialNameProblem::BlankOrControl;
    }
    if (name == LinkState::kTcpChoice)
        return SerialNameProblem::ConverterChoice;
    bool number = false;
    const int n = name.toInt(&number, 10);
    if (number && name.front().isDigit() && n < 1)
        return SerialNameProblem::PortZero;
    if (name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return SerialNameProblem::LeavesDev;
    return SerialNameProblem::None;
}

} // namespace busaddr
