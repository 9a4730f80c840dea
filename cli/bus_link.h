#pragma once

#include "cli/arguments.h"
#include "cli/bus_access.h"
#include "link/error_sink.h"

#include <QStringList>

#include <cstdint>
#include <memory>

namespace busaddr {

class HeadlessSession;

// The link the options chose, opened as the window's Port button opens it, and the
// exchange context every command runs its bus steps on.
class BusLink : public BusAccess {
public:
    explicit BusLink(const LinkChoice& choice);
    ~BusLink();
    BusLink(const BusLink&) = delete;
    BusLink& operator=(const BusLink&) = delete;

    // False, with a message for the technician, when the link cannot be opened.
    bool open(QString& error);
    ExchangeContext context() override;
    const LinkChoice& choice() const { return m_choice; }

    // The outcome the last exchange showed, as the window's controller message would.
    QString lastOutcome() const;
    QString failure(std::uint8_t address) const override;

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

} // namespace busaddr
