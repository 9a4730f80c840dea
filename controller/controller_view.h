#pragma once

#include "bus/exchange_context.h"
#include "controller/shown_controller.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace busaddr {

// The window controls and state the controller operations read and write.
class ControllerView {
public:
    virtual ~ControllerView() = default;

    virtual QString selectorText() const = 0;                          // cbNcomm
    virtual QString controllerAddressText() const = 0;                 // meAdrK
    virtual void setControllerAddressText(const QString& text) = 0;
    virtual void setControllerMessage(const QString& text) = 0;        // edMessK
    virtual QString identityCell(int column) const = 0;                // sgDataAVSId
    virtual void setIdentityCell(int column, const QString& text) = 0;
    virtual std::uint8_t controllerType() const = 0;                   // ControllerType
    virtual void setControllerType(std::uint8_t type) = 0;
    // Whose identity the grid shows; nothing before the first read and after a search has
    // emptied the grid.
    virtual std::optional<ShownController> shownController() const = 0;
    virtual void setShownController(const std::optional<ShownController>& controller) = 0;
    // An identity read shows the controller at this address: what the window shows of
    // another controller's sensors goes.
    virtual void identityShown(std::uint8_t address) = 0;
    // The shown controller has moved: what the window shows of its sensors is still its own.
    virtual void shownControllerMoved(std::uint8_t from, std::uint8_t to) = 0;
    // An address write went out to the controller at `from`; `outcome` is what edMessK shows
    // of it. The window keeps a record of every one.
    virtual void addressWriteAttempted(std::uint8_t from, std::uint8_t to, const QString& outcome)
    {
        (void)from, (void)to, (void)outcome;
    }
    virtual void setSensorPanelShown(bool shown) = 0;                  // the window's height
    virtual QString listStartText() const = 0;                         // meBegSpis
    virtual QString listEndText() const = 0;                           // meEndSpis
    virtual void setProbedAddress(const QString& text) = 0;            // meSpisTmp
    virtual void setProbedAddressShown(bool shown) = 0;
    // sgKontr: a single row with empty cells.
    virtual void clearList() = 0;
    // Fills a row of sgKontr, adding empty rows up to it first.
    virtual void setListRow(int row, const QString& identity, const QString& name) = 0;
    virtual QString currentListIdentity() const = 0;                   // column 0 of the current row
    // Handles what the technician did meanwhile (a key, a click, a timer).
    virtual void processMessages() = 0;
    // A search or list is running: the window offers no other request meanwhile.
    virtual void setControllerLoopActive(bool active) = 0;
    virtual ExchangeContext exchangeContext() = 0;
};

} // namespace busaddr
