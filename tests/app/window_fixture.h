#pragma once

#include "app/main_window.h"
#include "link/error_sink.h"
#include "recording_errors.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace busaddr::testing {

// The field shows the whole text, as painted: it has not scrolled the text to fit, so its
// first character stands where it stands alone. Only the inside of the frame (2 px, with a
// focus frame) is looked at.
inline bool ShowsWhole(QLineEdit& field, const QString& text)
{
    const QString before = field.text();
    const auto inkLeft = [&](const QString& t) {
        field.setText(t);
        const QImage image = field.grab().toImage();
        for (int x = 2; x < image.width() - 2; ++x)
            for (int y = 3; y < image.height() - 3; ++y)
                if (qGray(image.pixel(x, y)) < 128)
                    return x;
        return -1;
    };
    const int whole = inkLeft(text);
    const int first = inkLeft(text.left(1));
    field.setText(before);
    return whole >= 0 && whole == first;
}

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
