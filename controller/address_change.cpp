#include "address_change.h"

#include "bus/hex_field.h"
#include "controller/controller_steps.h"
#include "controller/controller_view.h"
#include "link/error_sink.h"

namespace busaddr {

namespace {

const QString kSameAddress = QStringLiteral(" АдрК=");
const QString kNotInView = QStringLiteral("Нет АVSid");
const QString kNoNewAddress = QStringLiteral("Нет нов.адр.");
const QString kAddressTaken = QStringLiteral("Адрес занят");
const QString kWritten = QStringLiteral(" O.Key");

QString stepped(const QString& text, int step)
{
    const auto value = static_cast<std::uint8_t>(HexFieldToByte(text) + step);
    return HexFieldText(value);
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
    // Only to the controller whose identity is on screen, in its own form: another one could
    // take the other form as a different byte, and a controller moved by mistake is found
    // again only on site.
    const auto target = ControllerInView(view.shownController(), present);
    if (!target) {
        view.setControllerMessage(kNotInView);
        return;
    }
    if (wanted.isEmpty()) {
        view.setControllerMessage(kNoNewAddress);
        return;
    }
    const std::uint8_t newAddress = HexFieldToByte(wanted);
    ExchangeContext context = view.exchangeContext();
    // Two controllers on one address answer on top of each other and can only be parted on site.
    switch (ProbeAddressUse(context, newAddress)) {
    case AddressUse::Free:
        break;
    case AddressUse::Taken:
        view.setControllerMessage(kAddressTaken);
        return;
    case AddressUse::Unknown: // the exchange's message says why
        return;
    }
    QString outcome;
    ExchangeContext writing = Recording(context, outcome);
    bool written = false;
    try {
        written = WriteControllerAddress(writing, target->address, newAddress, target->type);
    } catch (const PlatformError& error) {
        view.addressWriteAttempted(target->address, newAddress, error.message());
        throw;
    }
    view.addressWriteAttempted(target->address, newAddress, written ? kWritten : outcome);
    if (!written)
        return;
    view.setControllerMessage(kWritten);
    view.setControllerAddressText(wanted);
    view.setShownController(ShownController { newAddress, target->type });
    view.shownControllerMoved(target->address, newAddress);
}

} // namespace busaddr
