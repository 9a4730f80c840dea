#include "address_change.h"

#include "bus/hex_codec.h"
#include "bus/hex_field.h"
#include "controller/controller_steps.h"
#include "controller/controller_view.h"

namespace busaddr {

namespace {

const QString kSameAddress = QStringLiteral(" АдрК=");
const QString kNoNewAddress = QStringLiteral("Нет нов.адр.");
const QString kWritten = QStringLiteral(" O.Key");

QString stepped(const QString& text, int step)
{
    const auto value = static_cast<std::uint8_t>(HexFieldToByte(text) + step);
    return QString::fromStdString(ByteToHex(value));
}

} // namespace

void StepControllerAddress(ControllerView& view, int step)
{
    view.setControllerAddressText(stepped(view.controllerAddressText(), step));
}

void StepNewControllerAddress(ControllerView& view, int step)
{
    view.setIdentityCell(0, stepped(view.identityCell(0), step));
}

void WriteNewControllerAddress(ControllerView& view)
{
    const QString present = view.controllerAddressText();
    const QString wanted = view.identityCell(0);
    if (present == wanted) {
        view.setControllerMessage(kSameAddress + present);
        return;
    }
    // Before the first identity read the cell is empty: nothing to write into the controller.
    if (wanted.isEmpty()) {
        view.setControllerMessage(kNoNewAddress);
        return;
    }
    ExchangeContext context = view.exchangeContext();
    if (!WriteControllerAddress(context, HexFieldToByte(present), HexFieldToByte(wanted),
            view.controllerType()))
        return;
    view.setControllerMessage(kWritten);
    view.setControllerAddressText(wanted);
}

} // namespace busaddr
