#pragma once

#include <QString>

namespace busaddr {

// Where the commands write: results to standard output, messages and progress to standard
// error. Tests record instead.
class Console {
public:
    virtual ~Console() = default;
    virtual void out(const QString& text) = 0;
    virtual void err(const QString& text) = 0;
    // Progress is drawn only for a person watching standard error.
    virtual bool errIsTerminal() const = 0;
};

// The process's own standard output and error, in UTF-8.
class StandardConsole : public Console {
public:
    void out(const QString& text) override;
    void err(const QString& text) override;
    bool errIsTerminal() const override;
};

} // namespace busaddr
