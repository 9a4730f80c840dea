/*
 * Renders the headers and rows as text: the first pass finds each column's widest cell, the second
 * pads every cell but the last to that width plus two blanks, then trims trailing blanks from each
 * line.
 */
#include "cli/table.h"

#include <algorithm>

namespace busaddr {

QString Table::text() const
{
    std::vector<qsizetype> widths(static_cast<std::size_t>(m_headers.size()), 0);
    const auto measure = [&](const QStringList& cells) {
        // Cells beyond the header count are neither measured nor printed; a short row prints empty
        // cells.
        for (qsizetype i = 0; i < cells.size() && i < m_headers.size(); ++i)
            widths[static_cast<std::size_t>(i)] = std::max(widths[static_cast<std::size_t>(i)], cells[i].size());
    };
    measure(m_headers);
    for (const QStringList& row : m_rows)
        measure(row);

    QString text;
    const auto line = [&](const QStringList& cells) {
        QString out;
        for (qsizetype i = 0; i < m_headers.size(); ++i) {
            const QString cell = i < cells.size() ? cells[i] : QString();
            // The last column is never padded, so a long final cell does not widen the others.
            out += i + 1 < m_headers.size() ? cell.leftJustified(widths[static_cast<std::size_t>(i)] + 2) : cell;
        }
        // Empty trailing cells would leave padding behind; it is chopped here.
        while (out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        text += out + QLatin1Char('\n');
    };
    line(m_headers);
    for (const QStringList& row : m_rows)
        line(row);
    return text;
}

} // namespace busaddr
