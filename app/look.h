#pragma once

class QApplication;

namespace busaddr {

// The style and font the window's fixed pixel geometry was laid out for.
void applyLook(QApplication& app);

} // namespace busaddr
