/*
 * Tests the main window with no bus behind it: its starting state and geometry, captions that fit,
 * tab order, the port selector with its converter fields and tooltip, and the link indicator.
 * Function keys act on release, and Alt+X is tried in many key orders. A real local TCP server
 * stops and comes back while the link is open, to show the indicator and messages following the
 * link.
 */
#include "window_fixture.h"

#include "app/spin_buttons.h"
#include "app/text_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolTip>

#include <vector>

namespace busaddr {
namespace {

using MainWindow = testing::WindowTest;

// The indicator is a disabled field, so its colour is read from the Disabled Base role.
QColor indicatorColour(const TForm1& window)
{
    return window.edColorRS->palette().color(QPalette::Disabled, QPalette::Base);
}

TEST_F(MainWindow, startsCompactClosedWithTcpSelected)
{
    EXPECT_EQ(window.windowTitle(), "Изменение адреса Контроллера и Адресного Датчика. v04");
    EXPECT_TRUE(window.compact());
    EXPECT_EQ(window.size(), QSize(609, 150));
    // 74 is 0x4A, the type the window starts with; it matches the compact height.
    EXPECT_EQ(window.ControllerType, 74);
    EXPECT_EQ(indicatorColour(window), QColor(Qt::red));
    EXPECT_FALSE(window.edColorRS->isEnabled());
    EXPECT_EQ(window.cbNcomm->currentText(), "TCP");
    EXPECT_EQ(window.cbNcomm->count(), 21);
    EXPECT_TRUE(window.edIP->isVisible());
    EXPECT_TRUE(window.edPort->isVisible());
    EXPECT_EQ(window.edPort->text(), "1001");
    EXPECT_EQ(window.meAdrK->text(), "10");
    EXPECT_EQ(window.meBegSpis->text(), "00");
    EXPECT_EQ(window.meEndSpis->text(), "FF");
    EXPECT_EQ(window.edAdrAD->text(), "0");
    EXPECT_EQ(window.edAdrADnew->text(), "1");
    EXPECT_FALSE(window.meSpisTmp->isVisible());
    // The sensor panel begins just below the compact client area.
    EXPECT_GE(window.sdFindAD->y(), window.height());
}

TEST_F(MainWindow, fullHeightShowsSensorPanel)
{
    window.setCompact(false);
    EXPECT_EQ(window.size(), QSize(609, 296));
    // At full height the sensor grid and the checkbox below it lie inside the window.
    EXPECT_LE(window.sgAD0->geometry().bottom(), window.height());
    EXPECT_LE(window.cbIncAdrADnew->geometry().bottom(), window.height());
}

TEST_F(MainWindow, gridsStartWithTheirHeaderAndWidths)
{
    // The sensor grid's header row numbers the positions 0 to 31.
    for (int column = 0; column < 32; ++column)
        EXPECT_EQ(window.sgAD0->cell(column, 0), QString::number(column));
    EXPECT_EQ(window.sgAD0->rows(), 3);
    EXPECT_EQ(window.sgDataAVSId->columnWidthPx(3), 31);
    EXPECT_EQ(window.sgKontr->columnWidthPx(0), 85);
    EXPECT_EQ(window.sgKontr->columnWidthPx(1), 167);
    EXPECT_EQ(window.sgKontr->rows(), 1);
}

TEST_F(MainWindow, everyCaptionFitsItsControl)
{
    window.setCompact(false);
    // Full height, so the sensor panel's controls are measured too; each caption must fit in width
    // and its font in height.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        QString text;
        int room = w->width();
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            text = b->text();
            room -= 4; // the button's bevel
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            text = l->text();
            // A label may grow, but not into the control beside it.
            for (QWidget* other : window.findChildren<QWidget*>())
                if (other != l && other->isVisible() && other->y() <= l->y() && other->geometry().bottom() >= l->y()
                    && other->x() > l->x())
                    room = std::min(room + 100, other->x() - l->x());
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            text = c->text();
            room -= 18; // the box and its gap
        } else {
            continue;
        }
        EXPECT_LE(w->fontMetrics().horizontalAdvance(text), room) << w->objectName().toStdString();
        EXPECT_LE(w->fontMetrics().height(), w->height()) << w->objectName().toStdString();
    }
}

TEST_F(MainWindow, refusalsAndAFiveDigitPortShowWhole)
{
    window.setCompact(false);
    // The longest refusals and a five-digit port must show in full in their fields.
    const std::vector<std::pair<QLineEdit*, QStringList>> fields {
        { window.edMessK, { "Нет АVSid", "Адрес занят" } },
        { window.edMessAD, { "Нет АVSid", "Др. линия", "Вне диап." } },
        { window.edPasp, { "Вне диап." } },
        { window.edPort, { "10001", "65535" } },
    };
    for (const auto& [field, texts] : fields)
        for (const QString& text : texts)
            EXPECT_TRUE(testing::ShowsWhole(*field, text)) << field->objectName().toStdString() << ": " << text.toStdString();
    // The port field keeps a fixed size of 33 by 21 px.
    EXPECT_EQ(window.edPort->size(), QSize(33, 21));
}

TEST_F(MainWindow, pushButtonsLeaveFocusWhereItWas)
{
    window.meAdrK->setFocus();
    // The selector holds 99, which gives the busy-port message when the link is opened.
    window.cbNcomm->setEditText("99");
    QTest::mouseClick(window.sdOnOfRs, Qt::LeftButton);
    // The click on the port button must leave focus on the address field.
    EXPECT_EQ(QApplication::focusWidget(), window.meAdrK);
    EXPECT_EQ(window.edMessK->text(), "Порт занят");
}

TEST_F(MainWindow, selectorShowsConverterFieldsOnlyForExactTcp)
{
    const QList<QWidget*> fields { window.lbIP, window.edIP, window.lbPort, window.edPort };
    // Only the exact text TCP shows the converter fields; every text, tcp included, becomes the
    // link's port choice.
    for (const char* text : { "3", "tcp", "TCP", "/dev/ttyUSB0" }) {
        window.cbNcomm->setEditText(text);
        for (QWidget* f : fields)
            EXPECT_EQ(f->isVisible(), QString(text) == "TCP") << text << " " << f->objectName().toStdString();
        EXPECT_EQ(window.link.portChoice(), text);
    }
}

TEST_F(MainWindow, selectorHoldsExactlyWhatWasTyped)
{
    window.cbNcomm->setFocus();
    window.cbNcomm->lineEdit()->selectAll();
    QStringList seen;
    QObject::connect(window.cbNcomm, &QComboBox::editTextChanged, &window, [&](const QString& text) { seen << text; });

    QTest::keyClicks(window.cbNcomm, "tcp");
    QTest::keyClick(window.cbNcomm, Qt::Key_Return);

    // Each key gives exactly one change and no completion to TCP, and Return keeps tcp as typed.
    EXPECT_EQ(seen, (QStringList { "t", "tc", "tcp" }));
    EXPECT_EQ(window.cbNcomm->currentText(), "tcp");
    EXPECT_EQ(window.link.portChoice(), "tcp");
    EXPECT_FALSE(window.edIP->isVisible()) << "a device named tcp, not the converter";
}

TEST_F(MainWindow, selectorShowsItsWholeTextAsTooltip)
{
    EXPECT_EQ(window.cbNcomm->toolTip(), "TCP");

    const QString path = "/dev/serial/by-id/usb-adapter_0001-if00-port0";
    window.cbNcomm->setFocus();
    window.cbNcomm->lineEdit()->selectAll();
    QTest::keyClicks(window.cbNcomm, path);
    QLineEdit* text = window.cbNcomm->lineEdit();
    // The path must be wider than the field, otherwise the tooltip proves nothing.
    ASSERT_GT(text->fontMetrics().horizontalAdvance(path), text->width()) << "the field shows only part of it";
    EXPECT_EQ(window.cbNcomm->toolTip(), path);

    // Hovering the text part of the selector shows it.
    QHelpEvent hover(QEvent::ToolTip, text->rect().center(), text->mapToGlobal(text->rect().center()));
    QApplication::sendEvent(text, &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), path);
    QToolTip::hideText();

    QTest::keyClick(window.cbNcomm, Qt::Key_Backspace);
    // The tooltip follows every edit and every choice from the list.
    EXPECT_EQ(window.cbNcomm->toolTip(), path.chopped(1));
    window.cbNcomm->setCurrentIndex(3);
    EXPECT_EQ(window.cbNcomm->toolTip(), "3");
}

TEST_F(MainWindow, indicatorFollowsLinkState)
{
    // The indicator turns green when the link opens and red again when it closes.
    window.link.setLinkOpen(true);
    EXPECT_EQ(indicatorColour(window), QColor(Qt::green));
    window.link.setLinkOpen(false);
    EXPECT_EQ(indicatorColour(window), QColor(Qt::red));
}

TEST_F(MainWindow, functionKeyRunsPortButtonWhateverTheModifiers)
{
    window.cbNcomm->setEditText("99");
    release(Qt::Key_F1);
    EXPECT_EQ(window.edMessK->text(), "Порт занят");

    window.edMessK->clear();
    // Modifiers held with F1 don't stop it from running the port button.
    release(Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(window.edMessK->text(), "Порт занят");
}

TEST_F(MainWindow, heldKeyActsOnceOnRelease)
{
    window.cbNcomm->setEditText("99");
    // The press and an auto-repeated release do nothing; only the real release acts.
    QTest::keyPress(focused(), Qt::Key_F1);
    release(Qt::Key_F1, Qt::NoModifier, /*autoRepeat=*/true);
    EXPECT_EQ(window.edMessK->text(), "");
    release(Qt::Key_F1);
    EXPECT_EQ(window.edMessK->text(), "Порт занят");
}

TEST_F(MainWindow, altXExits_xAloneDoesNot)
{
    window.meBegSpis->setFocus();
    // X alone never exits; with Alt and Shift held it does.
    release(Qt::Key_X);
    EXPECT_EQ(terminations, 0);
    release(Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(terminations, 1);
}

// One key going down or up, as the window system reports it.
struct KeyStep {
    bool down;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat = false;
};

struct ChordCase {
    const char* name;
    std::vector<KeyStep> steps;
    int exits;
};

void PrintTo(const ChordCase& c, std::ostream* os) { *os << c.name; }

class AltX : public testing::WindowTest, public ::testing::WithParamInterface<ChordCase> {};

TEST_P(AltX, exitsOnReleaseOfXWithAltHeldAtItsPressOrRelease)
{
    window.meBegSpis->setFocus(); // the hex filter there drops X; the shortcut still sees it
    for (const KeyStep& step : GetParam().steps) {
        // Events go straight to the focused widget, so each step arrives with exactly the
        // modifiers and repeat flag it lists.
        QKeyEvent event(step.down ? QEvent::KeyPress : QEvent::KeyRelease, step.key, step.modifiers, QString(),
            step.autoRepeat);
        QApplication::sendEvent(focused(), &event);
    }
    EXPECT_EQ(terminations, GetParam().exits);
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr bool kDown = true;
constexpr bool kUp = false;

// Exit comes on the release of X when Alt was held at X's press or at its release; a held X that
// repeats still exits once, and Alt used with another key does not carry over to a later bare X.
INSTANTIATE_TEST_SUITE_P(Chords, AltX,
    ::testing::Values(
        ChordCase { "slow", { { kDown, Qt::Key_Alt, kAlt }, { kDown, Qt::Key_X, kAlt }, { kUp, Qt::Key_X, kAlt },
                                { kUp, Qt::Key_Alt, kNone } }, 1 },
        ChordCase { "quick_altLetGoFirst", { { kDown, Qt::Key_Alt, kAlt }, { kDown, Qt::Key_X, kAlt },
                                               { kUp, Qt::Key_Alt, kNone }, { kUp, Qt::Key_X, kNone } }, 1 },
        ChordCase { "altOnlyAtRelease", { { kDown, Qt::Key_X, kNone }, { kDown, Qt::Key_Alt, kAlt },
                                            { kUp, Qt::Key_X, kAlt } }, 1 },
        ChordCase { "xStillDown", { { kDown, Qt::Key_Alt, kAlt }, { kDown, Qt::Key_X, kAlt } }, 0 },
        ChordCase { "xStillDownAltLetGo", { { kDown, Qt::Key_Alt, kAlt }, { kDown, Qt::Key_X, kAlt },
                                              { kUp, Qt::Key_Alt, kNone } }, 0 },
        ChordCase { "heldXRepeatsButExitsOnce",
            { { kDown, Qt::Key_Alt, kAlt }, { kDown, Qt::Key_X, kAlt }, { kUp, Qt::Key_X, kAlt, true },
                { kDown, Qt::Key_X, kAlt, true }, { kUp, Qt::Key_Alt, kNone }, { kUp, Qt::Key_X, kNone } },
            1 },
        ChordCase { "xAlone", { { kDown, Qt::Key_X, kNone }, { kUp, Qt::Key_X, kNone } }, 0 },
        ChordCase { "xAloneAfterAQuickChord",
            { { kDown, Qt::Key_X, kAlt }, { kUp, Qt::Key_X, kNone }, { kDown, Qt::Key_X, kNone },
                { kUp, Qt::Key_X, kNone } },
            1 },
        ChordCase { "altWentWithAnotherKey", { { kDown, Qt::Key_Alt, kAlt }, { kDown, Qt::Key_A, kAlt },
                                                 { kUp, Qt::Key_Alt, kNone }, { kUp, Qt::Key_A, kNone },
                                                 { kDown, Qt::Key_X, kNone }, { kUp, Qt::Key_X, kNone } }, 0 }));

TEST_F(MainWindow, exitButtonAndCloseBoxExit)
{
    // The exit button and the close box each end the program once.
    QTest::mouseClick(window.sdExit, Qt::LeftButton);
    EXPECT_EQ(terminations, 1);
    window.close();
    EXPECT_EQ(terminations, 2);
}

TEST_F(MainWindow, shortcutKeyStillReachesFocusedControl)
{
    // Counts the releases that reach the sensor address field without consuming them.
    struct Seen : QObject {
        int releases = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            releases += e->type() == QEvent::KeyRelease;
            return false;
        }
    } seen;
    window.cbNcomm->setEditText("99");
    window.edAdrAD->setFocus();
    window.edAdrAD->installEventFilter(&seen);

    release(Qt::Key_F1);

    EXPECT_EQ(window.edMessK->text(), "Порт занят");
    // The window ran F1, and the focused field still got its release once.
    EXPECT_EQ(seen.releases, 1);
}

TEST_F(MainWindow, tabVisitsControlsInTheirOrder)
{
    window.setCompact(false);
    window.edMessK->setFocus();
    QStringList visited;
    for (int i = 0; i < 20; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Nineteen controls and then back to the first: the twentieth visit is edMessK again.
    const QStringList expected { "edMessK", "meAdrK", "spAdrK", "sgDataAVSId", "cbNcomm", "sgAD0", "snAdrAD", "edPasp",
        "edMessAD", "snAdrADnew", "edAdrAD", "edAdrADnew", "cbIncAdrADnew", "edIP", "edPort", "sgKontr", "snAdrKavs",
        "meBegSpis", "meEndSpis", "edMessK" };
    EXPECT_EQ(visited, expected);
}

// The converter goes away while the link is open, and comes back: the reopen after the drop
// is refused, so the window shows no link until F1 connects again.
TEST_F(MainWindow, converterRestart_showsNoLinkUntilF1ConnectsAgain)
{
    QTcpServer converter;
    // A real server on a port the system picks, listening on the local address only.
    ASSERT_TRUE(converter.listen(QHostAddress::LocalHost));
    const quint16 port = converter.serverPort();
    int accepted = 0;
    QList<QTcpSocket*> clients;
    // Takes every pending connection and counts it, since one F1 may open more than one.
    const auto takeClients = [&] {
        while (QTcpSocket* client = converter.nextPendingConnection()) {
            ++accepted;
            clients << client;
        }
    };
    QObject::connect(&converter, &QTcpServer::newConnection, &converter, takeClients);
    window.edIP->setText("127.0.0.1");
    window.edPort->setText(QString::number(port));
    // The connect wait is 100 ms: a loaded machine may need another press.
    const auto connectWithF1 = [&] {
        for (int tries = 0; tries < 5 && !window.link.linkOpen(); ++tries)
            release(Qt::Key_F1);
    };

    connectWithF1();
    ASSERT_TRUE(window.link.linkOpen()) << window.edMessK->text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted >= 2; }, 10000)) << "the wait's connection and the link's";

    // Listening stops first, so that nothing takes the reopen; then the connections close.
    converter.close();
    for (QTcpSocket* client : std::as_const(clients))
        client->disconnectFromHost();
    // Waits up to 10 s for the window to notice that the connections were dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.link.linkOpen(); }, 10000));
    EXPECT_EQ(indicatorColour(window), QColor(Qt::red));
    EXPECT_EQ(window.edMessK->text(), "Нет соединения");
    // The drop is reported by exactly one error.
    EXPECT_EQ(errors.shown.size(), 1) << errors.shown.join(" | ").toStdString();
    EXPECT_FALSE(window.linkManager().tcp().isActive());

    const int acceptedBefore = accepted;
    // Listens again on the same port, so the port field set earlier still points at it.
    ASSERT_TRUE(converter.listen(QHostAddress::LocalHost, port));
    connectWithF1();
    EXPECT_TRUE(window.link.linkOpen());
    EXPECT_EQ(indicatorColour(window), QColor(Qt::green));
    EXPECT_EQ(window.edMessK->text(), "Соед. установлено");
    EXPECT_TRUE(QTest::qWaitFor([&] { return accepted >= acceptedBefore + 2; }, 10000));
    EXPECT_TRUE(window.linkManager().tcp().isActive());
}

TEST_F(MainWindow, exchangeOverClosedLinkReportsInControllerMessage)
{
    // Command code 1 over a closed converter link fails with the no-connection message; over a
    // closed serial choice, 3, it fails with the closed-port message.
    window.request.CommandCode = 1;
    EXPECT_FALSE(window.exchange());
    EXPECT_EQ(window.edMessK->text(), "Нет соединения");

    window.cbNcomm->setEditText("3");
    EXPECT_FALSE(window.exchange());
    EXPECT_EQ(window.edMessK->text(), "Порт закрыт");
}

} // namespace
} // namespace busaddr
