/*
 * Writes the commands' text as UTF-8 to the process's standard output or standard error, flushing
 * after each write so the text appears in the order it was produced.
 */
#include "cli/console.h"

#include <cstdio>
#include <unistd.h>

namespace busaddr {

namespace {

void write(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void StandardConsole::out(const QString& text) { write(stdout, text); }
void StandardConsole::err(const QString& text) { write(stderr, text); }
bool StandardConsole::errIsTerminal() const { return ::isatty(STDERR_FILENO) == 1; }

} // namespace busaddr
