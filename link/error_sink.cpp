/*
 * Builds the message for a non-numeric field and reads a field as a trimmed, signed base-10
 * integer.
 */
#include "error_sink.h"

namespace busaddr {

QString conversionErrorText(const QString& text)
{
    return QStringLiteral("«%1» — не целое число").arg(text);
}

std::optional<int> parseDecimal(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace busaddr
