#pragma once

#include <QString>

namespace busaddr {

// The device a port-selector text names: a number N is the N-th serial port
// (/dev/ttyS<N-1>), a bare name lives in /dev, an absolute path is taken as it is.
QString serialDevicePath(const QString& selectorText);

} // namespace busaddr
