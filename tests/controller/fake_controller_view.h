/*
 * A ControllerView double whose public fields hold everything the controller operations read from
 * or write to the window, so a test sets inputs before a call and inspects them after. Messages
 * are appended to the fake bus's message list and exchangeContext returns that bus's context, so
 * window text and bus traffic live in one FakeBus. Shown-controller reads and moves, address write
 * attempts and loop changes are recorded in call order for exact comparison. The meanwhile hook
 * runs inside processMessages, so a test can act while an operation is still looping.
 */
#pragma once

#include "controller/controller_view.h"
#include "fake_bus.h"

#include <QStringList>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace busaddr::test {

// The window as the controller operations see it, over a fake bus.
class FakeControllerView : public ControllerView {
public:
    FakeBus bus;
    QString selector = QStringLiteral("1");
    QString controllerAddress = QStringLiteral("10");
    std::array<QString, 4> identity;
    std::uint8_t type = 74;
    std::optional<ShownController> shown;
    std::vector<std::string> shownEvents; // identityShown and shownControllerMoved, in order
    bool sensorPanel = false;
    QString listStart = QStringLiteral("00");
    QString listEnd = QStringLiteral("FF");
    QString probed;
    bool probedShown = false;
    // Starts with one empty row, the same state clearList restores, so currentListIdentity with
    // currentRow 0 works before any list is drawn.
    std::vector<std::pair<QString, QString>> rows { { QString(), QString() } };
    int currentRow = 0;
    std::vector<bool> loopActive; // every change, in order
    // Runs at every "process pending window messages", as a key the technician presses.
    std::function<void()> meanwhile;

    // The latest message sent to the window, or an empty string if none was.
    QString message() const { return bus.messages.isEmpty() ? QString() : bus.messages.back(); }

    QString selectorText() const override { return selector; }
    QString controllerAddressText() const override { return controllerAddress; }
    void setControllerAddressText(const QString& text) override { controllerAddress = text; }
    void setControllerMessage(const QString& text) override { bus.messages << text; }
    // at throws std::out_of_range for a column outside 0-3.
    QString identityCell(int column) const override { return identity.at(column); }
    void setIdentityCell(int column, const QString& text) override { identity.at(column) = text; }
    std::uint8_t controllerType() const override { return type; }
    void setControllerType(std::uint8_t t) override { type = t; }
    std::optional<ShownController> shownController() const override { return shown; }
    void setShownController(const std::optional<ShownController>& c) override { shown = c; }
    void identityShown(std::uint8_t address) override { shownEvents.push_back("read " + std::to_string(address)); }
    void shownControllerMoved(std::uint8_t from, std::uint8_t to) override
    {
        shownEvents.push_back("moved " + std::to_string(from) + " " + std::to_string(to));
    }
    // Every address write that went out, as "16 -> 18: O.Key".
    std::vector<std::string> writes;
    void addressWriteAttempted(std::uint8_t from, std::uint8_t to, const QString& outcome) override
    {
        writes.push_back(std::to_string(from) + " -> " + std::to_string(to) + ": " + outcome.toStdString());
    }
    void setSensorPanelShown(bool shown) override { sensorPanel = shown; }
    QString listStartText() const override { return listStart; }
    QString listEndText() const override { return listEnd; }
    void setProbedAddress(const QString& text) override { probed = text; }
    void setProbedAddressShown(bool shown) override { probedShown = shown; }
    void clearList() override { rows.assign(1, {}); }
    void setListRow(int row, const QString& id, const QString& name) override
    {
        // Grows the list to fit the row, padding with empty pairs: rows of size 1 and row 3 become
        // size 4, with rows 1 and 2 empty.
        if (rows.size() < static_cast<std::size_t>(row) + 1)
            rows.resize(row + 1);
        rows[row] = { id, name };
    }
    QString currentListIdentity() const override { return rows.at(currentRow).first; }
    void processMessages() override
    {
        if (meanwhile)
            meanwhile();
    }
    void setControllerLoopActive(bool active) override { loopActive.push_back(active); }
    ExchangeContext exchangeContext() override { return bus.context(); }
};

} // namespace busaddr::test
