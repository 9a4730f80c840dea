/*
 * Builds the tool's one window from controls at fixed pixel positions and wires each control to
 * its handler. Every click, spin and shortcut passes through run(), which shows a PlatformError's
 * message through the error sink instead of letting it escape. An application-wide event filter
 * sees this window's key presses and releases. On release it maps the key to a shortcut and
 * dispatches it only when the current loop allows. setLoop is where buttons are enabled for the
 * loop state, and where an exit asked for during a loop is finally carried out.
 */
#include "main_window.h"

#include "app/hex_filter.h"
#include "app/look.h"
#include "app/spin_buttons.h"
#include "app/text_grid.h"
#include "bus/exchange.h"
#include "link/error_sink.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace busaddr {

namespace {

const QString kCaption = QStringLiteral("Изменение адреса Контроллера и Адресного Датчика. v04");
// The converter's address as it leaves the factory bench; a private address.
const QString kDefaultConverterIp = QStringLiteral("192.168.1.200");
const QString kDefaultConverterPort = QStringLiteral("1001");

// Sets absolute geometry and returns the same widget, so a control is created and placed in one
// expression.
template <typename W>
W* place(W* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
    return widget;
}

// Buttons never take keyboard focus, so a click leaves focus in the field being edited. The hint
// passed in becomes the button's tooltip.
QPushButton* pushButton(QWidget* parent, const QString& text, const QString& hint)
{
    auto* button = new QPushButton(text, parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setToolTip(hint);
    return button;
}

// Labels size themselves to their text, so no caption is cut off.
QLabel* label(QWidget* parent, const QString& text, int left, int top)
{
    auto* l = new QLabel(text, parent);
    l->move(left, top);
    l->adjustSize();
    return l;
}

QLineEdit* editBox(QWidget* parent, const QString& text = {})
{
    auto* edit = new QLineEdit(text, parent);
    edit->setTextMargins(0, 0, 0, 0);
    return edit;
}

} // namespace

// The flags give the window a title, a system menu, and minimize and close buttons, but no
// maximize button. Its size is fixed later by setCompact.
TForm1::TForm1(ErrorSink& errors, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_errors(errors)
    , m_hexFilter(new HexFilter(this))
{
    // Set first, before any handler or exit path could call it.
    terminate = [] { QCoreApplication::exit(0); };
    setWindowTitle(kCaption);
    move(191, 113);

    // The controls must exist before the tab order, the object names and the link manager, which
    // all reach them through these pointers.
    createLinkRow();
    createControllerRows();
    createSensorPanel();
    setTabOrder();
    nameControls();

    // The link manager is created after the link row because it is given the window itself.
    // paintIndicator runs once, so the swatch shows the initial state before any change signal.
    m_linkManager = new LinkManager(link, *this, m_errors, this);
    connect(&link, &LinkState::linkOpenChanged, this, &TForm1::paintIndicator);
    paintIndicator(link.linkOpen());

    // Key preview: the window sees every key release before the focused control.
    qApp->installEventFilter(this);
    // Runs last, once every grid exists: it sets fonts, column widths and the compact size.
    FormCreate();
}

TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
}

void TForm1::createLinkRow()
{
    // A disabled field holding one space, used only as a colour swatch; paintIndicator sets its
    // base colour.
    edColorRS = place(editBox(this, QStringLiteral(" ")), 16, 24, 16, 21);
    edColorRS->setEnabled(false);
    sdOnOfRs = place(pushButton(this, QStringLiteral("Порт"), QStringLiteral("F1")), 32, 24, 33, 21);

    cbNcomm = place(new QComboBox(this), 64, 24, 49, 21);
    cbNcomm->setEditable(true);
    cbNcomm->setInsertPolicy(QComboBox::NoInsert);
    // The TCP choice is entry 0 and the numbers 1 to 20 follow it; index 0 starts the window with
    // TCP selected.
    cbNcomm->addItem(LinkState::kTcpChoice);
    for (int n = 1; n <= 20; ++n)
        cbNcomm->addItem(QString::number(n));
    cbNcomm->setCurrentIndex(0);
    // The selector holds exactly what was typed: "tcp" is a device name, not "TCP".
    cbNcomm->setCompleter(nullptr);

    lbIP = label(this, QStringLiteral("IP"), 123, 28);
    edIP = place(editBox(this, kDefaultConverterIp), 136, 24, 89, 21);
    lbPort = label(this, QStringLiteral("Port"), 226, 28);
    edPort = place(editBox(this, kDefaultConverterPort), 248, 24, 33, 21);
    // Five digits (10001 is a common converter port) need the field's inner margins too.
    edPort->setTextMargins(-2, 0, -3, 0);
    sdExit = place(pushButton(this, QStringLiteral("Выход"), QStringLiteral("Alt-X")), 288, 24, 41, 21);

    bind(sdOnOfRs, Shortcut::PortButton, &TForm1::sdOnOfRsClick);
    // Every change to the selector text, whether typed or picked, runs cbNcommChange through
    // run(), so a platform error is shown rather than thrown.
    connect(cbNcomm, &QComboBox::editTextChanged, this, [this] { run([this] { cbNcommChange(); }); });
    // The selector is narrow and shows a long device path cut; its tooltip holds the whole text.
    cbNcomm->setToolTip(cbNcomm->currentText());
    connect(cbNcomm, &QComboBox::editTextChanged, cbNcomm, &QWidget::setToolTip);
    bind(sdExit, Shortcut::Exit, &TForm1::sdExitClick);
}

void TForm1::createControllerRows()
{
    sdFindK = place(pushButton(this, QStringLiteral("Поиск К"), QStringLiteral("F2")), 16, 64, 52, 21);
    meAdrK = place(editBox(this), 66, 64, 22, 21);
    // The mask ">nn;_" uppercases input and holds two characters, shown as "_" when blank. The hex
    // filter narrows them further to 0-9 and A-F.
    meAdrK->setInputMask(QStringLiteral(">nn;_"));
    meAdrK->setText(QStringLiteral("10"));
    meAdrK->installEventFilter(m_hexFilter);
    spAdrK = place(new SpinButtons(this), 89, 65, 17, 20);
    edMessK = place(editBox(this), 120, 64, 105, 21);

    TextGrid::Shape list;
    list.columns = 2;
    list.rowHeight = 16;
    list.rangeSelect = true;
    list.scrollsRows = true;
    sgKontr = place(new TextGrid(list, this), 336, 24, 257, 105);
    sgKontr->setColumnWidthPx(0, 85);

    sdAVS = place(pushButton(this, QStringLiteral("АVSid"), QStringLiteral("АдрК,Верс,Р-р24,idПрг")), 16, 104, 36, 21);
    TextGrid::Shape identity;
    identity.columns = 4;
    identity.rowHeight = 17;
    identity.defaultColumnWidth = 17;
    identity.gridLines = false;
    sgDataAVSId = place(new TextGrid(identity, this), 51, 104, 86, 21);
    snAdrKavs = place(new SpinButtons(this), 137, 105, 15, 20);
    SpeedButton1 = place(pushButton(this, QStringLiteral("w"), QStringLiteral("F4")), 160, 104, 17, 21);

    meSpisTmp = place(editBox(this), 211, 104, 22, 21);
    // Read-only and hidden at start; setProbedAddressShown shows it.
    meSpisTmp->setReadOnly(true);
    meSpisTmp->hide();
    sdSpisK = place(pushButton(this, QStringLiteral("Список К"), QStringLiteral("F3")), 232, 104, 57, 21);
    // The list range defaults to 00..FF. Both ends pass through the hex filter but have no mask,
    // so their length is not limited.
    meBegSpis = place(editBox(this, QStringLiteral("00")), 288, 104, 22, 21);
    meEndSpis = place(editBox(this, QStringLiteral("FF")), 307, 104, 22, 21);
    meBegSpis->installEventFilter(m_hexFilter);
    meEndSpis->installEventFilter(m_hexFilter);

    bind(sdFindK, Shortcut::ControllerSearch, &TForm1::sdFindKClick);
    bind(sdSpisK, Shortcut::ControllerList, &TForm1::sdSpisKClick);
    bind(sdAVS, Shortcut::None, &TForm1::sdAVSClick);
    bind(SpeedButton1, Shortcut::AddressWrite, &TForm1::sdWadrKClick);
    bindSpin(spAdrK, &TForm1::spAdrKUpClick, &TForm1::spAdrKDownClick);
    bindSpin(snAdrKavs, &TForm1::snAdrKavsUpClick, &TForm1::snAdrKavsDownClick);
    // A double-click on any cell hands the list's current row to the search object.
    connect(sgKontr, &QTableWidget::cellDoubleClicked, this, [this] { run([this] { sgKontrDblClick(); }); });
}

void TForm1::createSensorPanel()
{
    sdFindAD = place(pushButton(this, QStringLiteral("Поиск АД"), QStringLiteral("F5")), 16, 152, 65, 21);
    sdPsstAd = place(pushButton(this, QStringLiteral("Паспорт"), QStringLiteral("F8")), 192, 152, 57, 21);
    edPasp = place(editBox(this), 248, 152, 81, 21);
    edPasp->setReadOnly(true);

    TextGrid::Shape sensors;
    sensors.columns = 32;
    // Row 0 is a fixed header; FormCreate fills it with the column numbers 0 to 31.
    sensors.rows = 3;
    sensors.rowHeight = 17;
    sensors.defaultColumnWidth = 17;
    sensors.fixedHeaderRow = true;
    sensors.rangeSelect = true;
    sgAD0 = place(new TextGrid(sensors, this), 16, 184, 580, 57);

    sdWAad = place(pushButton(this, QStringLiteral("Зп нов.адр."), QStringLiteral("F6")), 16, 256, 65, 21);
    edMessAD = place(editBox(this), 104, 256, 65, 21);
    edMessAD->setReadOnly(true);
    sdFndWadr = place(pushButton(this, QStringLiteral("Найти и зп."), QStringLiteral("F7")), 192, 256, 65, 21);
    stAdrAD = label(this, QStringLiteral("Стар.адр."), 288, 260);
    edAdrAD = place(editBox(this, QStringLiteral("0")), 343, 256, 25, 21);
    snAdrAD = place(new SpinButtons(this), 369, 257, 17, 20);
    stAdrADnew = label(this, QStringLiteral("Нов.адр."), 400, 260);
    edAdrADnew = place(editBox(this, QStringLiteral("1")), 448, 256, 25, 21);
    snAdrADnew = place(new SpinButtons(this), 473, 257, 17, 20);
    cbIncAdrADnew = place(new QCheckBox(QStringLiteral("Нов.адр + 1"), this), 512, 259, 81, 17);

    bind(sdFindAD, Shortcut::SensorSurvey, &TForm1::sdFindADClick);
    bind(sdPsstAd, Shortcut::SensorQuery, &TForm1::sdPsstAdClick);
    bind(sdWAad, Shortcut::SensorWrite, &TForm1::sdWAadClick);
    bind(sdFndWadr, Shortcut::SensorFindWrite, &TForm1::sdFndWadrClick);
    bindSpin(snAdrAD, &TForm1::snAdrADUpClick, &TForm1::snAdrADDownClick);
    bindSpin(snAdrADnew, &TForm1::snAdrADnewUpClick, &TForm1::snAdrADnewDownClick);
    // Only textEdited sets the flag, not textChanged. A setText from code leaves it unchanged, so
    // only the technician's typing arms the key-release rule.
    connect(edAdrAD, &QLineEdit::textEdited, this, [this] { m_oldAddressEdited = true; });
}

void TForm1::setTabOrder()
{
    // Tab goes from each entry to the next one: edMessK to meAdrK, meAdrK to spAdrK, and so on to
    // meSpisTmp. Focus starts in edMessK.
    const QList<QWidget*> order {
        edMessK, meAdrK, spAdrK, sgDataAVSId, edColorRS, cbNcomm, stAdrAD, sgAD0, stAdrADnew, snAdrAD, edPasp,
        edMessAD, snAdrADnew, edAdrAD, edAdrADnew, cbIncAdrADnew, edIP, edPort, sgKontr, snAdrKavs, meBegSpis,
        meEndSpis, meSpisTmp,
    };
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    edMessK->setFocus();
}

void TForm1::nameControls()
{
// Each control's object name is its member name, so findChild can locate it by that name.
#define BUSADDR_NAME(control) control->setObjectName(QStringLiteral(#control))
    BUSADDR_NAME(edColorRS); BUSADDR_NAME(sdOnOfRs); BUSADDR_NAME(cbNcomm); BUSADDR_NAME(lbIP);
    BUSADDR_NAME(edIP); BUSADDR_NAME(lbPort); BUSADDR_NAME(edPort); BUSADDR_NAME(sdExit);
    BUSADDR_NAME(sdFindK); BUSADDR_NAME(meAdrK); BUSADDR_NAME(spAdrK); BUSADDR_NAME(edMessK);
    BUSADDR_NAME(sgKontr); BUSADDR_NAME(sdAVS); BUSADDR_NAME(sgDataAVSId); BUSADDR_NAME(snAdrKavs);
    BUSADDR_NAME(SpeedButton1); BUSADDR_NAME(meSpisTmp); BUSADDR_NAME(sdSpisK); BUSADDR_NAME(meBegSpis);
    BUSADDR_NAME(meEndSpis); BUSADDR_NAME(sdFindAD); BUSADDR_NAME(sdPsstAd); BUSADDR_NAME(edPasp);
    BUSADDR_NAME(sgAD0); BUSADDR_NAME(sdWAad); BUSADDR_NAME(edMessAD); BUSADDR_NAME(sdFndWadr);
    BUSADDR_NAME(stAdrAD); BUSADDR_NAME(edAdrAD); BUSADDR_NAME(snAdrAD); BUSADDR_NAME(stAdrADnew);
    BUSADDR_NAME(edAdrADnew); BUSADDR_NAME(snAdrADnew); BUSADDR_NAME(cbIncAdrADnew);
#undef BUSADDR_NAME
}

void TForm1::FormCreate()
{
    useSmallCellFont(*sgDataAVSId);
    useSmallCellFont(*sgAD0);
    // Identity column 3 is widened to 31 pixels for four characters; the other three columns keep
    // the default 17.
    sgDataAVSId->setColumnWidthPx(3, 31);
    for (int column = 0; column < 32; ++column)
        sgAD0->setCell(column, 0, QString::number(column));
    sgKontr->setColumnWidthPx(1, 167);
    // The window starts at 609 x 150, with the sensor panel cut off below.
    setCompact(true);
}

void TForm1::setCompact(bool compact)
{
    setFixedSize(kClientWidth, compact ? kCompactClientHeight : kFullClientHeight);
}

void TForm1::paintIndicator(bool open)
{
    QPalette palette = edColorRS->palette();
    const QColor colour = open ? QColor(Qt::green) : QColor(Qt::red); // lime and red
    // All three colour groups get the colour, so the swatch shows it even though the field is
    // disabled.
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::Base, colour);
    edColorRS->setPalette(palette);
}

void TForm1::run(const std::function<void()>& handler)
{
    // Only PlatformError is caught; any other exception still leaves the handler and run().
    try {
        handler();
    } catch (const PlatformError& error) {
        m_errors.showError(error.message());
    }
}

void TForm1::bind(QPushButton* button, Shortcut shortcut, void (TForm1::*handler)())
{
    // A click always runs the handler. The shortcut table gets an entry only when a key is given,
    // so sdAVS has no key.
    connect(button, &QPushButton::clicked, this, [this, handler] { run([this, handler] { (this->*handler)(); }); });
    if (shortcut != Shortcut::None)
        m_shortcutHandlers[shortcut] = handler;
}

void TForm1::bindSpin(SpinButtons* spin, void (TForm1::*up)(), void (TForm1::*down)())
{
    connect(spin, &SpinButtons::up, this, [this, up] { run([this, up] { (this->*up)(); }); });
    connect(spin, &SpinButtons::down, this, [this, down] { run([this, down] { (this->*down)(); }); });
}

void TForm1::FormKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    // Which shortcut a key means depends on the key, its modifiers and the current ControllerType.
    const Shortcut shortcut = shortcutFor(key, modifiers, ControllerType);
    // A disallowed shortcut is dropped without any message.
    if (!shortcutAllowed(shortcut))
        return;
    const auto handler = m_shortcutHandlers.find(shortcut);
    if (handler != m_shortcutHandlers.end())
        run([this, h = handler->second] { (this->*h)(); });
}

bool TForm1::shortcutAllowed(Shortcut shortcut) const
{
    switch (shortcut) {
    // Port and exit are always allowed. Search and list are also allowed during their own
    // controller loop. Everything else needs no loop running.
    case Shortcut::PortButton:
    case Shortcut::Exit:
        return true;
    case Shortcut::ControllerSearch:
    case Shortcut::ControllerList:
        return m_loop != Loop::Sensor;
    default:
        return m_loop == Loop::None;
    }
}

void TForm1::setLoop(Loop loop)
{
    m_loop = loop;
    // The buttons follow the same three rules as shortcutAllowed, so clicks and keys are offered
    // in the same states.
    for (QPushButton* b : { sdAVS, SpeedButton1, sdFindAD, sdPsstAd, sdWAad, sdFndWadr })
        b->setEnabled(loop == Loop::None);
    for (QPushButton* b : { sdFindK, sdSpisK })
        b->setEnabled(loop != Loop::Sensor);
    // A sensor loop's grid and writes are of one controller: its address stays put meanwhile.
    meAdrK->setReadOnly(loop == Loop::Sensor);
    spAdrK->setEnabled(loop != Loop::Sensor);
    // A pending exit is carried out as soon as any loop ends.
    if (loop == Loop::None && m_exitPending) {
        m_exitPending = false;
        terminate();
    }
}

void TForm1::exitWhenIdle()
{
    // When idle, the program ends at once. Otherwise it waits for setLoop(None): a controller loop
    // is asked to stop early, while a sensor loop runs to its end.
    if (m_loop == Loop::None) {
        terminate();
        return;
    }
    m_exitPending = true;
    if (m_loop == Loop::Controller)
        m_search.requestStop();
}

int TForm1::layoutIndependentKey(const QKeyEvent& event)
{
    // Alt+X is a key position, not a letter: with a Cyrillic layout active the X key
    // types another letter. X11 keycode 53 is that key on every PC keyboard.
    constexpr quint32 kX11KeycodeOfX = 53;
    // Only under xcb is the native scan code an X11 keycode. On other platforms the key is taken
    // as the layout reports it.
    if (event.nativeScanCode() == kX11KeycodeOfX && QGuiApplication::platformName() == QLatin1String("xcb"))
        return Qt::Key_X;
    return event.key();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    // Only key events aimed at widgets of this window go further; all other events pass untouched.
    if ((!press && event->type() != QEvent::KeyRelease) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return false;
    // A key event travels from the focused control up to the window; act on its first stop only.
    QWidget* focus = QApplication::focusWidget();
    // When no control of this window has focus, the window itself is the first stop.
    QWidget* firstStop = (focus && focus->window() == this) ? focus : this;
    if (widget != firstStop)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeat is ignored, so holding a key fires its shortcut once, on release.
    if (key->isAutoRepeat())
        return false;
    const int code = layoutIndependentKey(*key);
    if (press) {
        // Presses are only recorded in m_altChords. The shortcut fires on release, with the
        // modifiers m_altChords returns for that key.
        m_altChords.keyPressed(code, key->modifiers());
        return false;
    }
    FormKeyUp(code, m_altChords.keyReleased(code, key->modifiers()));
    // Runs after the shortcut dispatch, on every key release in edAdrAD.
    if (widget == edAdrAD)
        run([this] { edAdrADKeyUp(); });
    return false; // the focused control still receives the key
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The window stays while a loop runs; it closes as soon as the loop has ended.
    if (loopRunning())
        event->ignore();
    else
        event->accept();
    // exitWhenIdle runs either way: when idle it ends the program now, and during a loop it
    // records the exit for later.
    exitWhenIdle();
}

ExchangeContext TForm1::exchangeContext()
{
    // The serial line and the TCP piece come from the link manager, so an exchange relies on the
    // constructor having created it.
    return { request, link, m_linkManager->serialLine(), m_linkManager->tcp(),
        [this](const QString& text) { edMessK->setText(text); } };
}

bool TForm1::exchange()
{
    ExchangeContext context = exchangeContext();
    return Exchange(context);
}

void TForm1::sdOnOfRsClick()
{
    m_linkManager->portButton();
}

void TForm1::cbNcommChange()
{
    m_linkManager->selectorChanged();
}

void TForm1::sdExitClick()
{
    exitWhenIdle();
}

QString TForm1::selectorText() const
{
    return cbNcomm->currentText();
}

QString TForm1::ipText() const
{
    return edIP->text();
}

QString TForm1::portText() const
{
    return edPort->text();
}

void TForm1::setControllerMessage(const QString& text)
{
    edMessK->setText(text);
}

void TForm1::setConverterFieldsVisible(bool visible)
{
    for (QWidget* w : { static_cast<QWidget*>(lbIP), static_cast<QWidget*>(lbPort), static_cast<QWidget*>(edIP),
             static_cast<QWidget*>(edPort) })
        w->setVisible(visible);
}

} // namespace busaddr
