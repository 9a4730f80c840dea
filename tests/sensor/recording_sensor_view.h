/*
 * Stands in for the sensor panel in tests. Each SensorView getter returns a public field the test
 * sets, and each setter writes one. Calls that have no field of their own are recorded instead:
 * pauses, busy-mark changes, header writes and write attempts. A test builds it over a FakeBus,
 * sets the fields, runs a sensor operation, then checks both the fields and these records.
 */
#pragma once

#include "fake_bus.h"
#include "sensor/sensor_view.h"

#include <QStringList>

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace busaddr::test {

// The sensor panel's fields as plain values, over a FakeBus.
class RecordingSensorView : public SensorView {
public:
    // Every grid cell starts as "old", so a cell the operation never wrote can be told apart from
    // one it emptied.
    explicit RecordingSensorView(FakeBus& bus) : m_bus(bus)
    {
        for (auto& row : grid)
            row.fill(QStringLiteral("old"));
    }

    // The non-empty defaults, such as "before" for kind and message, let a test tell an untouched
    // field from one set to an empty text.
    QString controller = QStringLiteral("10");
    QString oldAddress = QStringLiteral("0");
    QString newAddress = QStringLiteral("1");
    bool increment = false;
    QString kind = QStringLiteral("before");
    QString message = QStringLiteral("before");
    std::array<std::array<QString, 32>, 3> grid;
    int headerWrites = 0;
    bool controllerInView = true; // meAdrK names the controller shown, one with sensor lines

    // What the window showed each time it handled its events.
    struct Pause {
        QString oldAddress;
        std::size_t framesSent;
    };
    std::vector<Pause> pauses;
    std::function<void()> onProcessMessages;
    std::vector<bool> loopActive; // every change, in order

    QString controllerAddressText() const override { return controller; }
    QString oldAddressText() const override { return oldAddress; }
    void setOldAddressText(const QString& text) override { oldAddress = text; }
    QString newAddressText() const override { return newAddress; }
    void setNewAddressText(const QString& text) override { newAddress = text; }
    bool incrementNewAddress() const override { return increment; }
    void setKindText(const QString& text) override { kind = text; }
    void setSensorMessage(const QString& text) override { message = text; }
    void setSurveyCell(int row, int column, const QString& text) override
    {
        // Row 0 is the header, so these writes are counted separately.
        if (row == 0)
            ++headerWrites;
        // at() throws std::out_of_range for a row outside 0-2 or a column outside 0-31 instead of
        // writing past the grid.
        grid.at(row).at(column) = text;
    }
    void processMessages() override
    {
        // Records the old address on show and how many frames the bus has sent so far, then runs
        // the test's hook, which may change fields in the middle of a loop.
        pauses.push_back({ oldAddress, m_bus.line.frames.size() });
        if (onProcessMessages)
            onProcessMessages();
    }
    void setSensorLoopActive(bool active) override { loopActive.push_back(active); }
    bool sensorControllerInView() const override { return controllerInView; }
    SensorResultsOf& resultsOf() override { return results; }
    SensorResultsOf results;
    ExchangeContext exchangeContext() override { return m_bus.context(); }
    // Every address write that went out, as "10: 3 -> 4 O.Key".
    std::vector<std::string> writes;
    void sensorWriteAttempted(std::uint8_t controller, int oldAddress, int newAddress, const QString& outcome) override
    {
        // std::to_string prints the controller byte as a decimal number.
        writes.push_back(std::to_string(controller) + ": " + std::to_string(oldAddress) + " -> "
            + std::to_string(newAddress) + " " + outcome.toStdString());
    }

private:
    FakeBus& m_bus;
};

} // namespace busaddr::test
