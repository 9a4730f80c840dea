// The controller buttons and the controls the controller operations reach.
#include "main_window.h"

#include "app/text_grid.h"
#include "controller/address_change.h"
#include "controller/identity_read.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace busaddr {

// Each handler here only forwards. Identity and address writes go to free functions that take the
// window as their view; search, list and taking a listed row go to the window's ControllerSearch.
void TForm1::sdAVSClick() { ShowControllerIdentity(*this); }
void TForm1::sdFindKClick() { m_search.search(); }
void TForm1::sdSpisKClick() { m_search.list(); }
void TForm1::sdWadrKClick() { WriteNewControllerAddress(*this); }
// The spin buttons step by +1 or -1; the address arithmetic lives in the step functions.
void TForm1::spAdrKUpClick() { StepControllerAddress(*this, +1); }
void TForm1::spAdrKDownClick() { StepControllerAddress(*this, -1); }
void TForm1::snAdrKavsUpClick() { StepNewControllerAddress(*this, +1); }
void TForm1::snAdrKavsDownClick() { StepNewControllerAddress(*this, -1); }
void TForm1::sgKontrDblClick() { m_search.takeListedAddress(); }

QString TForm1::controllerAddressText() const { return meAdrK->text(); }
void TForm1::setControllerAddressText(const QString& text) { meAdrK->setText(text); }
QString TForm1::identityCell(int column) const { return sgDataAVSId->cell(column, 0); }
void TForm1::setIdentityCell(int column, const QString& text) { sgDataAVSId->setCell(column, 0, text); }
QString TForm1::listStartText() const { return meBegSpis->text(); }
QString TForm1::listEndText() const { return meEndSpis->text(); }
void TForm1::setProbedAddress(const QString& text) { meSpisTmp->setText(text); }
void TForm1::setProbedAddressShown(bool shown) { meSpisTmp->setVisible(shown); }

// Clearing keeps one row and blanks both of its cells instead of removing every row.
void TForm1::clearList()
{
    sgKontr->setRows(1);
    sgKontr->setCell(0, 0, QString());
    sgKontr->setCell(1, 0, QString());
}

void TForm1::setListRow(int row, const QString& identity, const QString& name)
{
    // The list only grows: a row past the end adds rows up to it. For example, row 4 on a 2-row
    // list makes 5 rows.
    if (sgKontr->rows() < row + 1)
        sgKontr->setRows(row + 1);
    sgKontr->setCell(0, row, identity);
    sgKontr->setCell(1, row, name);
    // The newest row stays in view while the list fills.
    sgKontr->scrollToItem(sgKontr->item(row, 0));
}

QString TForm1::currentListIdentity() const
{
    // With no current row (currentRow() is -1), the identity in row 0 is used.
    return sgKontr->cell(0, std::max(0, sgKontr->currentRow()));
}

void TForm1::processMessages()
{
    // Dispatches the pending events, so the window repaints and takes input while the caller keeps
    // running.
    QCoreApplication::processEvents();
}

void TForm1::setControllerLoopActive(bool active)
{
    // Turning the loop off sets Loop::None, whichever loop was set before.
    setLoop(active ? Loop::Controller : Loop::None);
}

} // namespace busaddr
