/*
 * Sets up and addresses the read-only grid: TextGrid builds the table from a Shape and installs
 * CellPainter for its cells, and cell, setCell, rows and setRows map user rows to table rows. With
 * a fixed header row, user row 0 is the horizontal header items and user row r is table row r-1,
 * so callers must go through these methods rather than the table's own. Sizes passed in and out
 * leave out the 1-pixel grid line, which the methods add or subtract only when grid lines are on.
 */
#include "text_grid.h"

#include <QHeaderView>
#include <QPainter>

namespace busaddr {

void CellPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view's palette and font win over the option's, so a selected or hovered cell still gets
    // the grid's plain background.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const QPalette& palette = view ? view->palette() : option.palette;
    painter->save();
    painter->fillRect(option.rect, palette.color(QPalette::Base));
    painter->setFont(view ? view->font() : option.font);
    painter->setPen(palette.color(QPalette::Text));
    const QFontMetrics metrics(painter->font());
    // drawText with a point takes a baseline, so the ascent is added to the 2-pixel top inset.
    const QPoint textTopLeft = option.rect.topLeft() + QPoint(2, 2);
    // Clipping keeps long text inside its cell, since word wrap is off.
    painter->setClipRect(option.rect);
    painter->drawText(textTopLeft.x(), textTopLeft.y() + metrics.ascent(), index.data().toString());
    painter->restore();

    // The focus mark: a dotted outline around the current cell, never a fill.
    if (option.state & QStyle::State_HasFocus) {
        painter->save();
        QPen pen(palette.color(QPalette::Text), 1, Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // Shrinking by one keeps the outline's right and bottom edges inside the cell rect.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

TextGrid::TextGrid(const Shape& shape, QWidget* parent)
    : QTableWidget(parent)
    , m_gridLines(shape.gridLines)
    , m_fixedHeaderRow(shape.fixedHeaderRow)
    , m_rowHeight(shape.rowHeight)
{
    setItemDelegate(new CellPainter(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(shape.gridLines);
    setSelectionMode(shape.rangeSelect ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(shape.scrollsRows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setTabKeyNavigation(false);

    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height 17 with grid lines gives 18-pixel sections, the extra pixel for the line.
    verticalHeader()->setDefaultSectionSize(m_rowHeight + lineWidth());

    QHeaderView* header = horizontalHeader();
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setDefaultSectionSize(shape.defaultColumnWidth + lineWidth());
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    // The header is as tall as a data row, so it reads as user row 0.
    header->setFixedHeight(m_rowHeight + lineWidth());
    header->setVisible(m_fixedHeaderRow);

    setColumnCount(shape.columns);
    // setRows takes the user's count, so Shape.rows includes the header row.
    setRows(shape.rows);
}

QString TextGrid::cell(int column, int row) const
{
    if (m_fixedHeaderRow) {
        if (row == 0) {
            const QTableWidgetItem* item = horizontalHeaderItem(column);
            return item ? item->text() : QString();
        }
        // From here row is a table row: user row 1 becomes table row 0.
        --row;
    }
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void TextGrid::setCell(int column, int row, const QString& text)
{
    if (m_fixedHeaderRow) {
        if (row == 0) {
            setHorizontalHeaderItem(column, new QTableWidgetItem(text));
            return;
        }
        --row;
    }
    if (QTableWidgetItem* it = item(row, column)) {
        it->setText(text);
        return;
    }
    auto* it = new QTableWidgetItem(text);
    // Enabled and selectable only: no editable flag, on top of NoEditTriggers.
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    setItem(row, column, it);
}

int TextGrid::rows() const
{
    return rowCount() + (m_fixedHeaderRow ? 1 : 0);
}

void TextGrid::setRows(int rows)
{
    // With a header, 5 user rows leave 4 table rows.
    setRowCount(rows - (m_fixedHeaderRow ? 1 : 0));
}

void TextGrid::setColumnWidthPx(int column, int width)
{
    // Width 64 with grid lines sets a 65-pixel column; columnWidthPx gives 64 back.
    setColumnWidth(column, width + lineWidth());
}

int TextGrid::columnWidthPx(int column) const
{
    return columnWidth(column) - lineWidth();
}

} // namespace busaddr
