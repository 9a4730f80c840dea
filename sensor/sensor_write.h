#pragma once

#include "bus/exchange_context.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace busaddr {

class ErrorSink;
class SensorView;

// Texts of the address write in edMessAD.
inline const QString kSensorWritten = QStringLiteral("O.Key");
inline const QString kSensorWriteError = QStringLiteral("Ош.АД");

constexpr std::uint8_t kWriteDone = 0;
constexpr std::uint8_t kWriteSensorError = 1;

// "Зп нов.адр." (F6): gives the sensor at edAdrAD the address in edAdrADnew. Equal
// numbers send nothing. Refused in edMessAD before anything goes out: a controller that is
// not the one shown with sensor lines, an address no line has (old or new), and a new
// address on the other line. A write that goes out first empties edMessAD, so a reply
// without a text of its own, or a failed exchange, leaves it empty.
void WriteSensor(SensorView& view, ErrorSink& errors);

// The texts edMessAD shows for a write's reply: the write's own (0, 1, 64, 128) and the
// find-and-write's (0 and 1 only); empty where none is shown.
QString WriteReplyText(std::uint8_t reply);
QString FoundWriteReplyText(std::uint8_t reply);

// Sends the address write of the sensor at `sensorCode` and tells the view it went out, with
// the outcome the window shows: `replyText` of the reply, or the exchange's own message when
// there was none. The reply, or nothing.
std::optional<std::uint8_t> SendRecordedSensorWrite(SensorView& view, ExchangeContext& context,
    std::uint8_t controller, std::uint8_t sensorCode, int oldAddress, int newAddress,
    QString (*replyText)(std::uint8_t));

// After a write answered 0: "O.Key", the new address's text moves to edAdrAD and, with
// the +1 box ticked, edAdrADnew steps on by plain addition (31 gives 32).
void AcceptWrittenAddress(SensorView& view, const QString& newText, int newAddress);

} // namespace busaddr
