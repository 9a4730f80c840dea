#pragma once

#include <QObject>
#include <QString>

namespace busaddr {

// PortChoice and LinkOpen. LinkOpen is shown as the indicator's colour, so every
// change of it is announced.
class LinkState : public QObject {
    Q_OBJECT
public:
    static inline const QString kTcpChoice = QStringLiteral("TCP");

    bool linkOpen() const { return m_linkOpen; }
    void setLinkOpen(bool open);

    const QString& portChoice() const { return m_portChoice; }
    void setPortChoice(const QString& choice) { m_portChoice = choice; }
    // Exact, case-sensitive: "tcp" names a serial device.
    bool tcpChosen() const { return m_portChoice == kTcpChoice; }

signals:
    void linkOpenChanged(bool open);

private:
    bool m_linkOpen = false;
    QString m_portChoice = kTcpChoice;
};

} // namespace busaddr
