#pragma once

#include "link/port_check.h"

namespace busaddr {

// The checks' facts from this machine: the device node, the user's groups, /proc, and the
// device itself, opened with O_NONBLOCK and TIOCEXCL and given back its settings when done.
class LocalPortSystem : public PortSystem {
public:
    DeviceNode inspect(const QString& path) override;
    std::vector<DeviceHolder> holders(const QString& path) override;
    std::unique_ptr<CheckedLine> open(const QString& path, QString& error) override;
};

} // namespace busaddr
