#pragma once

#include "bus/request.h"

#include <QString>

#include <functional>

namespace busaddr {

class ConverterSocket;
class LinkState;
class SerialLine;

// What one exchange works on: the request, the link and its two devices, and the
// controller message field.
struct ExchangeContext {
    RequestState& request;
    LinkState& link;
    SerialLine& serial;
    ConverterSocket& converter;
    std::function<void(const QString&)> showControllerMessage; // edMessK

    void show(const QString& text) const
    {
        if (showControllerMessage)
            showControllerMessage(text);
    }
};

} // namespace busaddr
