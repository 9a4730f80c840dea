#pragma once

#include "bus/exchange_context.h"
#include "sensor/sensor_results.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace busaddr {

class ErrorSink;

// The window controls the sensor operations read and write.
class SensorView {
public:
    virtual ~SensorView() = default;
    virtual QString controllerAddressText() const = 0;        // meAdrK
    virtual QString oldAddressText() const = 0;               // edAdrAD
    virtual void setOldAddressText(const QString& text) = 0;
    virtual QString newAddressText() const = 0;               // edAdrADnew
    virtual void setNewAddressText(const QString& text) = 0;
    virtual bool incrementNewAddress() const = 0;             // cbIncAdrADnew ticked
    virtual void setKindText(const QString& text) = 0;        // edPasp
    virtual void setSensorMessage(const QString& text) = 0;   // edMessAD
    // sgAD0: row 1 is line 1, row 2 line 2; the header row 0 is never written.
    virtual void setSurveyCell(int row, int column, const QString& text) = 0;
    // Handles pending window events (a loop's step lets the window repaint).
    virtual void processMessages() = 0;
    // True while a survey or find-and-write runs: the window refuses other operations.
    virtual void setSensorLoopActive(bool active) = 0;
    // meAdrK names the controller whose identity the window shows, and it has sensor lines:
    // the only one the sensor writes may go to.
    virtual bool sensorControllerInView() const = 0;
    // Which controller the survey's rows and the query's result are of; kept by the view.
    virtual SensorResultsOf& resultsOf() = 0;
    // The window's request state and link, with edMessK as the controller message.
    virtual ExchangeContext exchangeContext() = 0;
    // A sensor address write went out to `controller`; `outcome` is what the window shows of
    // it. The window keeps a record of every one.
    virtual void sensorWriteAttempted(std::uint8_t controller, int oldAddress, int newAddress, const QString& outcome)
    {
        (void)controller, (void)oldAddress, (void)newAddress, (void)outcome;
    }
};

// What a sensor operation shows instead of sending an address a line does not have; unlike
// the sensor's own "Ош.АД" it is no answer from the bus.
inline const QString kSensorAddressRefused = QStringLiteral("Вне диап.");
// What a sensor write shows instead of moving a sensor to the other line's address.
inline const QString kSensorOtherLine = QStringLiteral("Др. линия");
// What a sensor write shows when meAdrK does not name the controller whose identity is shown.
inline const QString kSensorControllerNotInView = QStringLiteral("Нет АVSid");

// meAdrK read as two hex digits (HexFieldToByte).
std::uint8_t controllerAddress(const SensorView& view);

// A decimal address field; when it holds no number the conversion-error message is
// shown and nothing comes back.
std::optional<int> readAddressField(const QString& text, ErrorSink& errors);

} // namespace busaddr
