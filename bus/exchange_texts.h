#pragma once

#include <QString>

namespace busaddr {

// What an exchange leaves in the controller's message. The window shows these as they are; the
// command line maps them to words of its own, so both take them from here.
inline const QString kExchangeNoConnection = QStringLiteral("Нет соединения");
inline const QString kExchangePortClosed = QStringLiteral("Порт закрыт");
inline const QString kExchangeRequestTooLong = QStringLiteral("Слишком длинный запрос");
inline const QString kExchangeNoConverterAnswer = QStringLiteral("Нет ответа Tcp");
inline const QString kExchangeNoReply = QStringLiteral("Нет ответа контр.");
inline const QString kExchangeChecksumError = QStringLiteral("Ошибка KS");
inline const QString kExchangeAccepted = QStringLiteral("O.Key");

} // namespace busaddr
