/*
 * Draws one progress line on standard error that overwrites itself. Each draw first returns the
 * cursor and erases the line. Draws come at most once per 100 ms, and clear or destruction erases
 * the last one.
 */
#include "cli/progress.h"

#include "cli/console.h"

namespace busaddr {

namespace {
constexpr qint64 kRedrawMs = 100;
const QString kClearLine = QStringLiteral("\r\033[K");
} // namespace

Progress::Progress(Console& console) : m_console(console), m_enabled(console.errIsTerminal()) {}

Progress::~Progress() { clear(); }

void Progress::show(const QString& line)
{
    // The first show always draws, because the timer starts only once something has been drawn.
    if (!m_enabled || (m_drawn && m_lastDrawn.elapsed() < kRedrawMs))
        return;
    m_console.err(kClearLine + line);
    m_drawn = true;
    m_lastDrawn.start();
}

void Progress::clear()
{
    if (!m_drawn)
        return;
    m_console.err(kClearLine);
    m_drawn = false;
}

} // namespace busaddr
