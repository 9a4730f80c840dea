#pragma once

#include <QStyledItemDelegate>
#include <QTableWidget>

namespace busaddr {

// Paints every cell that is not fixed over with the grid's own background and writes
// its text 2 pixels in from the top-left corner, so the selection colour never shows.
// The focus mark of the current cell is drawn on top of that.
class CellPainter : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A read-only text grid addressed as (column, row), with column widths and row heights
// given without the grid line. Row 0 of a grid with a fixed header row is that header.
class TextGrid : public QTableWidget {
    Q_OBJECT
public:
    struct Shape {
        int columns = 1;
        int rows = 1;
        int rowHeight = 17;
        int defaultColumnWidth = 64;
        bool gridLines = true;
        bool fixedHeaderRow = false;
        bool rangeSelect = false;
        bool scrollsRows = false; // rows beyond the grid's height scroll into view
    };

    TextGrid(const Shape& shape, QWidget* parent = nullptr);

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);
    // Rows as the user sees them, the fixed header row included.
    int rows() const;
    void setRows(int rows);
    void setColumnWidthPx(int column, int width);
    int columnWidthPx(int column) const;

private:
    int lineWidth() const { return m_gridLines ? 1 : 0; }

    bool m_gridLines;
    bool m_fixedHeaderRow;
    int m_rowHeight;
};

} // namespace busaddr
