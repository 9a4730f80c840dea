#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace busaddr {

// Where the platform's own error messages go: the default error message and the
// conversion-error message. The program shows a modal box; tests record.
class ErrorSink {
public:
    virtual ~ErrorSink() = default;
    virtual void showError(const QString& message) = 0;
};

// An error the socket layer raises in the middle of an operation. It ends the
// operation; the window's handler catches it and hands it to the ErrorSink.
class PlatformError : public std::runtime_error {
public:
    // `reason` is the cause without the window's framing, for a front end that words its
    // own messages; without one, the message is the reason.
    explicit PlatformError(const QString& message, const QString& reason = {})
        : std::runtime_error(message.toStdString()), m_reason(reason.isEmpty() ? message : reason) {}
    // As the window shows it ("Ошибка сокета: Connection refused").
    QString message() const { return QString::fromStdString(what()); }
    // The cause alone ("Connection refused").
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

// The text of the conversion-error message for a field that is no decimal number.
QString conversionErrorText(const QString& text);

// A field read as a signed decimal integer (surrounding blanks allowed);
// nullopt when the text is not such a number.
std::optional<int> parseDecimal(const QString& text);

} // namespace busaddr
