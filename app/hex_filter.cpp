#include "hex_filter.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace busaddr {

std::optional<QChar> hexFilterChar(QChar typed)
{
    char16_t c = typed.unicode();
    if (c >= u'a' && c <= u'z')
        c = static_cast<char16_t>(c - u'a' + u'A');
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))
        return QChar(c);
    return std::nullopt;
}

bool HexFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* edit = qobject_cast<QLineEdit*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Keys that type nothing (arrows, Delete, F-keys) and focus moves are not characters;
    // a read-only field takes none, so nothing is inserted for it either.
    if (!edit || edit->isReadOnly() || text.isEmpty() || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab
        || key->key() == Qt::Key_Backtab)
        return false;
    if (key->key() == Qt::Key_Backspace)
        return edit->inputMask().isEmpty();
    // With Alt or Ctrl held a key is a command, not text: the field takes nothing, and the
    // press goes on to the window as a key the field does not use.
    if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) {
        key->ignore();
        return true;
    }
    QString accepted;
    for (const QChar typed : text) {
        if (const auto c = hexFilterChar(typed))
            accepted += *c;
    }
    if (accepted == text)
        return false;
    if (!accepted.isEmpty())
        edit->insert(accepted);
    return true;
}

} // namespace busaddr
