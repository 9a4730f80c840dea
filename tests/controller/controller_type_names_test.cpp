/*
 * Checks the controller type name table: each of eleven listed codes must be named and give
 * exactly the expected text, and across every code from 0 to 255 a name is non-empty exactly where
 * HasControllerTypeName is true.
 */
#include "controller/controller_type_names.h"

#include <gtest/gtest.h>

namespace busaddr {
namespace {

TEST(ControllerTypeNames, namesExactlyTheListedCodes)
{
    const std::vector<std::pair<int, QString>> named {
        { 1, "K9 gost" }, { 4, "K92 univ" }, { 35, "M4x, ОПС32" }, { 38, "M4x, ОПС64" }, { 40, "N2, АПТ64" },
        { 41, "N71, АПТ64шк" }, { 65, "QD40, Дверь, указЕЕ" }, { 69, "QD40, ClockMachine, указЕЕ" },
        { 74, "H14, Дверь, указЕЕ" }, { 82, "QD40, ШлюзPinFing, указЕЕ" }, { 89, "H16, Ворота, указDS,сек" },
    };
    for (const auto& [code, name] : named) {
        EXPECT_TRUE(HasControllerTypeName(code)) << code;
        EXPECT_EQ(ControllerTypeName(code), name) << code;
    }
    int namedCount = 0;
    for (int code = 0; code < 256; ++code) {
        if (HasControllerTypeName(code)) {
            ++namedCount;
            EXPECT_FALSE(ControllerTypeName(code).isEmpty()) << code;
        } else {
            EXPECT_TRUE(ControllerTypeName(code).isEmpty()) << code;
        }
    }
    // The 33 follows from the list: 1-4 is four codes, 35, 38, 40 and 41 four more, and 65-89
    // twenty-five.
    EXPECT_EQ(namedCount, 33) << "1-4, 35, 38, 40, 41 and 65-89";
    for (int code : { 0, 5, 34, 36, 37, 39, 42, 64, 90, 255 })
        EXPECT_FALSE(HasControllerTypeName(code)) << code;
}

} // namespace
} // namespace busaddr
