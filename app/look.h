#pragma once

class QApplication;
class QWidget;

namespace busaddr {

// The style and font the window's fixed pixel geometry was laid out for.
void applyLook(QApplication& app);

// The grids of 17-pixel cells take a smaller size of the same face, so that the widest
// texts they show ("DD", "DDDD" in the 31-pixel column, "Hm") fit whole.
void useSmallCellFont(QWidget& grid);

} // namespace busaddr
