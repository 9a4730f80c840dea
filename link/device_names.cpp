#include "device_names.h"

#include <algorithm>

namespace busaddr {

QString serialDevicePath(const QString& selectorText)
{
    if (selectorText.startsWith(QLatin1Char('/')))
        return selectorText;
    bool isNumber = false;
    const int n = selectorText.toInt(&isNumber, 10);
    // Only plain digits count as a port number; "+3" or " 3" are names that will not open.
    const bool plainDigits = !selectorText.isEmpty()
        && std::all_of(selectorText.begin(), selectorText.end(), [](QChar c) { return c.isDigit(); });
    if (isNumber && plainDigits)
        return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    return QStringLiteral("/dev/") + selectorText;
}

} // namespace busaddr
