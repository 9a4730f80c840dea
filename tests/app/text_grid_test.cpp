/*
 * Tests TextGrid through grids in the window and one built alone. Pixel reads of a grabbed
 * viewport check the selected-cell colour and the text inset, key and mouse input checks that
 * cells stay read-only, and a built Shape checks that its row count includes the fixed header.
 */
#include "app/text_grid.h"

#include "window_fixture.h"

#include <QImage>
#include <QLineEdit>

namespace busaddr {
namespace {

using GridPainting = testing::WindowTest;

QColor pixelAt(QWidget* viewport, QPoint point)
{
    // Grabs the viewport as currently painted and reads the colour of one pixel.
    return viewport->grab().toImage().pixelColor(point);
}

TEST_F(GridPainting, selectedCellKeepsGridBackground)
{
    TextGrid* grid = window.sgKontr;
    const QRect cellRect = grid->visualRect(grid->model()->index(0, 1));
    // A point a quarter of the width right of the centre of cell (row 0, column 1) of the model.
    const QPoint inside = cellRect.center() + QPoint(cellRect.width() / 4, 0);

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, inside);
    ASSERT_TRUE(grid->selectionModel()->isSelected(grid->model()->index(0, 1)));

    // After the click selects the cell, that point must still show the palette's Base colour, not
    // a selection highlight.
    EXPECT_EQ(pixelAt(grid->viewport(), inside), grid->palette().color(QPalette::Base));
}

TEST_F(GridPainting, textStartsTwoPixelsIntoTheCell)
{
    TextGrid* grid = window.sgDataAVSId;
    grid->setCell(0, 0, "||");
    const QRect cellRect = grid->visualRect(grid->model()->index(0, 0));
    const QImage image = grid->viewport()->grab().toImage();
    int firstInk = -1;
    // Columns are scanned left to right, and the first x with any non-Base pixel is where the "||"
    // ink begins.
    for (int x = cellRect.left(); x <= cellRect.right() && firstInk < 0; ++x)
        for (int y = cellRect.top(); y <= cellRect.bottom(); ++y)
            if (image.pixelColor(x, y) != grid->palette().color(QPalette::Base)) {
                firstInk = x;
                break;
            }
    // The ink must start 2 to 4 px inside the cell's left edge.
    EXPECT_GE(firstInk - cellRect.left(), 2);
    EXPECT_LE(firstInk - cellRect.left(), 4);
}

TEST_F(GridPainting, gridsCannotBeEdited)
{
    TextGrid* grid = window.sgKontr;
    grid->setCell(0, 0, "12 41 00 0A1B");
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    QTest::keyClicks(grid->viewport(), "zz");
    QTest::keyClick(grid->viewport(), Qt::Key_F2);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    // Typing, F2 and a double click must leave the text unchanged and open neither an index widget
    // nor a line editor.
    EXPECT_EQ(grid->cell(0, 0), "12 41 00 0A1B");
    EXPECT_EQ(grid->indexWidget(grid->model()->index(0, 0)), nullptr);
    EXPECT_EQ(grid->viewport()->findChild<QLineEdit*>(), nullptr) << "no editor opened";
}

TEST(TextGridShape, rowsCountTheFixedHeader)
{
    TextGrid::Shape shape;
    shape.columns = 3;
    shape.rows = 3;
    shape.fixedHeaderRow = true;
    TextGrid grid(shape);
    grid.setCell(1, 0, "h");
    grid.setCell(1, 2, "v");
    // With fixedHeaderRow set, rows stays 3, so the header is one of the three rows and cell(1, 2)
    // is the last data row.
    EXPECT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.cell(1, 0), "h");
    EXPECT_EQ(grid.cell(1, 2), "v");
    // A cell that was never set reads as an empty string.
    EXPECT_EQ(grid.cell(2, 1), "");
}

} // namespace
} // namespace busaddr
