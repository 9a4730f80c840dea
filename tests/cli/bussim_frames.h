#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <string>

namespace busaddr {

// The frames bussim saw, "10 02 01 13" each, from its journal.
inline QStringList BussimFrames(const std::string& journal)
{
    QStringList found;
    static const QRegularExpression frame(QStringLiteral("^\\S+ frame (.*)$"), QRegularExpression::MultilineOption);
    auto it = frame.globalMatch(QString::fromStdString(journal));
    while (it.hasNext())
        found << it.next().captured(1);
    return found;
}

} // namespace busaddr
