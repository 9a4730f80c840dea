#pragma once

#include "link/error_sink.h"

#include <QStringList>

namespace busaddr {

// Keeps the error boxes a test's code would have shown, in order.
class RecordingErrors : public ErrorSink {
public:
    QStringList shown;
    void showError(const QString& message) override { shown << message; }
};

} // namespace busaddr
