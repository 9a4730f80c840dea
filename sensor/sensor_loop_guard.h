#pragma once

#include "sensor/sensor_view.h"

namespace busaddr {

// Marks the window busy for the lifetime of a sensor loop, so the mark is cleared even
// when an exchange raises PlatformError half-way.
class SensorLoopGuard {
public:
    explicit SensorLoopGuard(SensorView& view) : m_view(view) { m_view.setSensorLoopActive(true); }
    ~SensorLoopGuard() { m_view.setSensorLoopActive(false); }
    SensorLoopGuard(const SensorLoopGuard&) = delete;
    SensorLoopGuard& operator=(const SensorLoopGuard&) = delete;

private:
    SensorView& m_view;
};

} // namespace busaddr
