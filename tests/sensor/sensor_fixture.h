#pragma once

#include "fake_bus.h"
#include "link/error_sink.h"
#include "recording_errors.h"
#include "recording_sensor_view.h"

#include <QString>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace busaddr::test {

// Sensors behind controller 10: each query of a code is answered from `kinds` (a code
// that is missing gets no answer at all), each address write with `writeReply`.
class SensorTest : public ::testing::Test {
protected:
    FakeBus bus;
    RecordingSensorView view { bus };
    RecordingErrors errors;
    std::map<std::uint8_t, std::uint8_t> kinds;
    std::optional<std::uint8_t> writeReply = 0;

    void SetUp() override
    {
        bus.controllers = [this](const SentFrame& frame) -> std::optional<std::vector<std::uint8_t>> {
            if (frame.address != 0x10 || frame.data.empty())
                return std::nullopt;
            if (frame.command == 0x3E) {
                const auto it = kinds.find(frame.data[0]);
                if (it == kinds.end())
                    return std::nullopt;
                return std::vector<std::uint8_t> { it->second };
            }
            if (frame.command == 0x3D && writeReply)
                return std::vector<std::uint8_t> { *writeReply };
            return std::nullopt;
        };
    }

    // Every code from `first` to `last` answers with `kind`.
    void answerAll(int first, int last, std::uint8_t kind)
    {
        for (int code = first; code <= last; ++code)
            kinds[static_cast<std::uint8_t>(code)] = kind;
    }

    std::vector<std::string> sent() const { return bus.sentText(); }
};

} // namespace busaddr::test
