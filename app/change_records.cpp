// The window's address writes in the change journal, which the command-line front end shares.
#include "main_window.h"

#include "bus/hex_field.h"
#include "session/change_journal.h"

#include <QLineEdit>

namespace busaddr {

void TForm1::addressWriteAttempted(std::uint8_t from, std::uint8_t to, const QString& outcome)
{
    recordChange(from, kControllerAddress, HexFieldText(from), HexFieldText(to), outcome);
}

void TForm1::sensorWriteAttempted(std::uint8_t controller, int oldAddress, int newAddress, const QString& outcome)
{
    recordChange(controller, kSensorAddress, QString::number(oldAddress), QString::number(newAddress), outcome);
}

void TForm1::recordChange(std::uint8_t controller, const QString& what, const QString& oldAddress,
    const QString& newAddress, const QString& outcome)
{
    const ChangeRecord record { QDateTime::currentDateTime(), QStringLiteral("busaddr"),
        LinkDescription(link.portChoice(), edIP->text(), edPort->text()), HexFieldText(controller), what, oldAddress,
        newAddress, outcome.trimmed() };
    // The record is the technician's memory, never a condition of the write: the window says
    // nothing when it cannot be kept.
    QString error;
    AppendChange(ChangeJournalPath(), record, error);
}

} // namespace busaddr
