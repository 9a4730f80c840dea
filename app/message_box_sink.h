#pragma once

#include "link/error_sink.h"

class QWidget;

namespace busaddr {

// The platform's error message in the program: a modal box over the window.
class MessageBoxSink : public ErrorSink {
public:
    void setParentWindow(QWidget* parent) { m_parent = parent; }
    void showError(const QString& message) override;

private:
    QWidget* m_parent = nullptr;
};

} // namespace busaddr
