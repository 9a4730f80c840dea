#pragma once

#include "app/main_window.h"
#include "link/error_sink.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace busaddr::testing {

class RecordingErrors : public ErrorSink {
public:
    QStringList shown;
    void showError(const QString& message) override { shown << message; }
};

// A shown, active window whose exit is recorded instead of ending the test run.
class WindowTest : public ::testing::Test {
protected:
    RecordingErrors errors;
    TForm1 window { errors };
    int terminations = 0;

    void SetUp() override
    {
        window.terminate = [this] { ++terminations; };
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget* focused() const { return QApplication::focusWidget() ? QApplication::focusWidget() : const_cast<TForm1*>(&window); }

    // A key released where the technician's focus is.
    void release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(focused(), &event);
    }
};

} // namespace busaddr::testing
