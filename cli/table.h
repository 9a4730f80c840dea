#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace busaddr {

// Columns aligned by the widest cell, two blanks apart, no blanks at the ends of lines.
class Table {
public:
    explicit Table(QStringList headers) : m_headers(std::move(headers)) {}
    void add(QStringList cells) { m_rows.push_back(std::move(cells)); }
    bool empty() const { return m_rows.empty(); }
    QString text() const;

private:
    QStringList m_headers;
    std::vector<QStringList> m_rows;
};

} // namespace busaddr
