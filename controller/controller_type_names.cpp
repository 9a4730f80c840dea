/*
 * Holds the controller type names in a 90-entry table built once at start-up, indexed by type
 * code. Only the listed codes get a text; every other entry stays an empty QString.
 * HasControllerTypeName names exactly the filled codes and guards the lookup, so codes up to 255
 * never index past the table.
 */
#include "controller_type_names.h"

namespace busaddr {

namespace {

std::array<QString, 90> makeNames()
{
    std::array<QString, 90> names;
    names[1] = QStringLiteral("K9 gost");
    names[2] = QStringLiteral("K9 dver");
    names[3] = QStringLiteral("K9 univ");
    names[4] = QStringLiteral("K92 univ");
    names[35] = QStringLiteral("M4x, ОПС32");
    names[38] = QStringLiteral("M4x, ОПС64");
    names[40] = QStringLiteral("N2, АПТ64");
    names[41] = QStringLiteral("N71, АПТ64шк");
    names[65] = QStringLiteral("QD40, Дверь, указЕЕ");
    names[66] = QStringLiteral("QD40, Турникет, указЕЕ");
    names[67] = QStringLiteral("QD40, ПВС12, указЕЕ");
    names[68] = QStringLiteral("QD40, ШлагбМусЗ, указЕЕ");
    names[69] = QStringLiteral("QD40, ClockMachine, указЕЕ");
    names[70] = QStringLiteral("QD40, Лифт, указЕЕ");
    names[71] = QStringLiteral("QD40, Дверь+ОПС, указDS");
    names[72] = QStringLiteral("QD40, Лифт2, указDS");
    names[73] = QStringLiteral("QD40, Ворота, указЕЕ");
    names[74] = QStringLiteral("H14, Дверь, указЕЕ");
    names[75] = QStringLiteral("H14, Турникет, указЕЕ");
    names[76] = QStringLiteral("H14, Дверь+ОПС, указЕЕ");
    names[77] = QStringLiteral("H14, Лифт2, указЕЕ");
    names[78] = QStringLiteral("H14, ТурнКП, указЕЕ");
    names[79] = QStringLiteral("H14, Ворота, указЕЕ");
    names[80] = QStringLiteral("QD40, ШлюзPin, указЕЕ");
    names[81] = QStringLiteral("QD40, ДверьPin, указЕЕ");
    names[82] = QStringLiteral("QD40, ШлюзPinFing, указЕЕ");
    names[83] = QStringLiteral("H14, Дверь, указDS");
    names[84] = QStringLiteral("H14, Турникет, указDS");
    names[85] = QStringLiteral("H14, ВоротаSec, указDS");
    names[86] = QStringLiteral("H16, Дверь, указDS,сек");
    names[87] = QStringLiteral("H16, Турникет, указDS,сек");
    names[88] = QStringLiteral("H16, ТурнКП, указDS,сек");
    names[89] = QStringLiteral("H16, Ворота, указDS,сек");
    return names;
}

} // namespace

// Built during dynamic initialization; other static initializers in other translation units cannot
// rely on it being filled yet.
const std::array<QString, 90> ControllerTypeNames = makeNames();

bool HasControllerTypeName(std::uint8_t type)
{
    // This list must match the entries filled in makeNames: a new name needs both, or it stays
    // hidden or shows empty.
    return (type >= 1 && type <= 4) || type == 35 || type == 38 || type == 40 || type == 41
        || (type >= 65 && type <= 89);
}

QString ControllerTypeName(std::uint8_t type)
{
    // The check also keeps the index below 90, since a type byte can reach 255.
    return HasControllerTypeName(type) ? ControllerTypeNames[type] : QString();
}

} // namespace busaddr
