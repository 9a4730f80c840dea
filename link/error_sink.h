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
    explicit PlatformError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The text of the conversion-error message for a field that is no decimal number.
QString conversionErrorText(const QString& text);

// A field read as a signed decimal integer (surrounding blanks allowed);
// nullopt when the text is not such a number.
std::optional<int> parseDecimal(const QString& text);

} // namespace busaddr
