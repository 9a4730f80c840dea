#pragma once

#include "app/shortcuts.h"
#include "bus/request.h"
#include "controller/controller_search.h"
#include "controller/controller_view.h"
#include "link/link_manager.h"
#include "sensor/sensor_view.h"
#include "link/link_state.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace busaddr {

class ErrorSink;
class HexFilter;
class SpinButtons;
class TextGrid;

// The one window of the tool. Controls carry the names the technician's manual uses.
class TForm1 : public QWidget, private LinkView, private ControllerView, private SensorView {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 609;
    static constexpr int kCompactClientHeight = 150; // ends just above the sensor panel
    static constexpr int kFullClientHeight = 296;
    static constexpr std::uint8_t kInitialControllerType = 74;

    explicit TForm1(ErrorSink& errors, QWidget* parent = nullptr);
    ~TForm1() override;

    // Link row
    QLineEdit* edColorRS;
    QPushButton* sdOnOfRs;
    QComboBox* cbNcomm;
    QLabel* lbIP;
    QLineEdit* edIP;
    QLabel* lbPort;
    QLineEdit* edPort;
    QPushButton* sdExit;
    // Controller rows
    QPushButton* sdFindK;
    QLineEdit* meAdrK;
    SpinButtons* spAdrK;
    QLineEdit* edMessK;
    TextGrid* sgKontr;
    QPushButton* sdAVS;
    TextGrid* sgDataAVSId;
    SpinButtons* snAdrKavs;
    QPushButton* SpeedButton1;
    QLineEdit* meSpisTmp;
    QPushButton* sdSpisK;
    QLineEdit* meBegSpis;
    QLineEdit* meEndSpis;
    // Sensor panel
    QPushButton* sdFindAD;
    QPushButton* sdPsstAd;
    QLineEdit* edPasp;
    TextGrid* sgAD0;
    QPushButton* sdWAad;
    QLineEdit* edMessAD;
    QPushButton* sdFndWadr;
    QLabel* stAdrAD;
    QLineEdit* edAdrAD;
    SpinButtons* snAdrAD;
    QLabel* stAdrADnew;
    QLineEdit* edAdrADnew;
    SpinButtons* snAdrADnew;
    QCheckBox* cbIncAdrADnew;

    // State that lives as long as the window.
    LinkState link;
    RequestState request;
    std::uint8_t ControllerType = kInitialControllerType;
    // The controller whose identity sgDataAVSId shows (ControllerView::shownController).
    std::optional<ShownController> shown;

    // One request/reply exchange over the chosen link, with its outcome in edMessK.
    // True only for an accepted reply; its data then stand in request.ReplyBuffer.
    bool exchange();
    // What an exchange works on: the request state, the link, edMessK.
    ExchangeContext exchangeContext() override;

    ControllerSearch& controllerSearch() { return m_search; }
    // A search, list, survey or find-and-write is running.
    bool loopRunning() const { return m_loop != Loop::None; }

    LinkManager& linkManager() { return *m_linkManager; }

    // The window's client height: compact hides the sensor panel.
    void setCompact(bool compact);
    bool compact() const { return height() == kCompactClientHeight; }

    // What ending the program means; tests put a recorder here.
    std::function<void()> terminate;

    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    static int layoutIndependentKey(const QKeyEvent& event);

    // Handlers
    void sdOnOfRsClick();
    void cbNcommChange();
    void sdExitClick();
    void sdAVSClick();
    void sdFindKClick();
    void sdSpisKClick();
    void sdWadrKClick();
    void spAdrKUpClick();
    void spAdrKDownClick();
    void snAdrKavsUpClick();
    void snAdrKavsDownClick();
    void sgKontrDblClick();
    void sdFindADClick();
    void sdPsstAdClick();
    void sdWAadClick();
    void sdFndWadrClick();
    void snAdrADUpClick();
    void snAdrADDownClick();
    void snAdrADnewUpClick();
    void snAdrADnewDownClick();
    void edAdrADKeyUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void createLinkRow();
    void createControllerRows();
    void createSensorPanel();
    void setTabOrder();
    void nameControls();
    void paintIndicator(bool open);
    // Runs a handler; an error the socket layer raised ends it and is shown.
    void run(const std::function<void()>& handler);
    void bind(QPushButton* button, Shortcut shortcut, void (TForm1::*handler)());
    void bindSpin(SpinButtons* spin, void (TForm1::*up)(), void (TForm1::*down)());

    // While a loop runs, the other requests are not offered: their buttons are disabled and
    // their keys do nothing. The search and the list still take F2 and F3, as a stop.
    enum class Loop { None, Controller, Sensor };
    void setLoop(Loop loop);
    bool shortcutAllowed(Shortcut shortcut) const;
    // An exit asked for during a loop: the search and list stop early, the others run out.
    void exitWhenIdle();

    // LinkView
    QString selectorText() const override;
    QString ipText() const override;
    QString portText() const override;
    void setControllerMessage(const QString& text) override;
    void setConverterFieldsVisible(bool visible) override;

    // ControllerView
    QString controllerAddressText() const override;
    void setControllerAddressText(const QString& text) override;
    QString identityCell(int column) const override;
    void setIdentityCell(int column, const QString& text) override;
    std::uint8_t controllerType() const override { return ControllerType; }
    void setControllerType(std::uint8_t type) override { ControllerType = type; }
    std::optional<ShownController> shownController() const override { return shown; }
    void setShownController(const std::optional<ShownController>& controller) override { shown = controller; }
    void identityShown(std::uint8_t address) override;
    void shownControllerMoved(std::uint8_t from, std::uint8_t to) override;
    void addressWriteAttempted(std::uint8_t from, std::uint8_t to, const QString& outcome) override;
    void setSensorPanelShown(bool shown) override { setCompact(!shown); }
    QString listStartText() const override;
    QString listEndText() const override;
    void setProbedAddress(const QString& text) override;
    void setProbedAddressShown(bool shown) override;
    void clearList() override;
    void setListRow(int row, const QString& identity, const QString& name) override;
    QString currentListIdentity() const override;
    void processMessages() override;
    void setControllerLoopActive(bool active) override;

    // SensorView
    QString oldAddressText() const override;
    void setOldAddressText(const QString& text) override;
    QString newAddressText() const override;
    void setNewAddressText(const QString& text) override;
    bool incrementNewAddress() const override;
    void setKindText(const QString& text) override;
    void setSensorMessage(const QString& text) override;
    void setSurveyCell(int row, int column, const QString& text) override;
    void setSensorLoopActive(bool active) override;
    bool sensorControllerInView() const override;
    SensorResultsOf& resultsOf() override { return m_sensorResultsOf; }
    void sensorWriteAttempted(std::uint8_t controller, int oldAddress, int newAddress, const QString& outcome) override;

    // Appends a line to the change journal; a journal that cannot be written is passed over.
    void recordChange(std::uint8_t controller, const QString& what, const QString& oldAddress,
        const QString& newAddress, const QString& outcome);

    ErrorSink& m_errors;
    HexFilter* m_hexFilter;
    LinkManager* m_linkManager;
    std::map<Shortcut, void (TForm1::*)()> m_shortcutHandlers;
    AltChords m_altChords;
    ControllerSearch m_search { *this };
    Loop m_loop = Loop::None;
    bool m_exitPending = false;
    SensorResultsOf m_sensorResultsOf;
    // A key edited edAdrAD since its last key release: only then does its rule run.
    bool m_oldAddressEdited = false;
};

} // namespace busaddr
