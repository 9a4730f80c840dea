#pragma once

#include "bus/exchange_context.h"
#include "cli/arguments.h"
#include "link/error_sink.h"

#include <QStringList>

#include <cstdint>
#include <memory>

namespace busaddr {

class HeadlessSession;

// The link the options chose, opened as the window's Port button opens it, and the
// exchange context every command runs its bus steps on.
class BusLink {
public:
    explicit BusLink(const LinkChoice& choice);
    ~BusLink();
    BusLink(const BusLink&) = delete;
    BusLink& operator=(const BusLink&) = delete;

    // False, with a message for the technician, when the link cannot be opened.
    bool open(QString& error);
    ExchangeContext context();
    const LinkChoice& choice() const { return m_choice; }

    // The outcome the last exchange showed, as the window's controller message would.
    QString lastOutcome() const;
    // Why the last exchange with the controller at `address` failed, in the user's language.
    QString failure(std::uint8_t address) const;

private:
    class Errors : public ErrorSink {
    public:
        QStringList shown;
        void showError(const QString& message) override { shown << message; }
    };

    QString openFailure() const;

    LinkChoice m_choice;
    Errors m_errors;
    std::unique_ptr<HeadlessSession> m_session;
};

// The failure of a bus step that raised a socket error, in the user's language.
QString LinkLostText(const QString& platformMessage);

} // namespace busaddr
