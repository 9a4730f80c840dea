/*
 * Shared setup for LinkManager tests: a fake window holding the selector, address, port and
 * message fields, a link state and a recorder of shown errors, all passed to one manager. The
 * manager is declared last because members are built in declaration order, so the three objects it
 * is given exist first.
 */
#pragma once

#include "link/error_sink.h"
#include "link/link_manager.h"
#include "link/link_state.h"
#include "recording_errors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <functional>

namespace busaddr::testing {

class FakeLinkView : public LinkView {
public:
    QString selector = LinkState::kTcpChoice;
    QString ip = QStringLiteral("127.0.0.1");
    QString port = QStringLiteral("1001");
    QString message;
    bool converterFieldsVisible = true;

    QString selectorText() const override { return selector; }
    QString ipText() const override { return ip; }
    QString portText() const override { return port; }
    void setControllerMessage(const QString& text) override { message = text; }
    void setConverterFieldsVisible(bool visible) override { converterFieldsVisible = visible; }
};

struct LinkFixture {
    LinkState state;
    FakeLinkView view;
    RecordingErrors errors;
    LinkManager manager { state, view, errors };
};

// Processes events until the condition holds or the time is up.
inline bool processUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    // Polls the condition, letting Qt deliver pending events for up to 10 ms per pass, and returns
    // false once timeoutMs has passed.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace busaddr::testing
