/*
 * Reports errors in a modal critical box over the parent window.
 */
#include "message_box_sink.h"

#include <QMessageBox>

namespace busaddr {

void MessageBoxSink::showError(const QString& message)
{
    QMessageBox::critical(m_parent, QStringLiteral("Ошибка"), message);
}

} // namespace busaddr
