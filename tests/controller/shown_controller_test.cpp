#include "controller/shown_controller.h"

#include <gtest/gtest.h>

namespace busaddr {
namespace {

TEST(ShownController, isInViewOnlyWhileTheFieldNamesItInFull)
{
    const ShownController ten { 0x10, 0x23 };
    const ShownController big { 0x0A, 0x4A };
    const struct {
        std::optional<ShownController> shown;
        const char* field;
        bool inView;
        bool sensorLines;
    } cases[] = {
        { ten, "10", true, true },
        { ten, "11", false, false },
        { ten, "1", false, false },   // a digit deleted: the requests would go to 01
        { ten, "", false, false },
        { ten, "1Ф", false, false },
        { big, "0A", true, false },   // type 4A has no sensor lines
        { big, "0a", false, false },  // the codec reads lower case as no digit
        { std::nullopt, "10", false, false },
    };
    for (const auto& c : cases) {
        const QString field = QString::fromUtf8(c.field);
        EXPECT_EQ(ControllerInView(c.shown, field).has_value(), c.inView) << c.field;
        EXPECT_EQ(SensorLinesInView(c.shown, field), c.sensorLines) << c.field;
    }
}

} // namespace
} // namespace busaddr
