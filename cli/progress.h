#pragma once

#include <QElapsedTimer>
#include <QString>

namespace busaddr {

class Console;

// One line of progress on standard error, drawn over itself, and only when standard error
// is a terminal: a script that keeps standard error gets no progress in it.
class Progress {
public:
    explicit Progress(Console& console);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Redrawn at most ten times a second.
    void show(const QString& line);
    // Leaves the terminal's line empty for the output that follows.
    void clear();

private:
    Console& m_console;
    bool m_enabled;
    bool m_drawn = false;
    QElapsedTimer m_lastDrawn;
};

} // namespace busaddr
