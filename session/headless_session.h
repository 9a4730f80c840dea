#pragma once

#include "bus/request.h"
#include "controller/controller_search.h"
#include "controller/controller_view.h"
#include "link/link_manager.h"
#include "link/link_state.h"
#include "sensor/sensor_view.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace busaddr {

class ErrorSink;

// The operations without a window, for a benchmark, a soak test or a command-line front
// end: the controls the window would show are plain fields, and every operation runs
// the same code as the window's buttons.
class HeadlessSession : public QObject, private LinkView, public ControllerView, public SensorView {
    Q_OBJECT
public:
    // What the window's controls would hold; the defaults are the window's at start.
    struct Fields {
        QString selector = LinkState::kTcpChoice; // cbNcomm
        QString ip;                               // edIP
        QString port;                             // edPort
        QString controllerMessage;                // edMessK
        QString controllerAddress = QStringLiteral("10"); // meAdrK
        std::array<QString, 4> identity;          // sgDataAVSId
        QString listStart = QStringLiteral("00"); // meBegSpis
        QString listEnd = QStringLiteral("FF");   // meEndSpis
        QString probed;                           // meSpisTmp
        bool probedShown = false;
        std::vector<std::pair<QString, QString>> list { { QString(), QString() } }; // sgKontr
        int currentListRow = 0;
        bool sensorPanel = false;                 // the window's tall form
        QString oldAddress = QStringLiteral("0"); // edAdrAD
        QString newAddress = QStringLiteral("1"); // edAdrADnew
        bool incrementNewAddress = false;         // cbIncAdrADnew
        QString kind;                             // edPasp
        QString sensorMessage;                    // edMessAD
        std::array<std::array<QString, 32>, 3> survey; // sgAD0 rows 0-2 (row 0: the header, unused)
    };

    explicit HeadlessSession(ErrorSink& errors, QObject* parent = nullptr);
    ~HeadlessSession() override;

    Fields fields;
    LinkState link;
    RequestState request;
    std::uint8_t ControllerType = 74;
    // The controller whose identity the fields show (ControllerView::shownController).
    std::optional<ShownController> shown;
    // Which controller the survey fields and the kind field are of.
    SensorResultsOf sensorResultsOf;
    // Runs at every "process pending window messages" of an operation, after the events.
    std::function<void()> meanwhile;

    // The port selector takes this text, as if typed (closes a link open on another port).
    void choosePort(const QString& selector);
    // The Port button (F1); true when the link is open afterwards.
    bool portButton();
    void identityRead();          // АVSid
    void search();                // F2
    void list();                  // F3
    void writeControllerAddress(); // F4
    void surveySensors();         // F5
    void writeSensor();           // F6
    void findAndWriteSensor();    // F7
    void querySensor();           // F8

    ControllerSearch& controllerSearch() { return m_search; }
    LinkManager& linkManager() { return m_linkManager; }

    // ControllerView and SensorView
    QString selectorText() const override { return fields.selector; }
    QString controllerAddressText() const override { return fields.controllerAddress; }
    void setControllerAddressText(const QString& text) override { fields.controllerAddress = text; }
    void setControllerMessage(const QString& text) override { fields.controllerMessage = text; }
    QString identityCell(int column) const override { return fields.identity.at(column); }
    void setIdentityCell(int column, const QString& text) override { fields.identity.at(column) = text; }
    std::uint8_t controllerType() const override { return ControllerType; }
    void setControllerType(std::uint8_t type) override { ControllerType = type; }
    std::optional<ShownController> shownController() const override { return shown; }
    void setShownController(const std::optional<ShownController>& controller) override { shown = controller; }
    void identityShown(std::uint8_t address) override;
    void shownControllerMoved(std::uint8_t from, std::uint8_t to) override;
    void setSensorPanelShown(bool shown) override { fields.sensorPanel = shown; }
    QString listStartText() const override { return fields.listStart; }
    QString listEndText() const override { return fields.listEnd; }
    void setProbedAddress(const QString& text) override { fields.probed = text; }
    void setProbedAddressShown(bool shown) override { fields.probedShown = shown; }
    void clearList() override { fields.list.assign(1, {}); }
    void setListRow(int row, const QString& identity, const QString& name) override;
    QString currentListIdentity() const override { return fields.list.at(fields.currentListRow).first; }
    void processMessages() override;
    void setControllerLoopActive(bool) override {}
    ExchangeContext exchangeContext() override;
    QString oldAddressText() const override { return fields.oldAddress; }
    void setOldAddressText(const QString& text) override { fields.oldAddress = text; }
    QString newAddressText() const override { return fields.newAddress; }
    void setNewAddressText(const QString& text) override { fields.newAddress = text; }
    bool incrementNewAddress() const override { return fields.incrementNewAddress; }
    void setKindText(const QString& text) override { fields.kind = text; }
    void setSensorMessage(const QString& text) override { fields.sensorMessage = text; }
    void setSurveyCell(int row, int column, const QString& text) override { fields.survey.at(row).at(column) = text; }
    void setSensorLoopActive(bool) override {}
    bool sensorControllerInView() const override { return SensorLinesInView(shown, fields.controllerAddress); }
    SensorResultsOf& resultsOf() override { return sensorResultsOf; }

private:
    // LinkView
    QString ipText() const override { return fields.ip; }
    QString portText() const override { return fields.port; }
    void setConverterFieldsVisible(bool) override {}

    // An error the socket layer raises ends the operation and goes to the error sink.
    void run(const std::function<void()>& operation);

    ErrorSink& m_errors;
    LinkManager m_linkManager;
    ControllerSearch m_search { *this };
};

} // namespace busaddr
