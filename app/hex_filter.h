#pragma once

#include <QChar>
#include <QObject>

#include <optional>

namespace busaddr {

// A typed character as a hex field takes it: a-z become A-Z, and only 0-9 and A-F
// are kept; every other character, control characters included, is dropped.
std::optional<QChar> hexFilterChar(QChar typed);

// Applies hexFilterChar to the characters typed into the line edits it watches.
// A masked field deletes on Backspace by itself as the key goes down, so Backspace
// passes there; unmasked fields lose it like any other control character. A key typed
// with Alt or Ctrl held inserts nothing and passes on to the window.
class HexFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace busaddr
